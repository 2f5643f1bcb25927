// The waveform and the marks: the waveform shows the open file from the engine's
// level summary, the play position while it plays, the By sample span and the gaps the "Find
// silences" dialog finds; the marks are kept per file for the run, imported and exported through
// the engine's cut-list readers and writers, and placed in the gaps the dialog finds
// (MainDlgCuts.cpp cuts at their exact frames).

#include <cmath>
#include <fstream>

#include "engine/CutLists.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/Paths.h"
#include "engine/PieceNames.h"
#include "engine/PieceSplits.h"
#include "engine/Times.h"
#include "ui/Clock.h"
#include "ui/LevelColumns.h"
#include "ui/MainDlg.h"
#include "ui/MarksStore.h"
#include "ui/WindowReporter.h"
#include "ui/WindowTexts.h"

namespace korvane {

namespace {

constexpr unsigned kPlayPositionPeriodMs = 20;  // the play line moves 50 times a second
constexpr const char* kWindowName = "Korvane";
constexpr const char* kImportTitle = "Import marks";
constexpr const char* kExportTitle = "Export marks";
constexpr const char* kListFilterName = "Cue sheets and label files (*.cue *.txt)";
constexpr const char* kListFilterPattern = "*.cue *.txt";
constexpr const char* kAddOrReplaceQuestion =
    "There are marks already. Add the new marks to them?\n\nYes adds them; No replaces the marks "
    "with the new ones (Undo brings the old ones back).";
constexpr const char* kMarksOfChangedFile =
    "The file changed since its marks were kept: it opens without them";
constexpr const char* kCanNotImport = "Can not import the marks";
constexpr const char* kCanNotExport = "Can not write the marks file!";
constexpr const char* kCueSheetJoinsGaps =
    "A cue sheet has no gaps: each track runs on to the next one. What lies between the regions "
    "is written into the track before it.";

bool EndsWith(const std::string& text, std::string_view tail) {
    if (text.size() < tail.size()) {
        return false;
    }
    for (std::size_t i = 0; i < tail.size(); ++i) {
        const char c = text[text.size() - tail.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != tail[i]) {
            return false;
        }
    }
    return true;
}

// Whether some stretch after a region's end is not the start of the next mark: a cue sheet's
// tracks would take it in.
bool RegionsLeaveGaps(const std::vector<Mark>& marks, std::int64_t totalFrames) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::int64_t next = i + 1 < marks.size() ? marks[i + 1].frame : totalFrames;
        if (marks[i].end && *marks[i].end < next) {
            return true;
        }
    }
    return false;
}

}  // namespace

void CMainDlg::InitMarks() {
    m_waveform =
        std::make_unique<WaveformController>(m_view->Waveform(), m_platform.events, m_marks, *this);
    m_marksTable = std::make_unique<MarksTable>(m_view->MarksTable(), m_marks);
    // A click on a row plays from its mark.
    m_marksTable->SetSeek([this](std::int64_t frame) {
        m_waveform->SetPlayPosition(frame);
        OnWaveSeek(frame);
    });
    InitSelection();
    InitSnap();
    m_view->SetText(MainField::NameTemplate, kDefaultNameTemplate);
    m_view->SetWindowTitle(kWindowName);
    m_marksSubscription = m_marks.Subscribe([this] {
        if (m_source.IsOpen()) {
            m_marksByFile[m_source.Path()] = m_marks.List();
            KeepMarks();
        }
        ShowPieceNames();
    });
    std::weak_ptr<CMainDlg*> weak = m_self;
    m_positionTimer = m_platform.events.StartTimer(kPlayPositionPeriodMs, [weak] {
        if (auto self = weak.lock()) {
            (*self)->OnPlayerPositionTimer();
        }
    });
}

void CMainDlg::StopSummary() {
    EndScanStatus();
    if (m_summary) {
        m_summary->Cancel();
        m_summary.reset();
    }
}

void CMainDlg::CloseSilenceFinder() {
    if (!m_silenceFinder) {
        return;
    }
    m_silenceOptions = m_silenceFinder->Options();
    m_silenceFinder.reset();  // closes the dialog and waits for its search, if any
    if (m_waveform) {
        m_waveform->SetGaps({});
    }
}

void CMainDlg::ShowGaps(const std::vector<FrameSpan>& gaps) {
    if (!m_waveform) {
        return;
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> spans;
    spans.reserve(gaps.size());
    for (const FrameSpan& gap : gaps) {
        spans.emplace_back(gap.firstFrame, gap.endFrame);
    }
    m_waveform->SetGaps(std::move(spans));
}

std::vector<Mark> CMainDlg::KeptMarks() {
    const std::optional<FileIdentity> file = IdentityOf(m_source.Path());
    if (!file) {
        return {};
    }
    MarksStore::Loaded loaded = m_marksStore.Load(*file);
    if (loaded.found == MarksStore::Found::Changed) {
        m_pendingNote = kMarksOfChangedFile;
    }
    return std::move(loaded.marks);
}

void CMainDlg::KeepMarks() {
    if (m_marks.Dragging() || m_marks.List() == m_keptMarks) {
        return;  // a drag is kept when it ends; the selection is not kept
    }
    KeepMarksOfFile();
}

void CMainDlg::KeepMarksOfFile() {
    if (const std::optional<FileIdentity> file = IdentityOf(m_source.Path())) {
        m_marksStore.Save(*file, m_marks.List());
        m_keptMarks = m_marks.List();
    }
}

void CMainDlg::OnSourceOpened() {
    // The dialog searched the file that was open, through its summary, which goes now.
    CloseSilenceFinder();
    if (!m_waveform) {
        return;
    }
    StopSummary();
    const std::int64_t total = m_source.TotalFrames();
    auto found = m_marksByFile.find(m_source.Path());
    m_marks.Reset(total, found != m_marksByFile.end() ? found->second : KeptMarks());
    m_keptMarks = m_marks.List();
    TakeFileMarkers();
    m_marksTable->SetSampleRate(m_source.SampleRate());

    m_waveform->Open(WaveSource{total, m_source.SampleRate(), StartSummary(), ChannelNames()});
    if (!m_summary) {
        m_waveform->SummaryEnded();
    }
    StartScanStatus();
    ResetSelection();
    ShowOpenedFile(m_pendingNote);
    m_pendingNote.clear();
    m_lastPlayerPos = -1;
    m_soughtPos = -1;
    m_view->SetWindowTitle(FileNameOf(m_source.Path()) + " - " + kWindowName);
    ShowPieceNames();
}

ColumnSource CMainDlg::StartSummary() {
    // The summary reads the window's one descriptor of the file on its worker thread, or for a
    // format it does not read, takes the frames a decoder gives; it posts its end back here,
    // where the waveform stops pulling.
    const std::int64_t dataEnd = m_source.DataEnd();
    std::shared_ptr<ByteSource> bytes = m_source.Wav()->source;
    std::weak_ptr<CMainDlg*> weak = m_self;
    EventLoop& events = m_platform.events;
    const LevelSummary::Finished ended = [weak, &events](const Failure& /*ending*/) {
        events.Post([weak] {
            if (auto self = weak.lock(); self && (*self)->m_waveform) {
                (*self)->m_waveform->SummaryEnded();
                (*self)->EndScanStatus();
            }
        });
    };
    if (bytes) {
        m_summary = LevelSummary::Start(bytes, m_source.Layout(), dataEnd, ended);
    }
    if (!m_summary) {
        m_summary = StartDecodedSummary(m_source.TotalFrames(), ended);
    }
    if (!m_summary) {
        return nullptr;  // a file without a summary: its positions and marks still show
    }
    return LevelColumns(m_summary, bytes, m_source.Layout(), dataEnd);
}

std::unique_ptr<LevelSummary> CMainDlg::StartDecodedSummary(std::int64_t totalFrames,
                                                            const LevelSummary::Finished& ended) {
    const WavLayout& layout = m_source.Layout();
    if (!m_source.IsOpen() || layout.nChannels == 0 || totalFrames <= 0) {
        return nullptr;
    }
    // The decoder gives the file's channels at its rate, as many frames as it holds: the summary
    // covers the frames the marks count, whatever the decoder gives past them or short of them.
    DecodeRequest request;
    request.source = MediaSource{m_source.Path(), RawSourceOf(layout)};
    request.channels = layout.nChannels;
    request.sampleRate = layout.nSampleRate;
    std::shared_ptr<AudioDecoding> decoding = m_platform.decoders.Open(request);
    if (!decoding) {
        return nullptr;
    }
    LevelSummary::DecodedSound sound;
    sound.channels = layout.nChannels;
    sound.sampleRate = layout.nSampleRate;
    sound.totalFrames = totalFrames;
    sound.interrupt = [held = std::weak_ptr<AudioDecoding>(decoding)] {
        if (const auto d = held.lock()) {
            d->Stop();
        }
    };
    sound.pull = [decoding = std::move(decoding)](std::int16_t* out, std::int64_t maxFrames) {
        return decoding->Read(out, maxFrames);
    };
    return LevelSummary::StartDecoded(std::move(sound), ended);
}

void CMainDlg::OnSourceClosed() {
    CloseSilenceFinder();
    if (!m_waveform) {
        return;
    }
    StopSummary();
    m_waveform->Close();
    ResetSelection();
    m_marks.Reset(0);
    m_view->SetWindowTitle(kWindowName);
    ShowClosedFile();
}

void CMainDlg::OnPlayerPositionTimer() {
    if (!m_source.IsOpen() || !m_pPlayer || !m_waveform) {
        return;
    }
    FollowTimeFields();
    if (m_view->Text(MainField::NameTemplate) != m_shownNameTemplate) {
        ShowPieceNames();  // the template was typed: the names follow it
    }
    const bool playing = m_pPlayer->State() == PlayerState::STATE_RUNNING;
    m_waveform->SetFollowing(playing);
    if (playing) {
        m_pPlayer->RefreshPosition();  // asks the session, and shows it on the slider too
    }
    const std::int64_t position = m_pPlayer->GetCurrentPos();
    if (!playing && position == m_lastPlayerPos) {
        return;
    }
    m_lastPlayerPos = position;
    const std::int64_t frame =
        position == m_soughtPos ? m_soughtFrame : HundredNsToFrame(position, m_source.SampleRate());
    if (frame < m_waveform->FirstFrame() || frame >= m_waveform->EndFrame()) {
        m_waveform->ScrollTo(frame);
    }
    m_waveform->SetPlayPosition(frame);
}

void CMainDlg::OnWaveSeek(std::int64_t frame) {
    if (!m_pPlayer) {
        return;
    }
    const std::int64_t position = FrameToHundredNs(frame, m_source.SampleRate());
    m_soughtPos = position;
    m_soughtFrame = frame;
    m_pPlayer->SeekTo(position);
    m_lastPlayerPos = m_pPlayer->GetCurrentPos();
    UpdatePosition(position, m_pPlayer->GetStopPos());
}

void CMainDlg::OnModeByMarks() {
    m_view->ShowMode(SplitMode::ByMarks);
    m_mode = SplitMode::ByMarks;
    ShowSelection();
    ShowPieceNames();
}

void CMainDlg::OnAddMark() {
    if (CutRunning()) {
        return;
    }
    // The new mark is left unselected: the arrow keys go on moving the play position (they
    // nudge a mark once it is selected in the table or on the waveform).
    if (!m_source.IsOpen() || !m_waveform) {
        return;
    }
    const std::optional<std::int64_t> frame =
        NewMarkFrame(m_waveform->PlayPosition(), 0, m_source.TotalFrames());
    if (frame && m_marks.Add(*frame)) {
        m_marks.ClearSelection();
    }
}

void CMainDlg::OnAddRegion() {
    if (CutRunning()) {
        return;
    }
    // Selected, so that the table and the waveform show which one it is.
    if (!m_source.IsOpen() || !m_selection) {
        return;
    }
    const std::optional<std::int64_t> first =
        NewMarkFrame(m_selection->first, 0, m_selection->second - 1);
    const std::optional<std::int64_t> end =
        first ? NewMarkFrame(m_selection->second, *first + 1, m_source.TotalFrames())
              : std::nullopt;
    if (end) {
        m_marks.AddRegion(*first, *end);
    }
}

void CMainDlg::OnClearMarks() {
    if (CutRunning()) {
        return;
    }
    if (RefuseWithoutOpenFile()) {
        return;
    }
    m_marks.ReplaceAll({});  // no step when there are none
}

void CMainDlg::OnUndoMarks() {
    if (CutRunning()) {
        return;
    }
    m_marks.Undo();
}

void CMainDlg::OnRedoMarks() {
    if (CutRunning()) {
        return;
    }
    m_marks.Redo();
}

void CMainDlg::ShowPieceNames() {
    if (!m_marksTable) {
        return;
    }
    m_shownNameTemplate = m_view->Text(MainField::NameTemplate);
    const std::int64_t total = m_source.TotalFrames();
    if (total <= 0 || m_marks.Count() == 0) {
        m_marksTable->SetPieceNames({});
        return;
    }
    // The names Start would write: the same pieces, named by the same template.
    const Parsed<std::vector<ListedPiece>> pieces =
        PiecesOfMarks(m_marks.List(), total, m_source.SampleRate());
    if (!pieces) {
        m_marksTable->SetNamesRefused(MarksRefusalText(pieces.Error()));
        return;
    }
    CutPlan plan = PlanOfPieces(*pieces, m_source.Layout(), m_source.DataEnd());
    const NamingContext context{m_source.Path(), {}, m_source.SampleRate()};
    if (const auto refused = NamePieces(plan, m_shownNameTemplate, context)) {
        m_marksTable->SetNamesRefused(std::string(msg::kCanNotName) + ": " + FailureText(*refused));
        return;
    }
    std::vector<std::string> names;
    for (const Mark& mark : m_marks.List()) {
        std::string name;
        for (const PlannedPiece& piece : plan.pieces) {
            if (piece.firstFrame == mark.frame) {
                name = FileNameOf(piece.outputPath);
            }
        }
        names.push_back(name);
    }
    m_marksTable->SetPieceNames(std::move(names));
}

FileChooserRequest CMainDlg::ChooserInSourceFolder(const char* title, const char* filterName,
                                                   const char* filterPattern) const {
    FileChooserRequest request;
    request.owner = OwnerWindow();
    request.title = title;
    request.filterName = filterName;
    request.filterPattern = filterPattern;
    request.initialFolder = FolderOf(m_source.Path());
    return request;
}

FileChooserRequest CMainDlg::ListChooserRequest(const char* title) const {
    return ChooserInSourceFolder(title, kListFilterName, kListFilterPattern);
}

void CMainDlg::OnImportMarks() {
    if (CutRunning()) {
        return;
    }
    if (RefuseWithoutOpenFile()) {
        return;
    }
    CWindowReporter reporter(m_platform.boxes, OwnerWindow());
    FileChooserRequest request = ListChooserRequest(kImportTitle);
    const std::optional<ChosenFile> chosen = m_platform.choosers.ChooseFileToOpen(request);
    if (!chosen) {
        return;
    }
    CutListContext context;
    context.sampleRate = m_source.SampleRate();
    context.totalFrames = m_source.TotalFrames();
    context.sourcePath = m_source.Path();
    const Parsed<CutList> list = ReadCutListFile(chosen->path, context);
    if (!list) {
        reporter.DialogBox(std::string(kCanNotImport) + ": " + FailureText(list.Error()),
                           msg::kCaptionError);
        return;
    }
    // A label file's regions stay regions; otherwise a mark where each piece starts, but none
    // at the very start of the data.
    std::vector<Mark> marks;
    for (const ListedPiece& piece : list->pieces) {
        if (list->regions) {
            marks.emplace_back(piece.firstFrame, piece.label, piece.endFrame);
        } else if (piece.firstFrame > 0 || !piece.label.empty()) {
            marks.emplace_back(piece.firstFrame, piece.label);
        }
    }
    TakeNewMarks(marks);
}

void CMainDlg::TakeNewMarks(const std::vector<Mark>& marks) {
    if (m_marks.Count() > 0 &&
        m_platform.boxes.ShowBox(OwnerWindow(), kAddOrReplaceQuestion, msg::kCaptionWarning,
                                 BoxButtons::YesNo, BoxIcon::Warning) == BoxResult::No) {
        m_marks.ReplaceAll(marks);
        return;
    }
    m_marks.AddBatch(marks);
}

void CMainDlg::OnExportMarks() {
    if (RefuseWithoutOpenFile()) {
        return;
    }
    CWindowReporter reporter(m_platform.boxes, OwnerWindow());
    FileChooserRequest request = ListChooserRequest(kExportTitle);
    request.initialName = StemOf(m_source.Path()) + ".cue";
    const std::optional<ChosenFile> chosen = m_platform.choosers.ChooseFileToSave(request);
    if (!chosen) {
        return;
    }
    // A label file for ".txt", a cue sheet otherwise; a name without an extension gets ".cue",
    // the list the chooser offers first.
    const std::string path = WithExtensionIfNone(chosen->path, ".cue");
    const bool labels = EndsWith(path, ".txt");
    const std::string text = labels ? WriteLabelFile(m_marks.List(), m_source.SampleRate())
                                    : WriteCueSheet(m_marks.List(), m_source.SampleRate(),
                                                    m_source.TotalFrames(), m_source.Path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        reporter.ApplicationBox(kCanNotExport, {path, 0});
        return;
    }
    ShowMarksWritten("exported to", path);
    if (!labels && RegionsLeaveGaps(m_marks.List(), m_source.TotalFrames())) {
        reporter.DialogBox(kCueSheetJoinsGaps, msg::kCaptionMessage);
    }
}

void CMainDlg::OnFindSilences() {
    if (CutRunning()) {
        return;
    }
    if (m_silenceFinder) {
        return;  // open already, in front of the window it blocks
    }
    if (RefuseWithoutOpenFile()) {
        return;
    }
    if (RefuseCutOfNotCuttable()) {
        return;  // its gaps would be places to cut it
    }
    // Without a level summary (a compressed file) the finder reads the file for every count.
    const OpenedWav& wav = *m_source.Wav();
    SilenceFinderSource source{wav.source, wav.layout, wav.dataEnd, m_summary.get()};
    SilenceFinderCallbacks callbacks;
    callbacks.gapsChanged = [this](const std::vector<FrameSpan>& gaps) { ShowGaps(gaps); };
    callbacks.accepted = [this](const std::vector<Mark>& cuts) { TakeNewMarks(cuts); };
    // Runs from the event loop, after the dialog has closed: the finder may go at once.
    callbacks.closed = [this] { CloseSilenceFinder(); };
    m_silenceFinder = std::make_unique<CSilenceFinder>(m_platform, OwnerWindow(), std::move(source),
                                                       std::move(callbacks), m_silenceOptions);
}

}  // namespace korvane
