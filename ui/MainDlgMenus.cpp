// The menu bar's and the keys' commands: which can act now, the menus' own handlers, Open
// Recent, and the status bar's parts that the logic writes.

#include <algorithm>
#include <numeric>

#include "engine/Paths.h"
#include "engine/RiffFormat.h"
#include "engine/Times.h"
#include "res/Commands.h"
#include "ui/AboutDlg.h"
#include "ui/MainDlg.h"

namespace korvane {

namespace {

using C = MainWindowController;

// Caption of the box that OnKeyboardShortcuts shows.
constexpr const char* kKeyListCaption = "Keyboard shortcuts";

// A cut reads the source and its fields were taken when it started: meanwhile only what leaves
// the file, the marks and the fields alone can act.
bool LeavesTheCutAlone(void (C::*handler)()) {
    // The handlers are matched by their member pointers, so a command whose handler is missing
    // from this list counts as touching the cut, and CanPress refuses it until the cut ends. A new
    // command that only plays, zooms or shows something has to be added here to stay usable
    // meanwhile.
    for (void (C::*free)() :
         {&C::OnPlay, &C::OnPause, &C::OnStop, &C::OnPlayPause, &C::OnPlaySelection,
          &C::OnLoopSelection, &C::OnPlayFromMark, &C::OnPlayAroundMark, &C::OnZoomIn,
          &C::OnZoomOut, &C::OnZoomFit, &C::OnZoomToSelection, &C::OnExportMarks, &C::OnHomepage,
          &C::OnOpenHelp, &C::OnKeyboardShortcuts, &C::OnAbout, &C::OnQuit, &C::OnCancel}) {
        if (handler == free) {
            return true;
        }
    }
    return false;
}

// "44100 Hz, 16-bit, 2 channels, 0:03:25.000".
std::string FormatText(const WavLayout& layout, std::int64_t frames) {
    std::string text = std::to_string(layout.nSampleRate) + " Hz, ";
    // A layout with 0 bits per sample leaves out the whole part, the word "float" included: "44100
    // Hz, 2 channels, 0:03:25.000".
    if (layout.nBitsPerSample != 0) {
        text += std::to_string(layout.nBitsPerSample) + "-bit" +
                (layout.nFormatTag == kFormatFloat ? " float, " : ", ");
    }
    text +=
        std::to_string(layout.nChannels) + (layout.nChannels == 1 ? " channel, " : " channels, ");
    return text + FrameToDisplayTime(frames, layout.nSampleRate);
}

// How a cut ended, in the status bar's words.
std::string OutcomeText(const CutOutcome& outcome) {
    // The folder is taken from the first planned piece. A plan may hold no pieces, and front() on
    // an empty vector is undefined, so that case gives an empty folder.
    const std::string folder = outcome.plan.pieces.empty()
                                   ? std::string()
                                   : FolderOf(outcome.plan.pieces.front().outputPath);
    const auto pieces = [](int count) {
        return std::to_string(count) + (count == 1 ? " piece" : " pieces");
    };
    switch (outcome.ending) {
        case CutEnding::kDone:
            return pieces(outcome.piecesWritten) + " written to " + folder;
        case CutEnding::kStopped:
            // Only the written count takes the singular or plural word: 1 of 10 reads "Stopped: 1
            // piece of 10 written to" and the folder.
            return "Stopped: " + pieces(outcome.piecesWritten) + " of " +
                   std::to_string(outcome.pieceCount) + " written to " + folder;
        // Any ending other than done or stopped is told through its failure.
        default:
            return "Not cut: " + FailureText(outcome.failure);
    }
}

}  // namespace

bool CMainDlg::CanPress(void (C::*handler)()) const {
    return !CutRunning() || LeavesTheCutAlone(handler);
}

// Answers in two steps: first the handler's own gate during a cut, then what the command needs of
// the file, the marks, the selection or the player. A command with no row, or a row without a
// handler, passes the first step unasked, so a case that must wait for the cut then has to test
// calm itself.
bool CMainDlg::CanRun(WindowCommand command) const {
    const CommandRow* row = FindCommand(res::WindowCommands(), command);
    if (row != nullptr && row->run != nullptr && !CanPress(row->run)) {
        return false;
    }
    const bool open = m_source.IsOpen();
    const bool cuttable = open && !m_source.NotCuttable();
    const bool calm = !CutRunning();
    const bool player = m_pPlayer != nullptr;
    switch (command) {
        case WindowCommand::OpenRecent:
            return calm && !m_recentFiles.List().empty();
        case WindowCommand::CloseFile:
        case WindowCommand::ImportMarks:
        case WindowCommand::AddMark:
        case WindowCommand::FindSilences:
        case WindowCommand::StartCut:
        case WindowCommand::ZoomIn:
        case WindowCommand::ZoomOut:
        case WindowCommand::ZoomFit:
            // An open file is enough here even if it cannot be cut: OnFindSilences, for one, makes
            // that refusal itself.
            return open;
        case WindowCommand::SaveMarksIntoFile:
        case WindowCommand::SaveMarksIntoCopy:
        case WindowCommand::SnapToZeroCrossing:
            // These need a file that is open and can be cut; for the two saves, RefuseMarkerSave
            // checks the same again when the handler runs.
            return cuttable;
        case WindowCommand::ExportMarks:
        case WindowCommand::SelectAllMarks:
        case WindowCommand::ClearMarks:
            return open && m_marks.Count() > 0;
        case WindowCommand::Undo:
            // Undo and redo follow the history of the marks alone, without asking for an open
            // file.
            return m_marks.CanUndo();
        case WindowCommand::Redo:
            return m_marks.CanRedo();
        case WindowCommand::AddRegion:
        case WindowCommand::ZoomToSelection:
            // m_selection is the span of frames that OnAddRegion turns into a region; selected
            // marks are a separate state, asked through AnySelected.
            return open && m_selection.has_value();
        case WindowCommand::DeleteMarks:
            return m_marks.AnySelected();
        case WindowCommand::PlayPause:
        case WindowCommand::Stop:
            return player;
        case WindowCommand::PlaySelection:
        case WindowCommand::LoopSelection:
            return player && m_selection.has_value();
        case WindowCommand::PlayFromMark:
        case WindowCommand::PlayAroundMark:
            return player && m_marks.AnySelected();
        case WindowCommand::SnapNewMarks:
            return calm;
        default:
            return true;
    }
}

// Hands over to the split of the current mode, which OnModeByMarks, for example, sets. It is not
// on the LeavesTheCutAlone list, so CanPress refuses it while a cut runs.
void CMainDlg::OnStartCut() {
    switch (m_mode) {
        case SplitMode::BySample:
            OnSplitBySample();
            break;
        case SplitMode::BySize:
            OnSplitBySize();
            break;
        case SplitMode::ByTime:
            OnSplitByTime();
            break;
        case SplitMode::ByMarks:
            OnSplitByMarks();
            break;
    }
}

void CMainDlg::OnQuit() {
    OnClose();
}

void CMainDlg::OnAbout() {
    CAboutDlg about(m_platform, OwnerWindow());
    about.DoModal();
}

void CMainDlg::OnKeyboardShortcuts() {
    // The list is built from the same command table that InitCommands gives the view, so both
    // follow a change to that table.
    m_platform.boxes.ShowBox(OwnerWindow(), KeyList(res::WindowCommands()), kKeyListCaption,
                             BoxButtons::Ok, BoxIcon::None);
}

void CMainDlg::OnOpenRecent(const std::string& chosen) {
    if (CutRunning()) {
        return;
    }
    // Opening it renews the list chosen may lie in.
    const std::string path = chosen;  // NOLINT(performance-unnecessary-copy-initialization)
    OpenSourceFile(path);
    // A file that no longer opens (moved, deleted) has said why; it leaves the list.
    if (m_source.Path() != path) {
        // Whether the opening worked is read from the source's path: if it is not the chosen one,
        // the entry is dropped and the menu shown anew.
        m_recentFiles.Remove(path);
        ShowRecentFiles();
    }
}

void CMainDlg::OnDeleteMarks() {
    if (!CutRunning()) {
        m_marks.RemoveSelected();
    }
}

void CMainDlg::OnSelectAllMarks() {
    // One index for each mark, counted from 0: three marks give 0, 1, 2, and no marks give an
    // empty selection.
    std::vector<std::size_t> every(m_marks.Count());
    std::iota(every.begin(), every.end(), std::size_t{0});
    m_marks.Select(every);
}

void CMainDlg::InitCommands() {
    m_view->SetCommands(res::WindowCommands());
    ShowRecentFiles();
}

void CMainDlg::ShowRecentFiles() {
    // Without a view there is nothing to show; the list itself is kept in m_recentFiles.
    if (m_view) {
        m_view->SetRecentFiles(m_recentFiles.List());
    }
}

// OnSourceOpened calls this once the marks are reset for the new file, so the commands refreshed
// at the end are judged by the new state. The note goes into the outcome field even when empty,
// which replaces what was said about the file before.
void CMainDlg::ShowOpenedFile(const std::string& note) {
    m_recentFiles.Add(m_source.Path());
    ShowRecentFiles();
    m_view->SetStatus(StatusField::Format,
                      m_source.NotCuttable()
                          ? FrameToDisplayTime(m_source.TotalFrames(), m_source.SampleRate())
                          : FormatText(m_source.Layout(), m_source.TotalFrames()));
    m_view->SetStatus(StatusField::Outcome, note);
    m_view->RefreshCommands();
}

void CMainDlg::ShowClosedFile() {
    m_view->SetStatus(StatusField::Format, "");
    m_view->SetStatus(StatusField::Position, "");
    m_view->SetStatus(StatusField::Outcome, "");
    m_view->RefreshCommands();
}

// For example, 15,000,000 units at 10,000,000 a second show as 0:00:01.500. With no file open the
// field is emptied, as ShowClosedFile leaves it.
void CMainDlg::ShowPlayPosition(std::int64_t position) {
    // Positions in 100-ns units are frames at 10 MHz: the one formatter rounds them to the
    // millisecond.
    m_view->SetStatus(StatusField::Position,
                      m_source.IsOpen() ? FrameToDisplayTime(
                                              position, static_cast<std::uint32_t>(kUnitsPerSecond))
                                        : "");
}

// The caller passes the words between the count and the path, as in "3 marks exported to" and the
// path. The count is that of the current marks, so it is called right after a successful write.
void CMainDlg::ShowMarksWritten(const std::string& how, const std::string& path) {
    const std::size_t count = m_marks.Count();
    m_view->SetStatus(
        StatusField::Outcome,
        std::to_string(count) + (count == 1 ? " mark " : " marks ") + how + " " + path);
}

void CMainDlg::OnCutEnded(const CutOutcome& outcome) {
    // The cut is released first, and also when there is no view left to tell.
    m_cut.reset();
    if (m_view) {
        m_view->SetStatus(StatusField::Outcome, OutcomeText(outcome));
        m_view->RefreshCommands();
    }
}

}  // namespace korvane
