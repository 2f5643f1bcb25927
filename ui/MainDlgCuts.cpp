// The three Start buttons. Each makes the window's own checks, takes its fields and hands the cut
// to the engine as a plan; the window shows how it ended in its own boxes.

#include "engine/Messages.h"
#include "engine/PieceSplits.h"
#include "engine/PlanBuilders.h"
#include "platform/Paths.h"
#include "res/Resources.h"
#include "ui/CutReport.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"
#include "ui/WindowReporter.h"

namespace korvane {

namespace {

// The text of the piece-length edit is read into a buffer of this size, terminator included.
constexpr std::size_t kSecondsTextCapacity = 32;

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

void CMainDlg::OnSplitBySample() {
    CWindowReporter reporter(m_platform.boxes, OwnerWindow(), &m_platform.events);
    if (!m_source.IsOpen()) {
        reporter.DialogBox(msg::kOpenWavFirst, msg::kCaptionError);
        return;
    }
    // A field that does not parse has been prompted for and keeps its value; the cut goes on.
    UpdateData(true);

    OpenedWav& wav = *m_source.Wav();
    const BuiltPlan built = BuildRangePlan(
        wav, m_source.TotalSeconds(), HmsToSeconds(m_nStartHour, m_nStartMinute, m_nStartSecond),
        HmsToSeconds(m_nEndHour, m_nEndMinute, m_nEndSecond), m_strOutputFile);
    RunWindowCut(wav, built, ShareExtentsSetting(), reporter);
}

void CMainDlg::OnSplitBySize() {
    if (!m_source.IsOpen()) {
        return;
    }
    UpdateData(true);
    if (m_nSplitCount < 1) {
        return;  // the count's own field shows nothing for it
    }

    CWindowReporter reporter(m_platform.boxes, OwnerWindow(), &m_platform.events);
    OpenedWav& wav = *m_source.Wav();
    const BuiltPlan built = BuildPartsPlan(wav, m_nSplitCount, OutputFolder());
    RunWindowCut(wav, built, ShareExtentsSetting(), reporter);
}

void CMainDlg::OnSplitByTime() {
    if (!m_source.IsOpen() || m_source.TotalSeconds() == 0) {
        return;
    }
    const std::string text = m_view->Text(MainField::SplitSeconds);
    m_nSplitSeconds =
        ParseLeadingInteger(std::string_view(text).substr(0, kSecondsTextCapacity - 1));

    CWindowReporter reporter(m_platform.boxes, OwnerWindow(), &m_platform.events);
    // The piece length is refused before the folder is read.
    OpenedWav& wav = *m_source.Wav();
    const BuiltPlan built =
        m_nSplitSeconds <= 0
            ? BuiltPlan{{}, {ErrorCode::kPieceLengthNotPositive, wav.path, 0}}
            : BuildEveryPlan(wav, m_source.TotalSeconds(), m_nSplitSeconds, OutputFolder());
    RunWindowCut(wav, built, ShareExtentsSetting(), reporter);
}

}  // namespace korvane
