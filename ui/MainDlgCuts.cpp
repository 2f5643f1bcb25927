// The Start buttons. Each makes the window's own checks, takes its fields and hands the cut to
// the engine as one cut job; the window shows how it went and ended in its own boxes.

#include "engine/CutLists.h"
#include "engine/Paths.h"
#include "engine/PieceSplits.h"
#include "engine/PlanBuilders.h"
#include "res/Resources.h"
#include "ui/CutReport.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"
#include "ui/WindowReporter.h"
#include "ui/WindowTexts.h"

namespace korvane {

namespace {

// The text of the piece-length edit is read into a buffer of this size, terminator included.
constexpr std::size_t kSecondsTextCapacity = 32;

constexpr const char* kNoMarks = "There are no marks, the WAV file can not be split by marks!";
constexpr const char* kStopCutQuestion = "Splitting is not done yet. Do you want to stop it?";
constexpr const char* kNotWavNoCut = "The file is not a WAV file, it can not be cut!";

}  // namespace

bool CMainDlg::ShareExtentsSetting() {
    // Off unless set: sharing adds a JUNK chunk to each piece's header.
    return m_platform.settings.GetProfileString(profile::kSection, profile::kShareExtents, "0") ==
           "1";
}

std::string CMainDlg::OutputFolder() {
    // Read when the cut starts; the plan joins it with each piece's name as paths, so a folder
    // typed without a trailing separator still holds the pieces.
    m_strOutputFolder = m_view->Text(MainField::OutputFolder);
    return m_strOutputFolder;
}

void CMainDlg::StartCut(PlanBuilder buildPlan, std::optional<PieceNaming> naming) {
    CutRequest request;
    request.source = m_source.Wav();
    request.buildPlan = std::move(buildPlan);
    request.naming = std::move(naming);
    request.makeFolder = true;  // a missing output folder is made, in every mode
    request.options.shareExtents = ShareExtentsSetting();
    m_cut = std::make_unique<CWindowCut>(
        m_platform.events,
        std::make_unique<CWindowReporter>(m_platform.boxes, OwnerWindow(), &m_platform.events),
        std::move(request), [this](const CutOutcome& outcome) { OnCutEnded(outcome); });
    // What would change the file, the marks or the fields greys until the cut has ended.
    m_view->RefreshCommands();
}

bool CMainDlg::StopCutToClose() {
    if (!m_cut) {
        return true;
    }
    if (m_platform.boxes.ShowBox(OwnerWindow(), kStopCutQuestion, msg::kCaptionWarning,
                                 BoxButtons::YesNo, BoxIcon::Warning) != BoxResult::Yes ||
        !m_cut) {
        return !m_cut;  // the cut may have ended while the question was up
    }
    m_cut.reset();
    m_view->RefreshCommands();
    return true;
}

namespace {

// Why a file open for listening is not cut, in the words of a file that is open.
std::string NotCuttableReason(const Failure& why) {
    switch (why.code) {
        case ErrorCode::kNotWav:
            return "It is not a RIFF, RF64 or BW64 WAVE file.";
        case ErrorCode::kNotWave64:
            return "It is a Wave64 file.";
        case ErrorCode::kNotRifx:
            return "It is a big-endian RIFX file.";
        default:
            return FailureText(why);
    }
}

}  // namespace

bool CMainDlg::RefuseWithoutOpenFile() {
    if (m_source.IsOpen()) {
        return false;
    }
    CWindowReporter(m_platform.boxes, OwnerWindow())
        .DialogBox(msg::kOpenWavFirst, msg::kCaptionError);
    return true;
}

bool CMainDlg::RefuseCutOfNotCuttable() {
    const Failure& why = m_source.NotCuttable();
    if (!why) {
        return false;
    }
    CWindowReporter(m_platform.boxes, OwnerWindow())
        .DialogBox(std::string(kNotWavNoCut) + "\n" + NotCuttableReason(why), msg::kCaptionError);
    return true;
}

void CMainDlg::OnSplitBySample() {
    if (CutRunning()) {
        return;
    }
    if (RefuseWithoutOpenFile()) {
        return;
    }
    if (RefuseCutOfNotCuttable()) {
        return;
    }
    // A field that does not parse has been prompted for and keeps its value; the cut goes on.
    UpdateData(true);
    StartCut(BySamplePlan());
}

void CMainDlg::OnSplitBySize() {
    if (CutRunning()) {
        return;
    }
    if (!m_source.IsOpen() || RefuseCutOfNotCuttable()) {
        return;
    }
    UpdateData(true);
    if (m_nSplitCount < 1) {
        return;  // the count's own field shows nothing for it
    }
    StartCut([count = m_nSplitCount, folder = OutputFolder()](const OpenedWav& wav) {
        return BuildPartsPlan(wav, count, folder);
    });
}

void CMainDlg::OnSplitByTime() {
    if (CutRunning()) {
        return;
    }
    if (!m_source.IsOpen() || RefuseCutOfNotCuttable() || m_source.TotalSeconds() == 0) {
        return;
    }
    const std::string text = m_view->Text(MainField::SplitSeconds);
    m_nSplitSeconds =
        ParseLeadingInteger(std::string_view(text).substr(0, kSecondsTextCapacity - 1));
    // The piece length is refused before the folder is read.
    if (m_nSplitSeconds <= 0) {
        CWindowReporter reporter(m_platform.boxes, OwnerWindow());
        ShowCutFailure({ErrorCode::kPieceLengthNotPositive, m_source.Path(), 0}, reporter);
        return;
    }
    // Pieces of exactly that many seconds; the last takes the rest.
    StartCut([total = m_source.TotalSeconds(), seconds = m_nSplitSeconds,
              folder = OutputFolder()](const OpenedWav& wav) {
        // A format whose frames are not counted is cut by its bytes, as the seed cut it.
        if (wav.totalFrames == 0) {
            return BuildEveryPlan(wav, total, seconds, folder);
        }
        return BuildEveryPlanFrames(wav, std::int64_t{seconds} * wav.layout.nSampleRate, folder);
    });
}

void CMainDlg::OnSplitByMarks() {
    if (CutRunning()) {
        return;
    }
    if (RefuseWithoutOpenFile()) {
        return;
    }
    CWindowReporter reporter(m_platform.boxes, OwnerWindow());
    if (RefuseCutOfNotCuttable()) {
        return;
    }
    if (m_marks.Count() == 0) {
        reporter.DialogBox(kNoMarks, msg::kCaptionError);
        return;
    }
    m_strOutputFolder = m_view->Text(MainField::OutputFolder);
    if (m_strOutputFolder.empty()) {
        reporter.DialogBox(ErrorText(ErrorCode::kOutputFolderEmpty), msg::kCaptionError);
        return;
    }
    StartCut(
        [marks = m_marks.List()](const OpenedWav& wav) {
            const Parsed<std::vector<ListedPiece>> pieces =
                PiecesOfMarks(marks, wav.totalFrames, wav.layout.nSampleRate);
            if (!pieces) {
                return BuiltPlan{
                    {}, {ErrorCode::kRefused, wav.path, 0, MarksRefusalText(pieces.Error())}};
            }
            return BuiltPlan{PlanOfPieces(*pieces, wav.layout, wav.dataEnd), {}};
        },
        PieceNaming{m_view->Text(MainField::NameTemplate), JoinPath(m_strOutputFolder, "")});
}

}  // namespace korvane
