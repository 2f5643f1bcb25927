#pragma once

// The main window and the About box as typed views. The window's controls call the handlers of a
// MainWindowController; the controller reads and changes the window through MainWindowView.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/Geometry.h"
#include "platform/MarksTableView.h"
#include "platform/Stacking.h"
#include "platform/WaveformView.h"
#include "platform/Window.h"
#include "platform/WindowCommands.h"

namespace korvane {

// The main window's texts: its edits and its readouts.
enum class MainField {
    Title,     // "name  (hh:mm:ss)" of the open source
    Position,  // the position readout beside the seek slider
    EachSize,  // the size of each piece of the equal-parts split
    StartHour,
    StartMinute,
    StartSecond,
    EndHour,
    EndMinute,
    EndSecond,
    OutputFile,
    OutputFolder,
    SplitCount,
    SplitSeconds,
    NameTemplate,  // the names of the pieces cut by marks
};

// The split modes; each shows its own controls.
enum class SplitMode { BySample, BySize, ByTime, ByMarks };

enum class MainUpDown { SplitCount, SplitSeconds };

enum class DialogResult { Ok, Cancel };

// The parts of the status bar, left to right.
enum class StatusField {
    Position,  // the play position, H:MM:SS.mmm
    Format,    // the open file's rate, bits, channels and length
    Scan,      // the waveform scan's progress while it runs
    Outcome,   // the last outcome ("12 pieces written to ...") or note
};

// What the user does to the main window. Each handler runs on the user-interface thread, from
// the window's own event handling.
class MainWindowController {
  public:
    virtual ~MainWindowController() = default;

    // Buttons.
    virtual void OnOpenWav() = 0;
    virtual void OnCloseFile() = 0;
    virtual void OnPlay() = 0;
    virtual void OnPause() = 0;
    virtual void OnStop() = 0;
    virtual void OnStartTime() = 0;
    virtual void OnEndTime() = 0;
    virtual void OnSplitBySample() = 0;
    virtual void OnSplitBySize() = 0;
    virtual void OnSplitByTime() = 0;
    virtual void OnBrowseFolder() = 0;
    virtual void OnBrowseOutputFile() = 0;
    virtual void OnHomepage() = 0;
    virtual void OnOpenHelp() = 0;
    // A mode radio was chosen, by mouse, keyboard or assistive technology; also when it was
    // clicked while already chosen.
    virtual void OnModeBySample() = 0;
    virtual void OnModeBySize() = 0;
    virtual void OnModeByTime() = 0;
    virtual void OnModeByMarks() {}

    // The marks: the buttons "Add mark", "Add region", "Clear marks", "Import marks...", "Export
    // marks...", "Save marks into the file", "Save marks into a copy...", "Find silences..." and
    // the By marks Start button; M, R (a region of the selection), Ctrl+Z and Ctrl+Shift+Z
    // anywhere in the window but where text is being edited.
    virtual void OnAddMark() {}
    virtual void OnAddRegion() {}
    virtual void OnClearMarks() {}
    virtual void OnImportMarks() {}
    virtual void OnExportMarks() {}
    virtual void OnSaveMarksIntoFile() {}
    virtual void OnSaveMarksIntoCopy() {}
    virtual void OnFindSilences() {}
    virtual void OnSplitByMarks() {}
    virtual void OnUndoMarks() {}
    virtual void OnRedoMarks() {}
    // Delete (the selected marks or regions), Select all marks, Snap to zero crossing (Z: the
    // selected marks, region ends or selection ends) and the option "Snap new marks to zero
    // crossings" turned on or off.
    virtual void OnDeleteMarks() {}
    virtual void OnSelectAllMarks() {}
    virtual void OnSnapToZeroCrossing() {}
    virtual void OnSnapNewMarks(bool /*on*/) {}

    // Listening: Space (play or pause), and playing the selection once, in a loop, from the
    // selected mark, or two seconds on each side of it.
    virtual void OnPlayPause() {}
    virtual void OnPlaySelection() {}
    virtual void OnLoopSelection() {}
    virtual void OnPlayFromMark() {}
    virtual void OnPlayAroundMark() {}

    // The waveform's zoom: in, out, the whole file (Fit) and the selection.
    virtual void OnZoomIn() {}
    virtual void OnZoomOut() {}
    virtual void OnZoomFit() {}
    virtual void OnZoomToSelection() {}

    // The menus' own commands: a file of Open Recent, Quit, Keyboard shortcuts and About; Start
    // of the Cut menu runs the Start of the mode chosen.
    virtual void OnOpenRecent(const std::string& /*path*/) {}
    virtual void OnQuit() {}
    virtual void OnKeyboardShortcuts() {}
    virtual void OnAbout() {}
    virtual void OnStartCut() {}

    // Whether a command of the menus and keys can act now: the menus grey an item that can not,
    // and its keys do nothing then.
    virtual bool CanRun(WindowCommand /*command*/) const { return true; }
    // Whether the button or radio whose click runs handler can act now; greyed when not.
    virtual bool CanPress(void (MainWindowController::* /*handler*/)()) const { return true; }

    // One local file was dropped onto the window; called once the drop is over.
    virtual void OnFileDropped(const std::string& path) = 0;

    // The split-count up-down is about to move from pos by delta; false keeps it where it is.
    virtual bool OnDeltaposSplitCount(int pos, int delta) = 0;
    // The user changed the split count's text (typed, deleted, pasted, or set through assistive
    // technology); not when the window or the up-down writes it.
    virtual void OnSplitCountEdited() = 0;

    // The seek slider: the left button went down on it, came up, and the mouse capture ended
    // (after the button came up); a key or the wheel stepped the thumb (it is where the step
    // put it).
    virtual void OnSeekButtonDown() = 0;
    virtual void OnSeekButtonUp() = 0;
    virtual void OnReleasedCaptureSeek() = 0;
    virtual void OnSeekStepped() = 0;
    // What slider position pos reads as to assistive technology: the time it stands for,
    // "H:MM:SS"; empty while no length is known (the position itself is read then).
    virtual std::string SeekPosText(int /*pos*/) const { return {}; }

    // Keys and the window: Escape, the close box, an item of the window menu (the
    // background's context menu), and the need to repaint (exposed, restored, invalidated).
    virtual void OnCancel() = 0;
    virtual void OnClose() = 0;
    virtual void OnSysCommand(unsigned nID) = 0;
    virtual void OnPaint() = 0;
};

// The main window, built from its template: a normal top-level window.
class MainWindowView : public Window {
  public:
    virtual std::string Text(MainField field) const = 0;
    virtual void SetText(MainField field, std::string_view text) = 0;
    virtual void SetFocus(MainField field) = 0;
    // The text shown when the mouse rests on a field (the open source's full path on the title).
    virtual void SetToolTip(MainField field, std::string_view text) = 0;

    // A part of the status bar; a part with no text takes no room.
    virtual void SetStatus(StatusField field, std::string_view text) = 0;
    virtual std::string Status(StatusField field) const = 0;

    // The menu bar and the keys, made from rows (which outlive the window).
    virtual void SetCommands(std::span<const CommandRow> rows) = 0;
    // Asks the controller again which buttons, radios, items and keys can act now (the menus ask
    // whenever they open).
    virtual void RefreshCommands() = 0;
    // Checks or clears a Toggle item (the view turns it itself when the user chooses it).
    virtual void SetChecked(WindowCommand command, bool on) = 0;
    // The files of Open Recent, the latest first.
    virtual void SetRecentFiles(const std::vector<std::string>& paths) = 0;

    // The window's own title (the caption of its frame).
    virtual void SetWindowTitle(std::string_view text) = 0;

    // The waveform and the marks table inside the window.
    virtual WaveformView& Waveform() = 0;
    virtual MarksTableView& MarksTable() = 0;

    // Checks the mode's radio (without calling its handler) and shows that mode's controls only.
    virtual void ShowMode(SplitMode mode) = 0;

    // The seek slider.
    virtual void SetSeekRange(int minimum, int maximum) = 0;
    virtual void SetSeekPos(int pos) = 0;  // kept within the range
    virtual int SeekPos() const = 0;

    // An up-down's range; a range whose minimum is above its maximum steps backwards.
    virtual void SetUpDownRange(MainUpDown upDown, int minimum, int maximum) = 0;

    // Adds a separator and an item to the window menu; choosing it calls OnSysCommand(commandId).
    virtual void AddWindowMenuItem(unsigned commandId, std::string_view text) = 0;

    virtual bool IsMinimized() const = 0;
    // Asks for one OnPaint, later from the event loop; requests pile up into one.
    virtual void Invalidate() = 0;
    // Delivers a waiting OnPaint now and repaints the window.
    virtual void UpdateNow() = 0;
    // The outer rectangle in screen pixels, frame included.
    virtual Rect OuterRect() const = 0;
    // Shows, hides, raises or keeps the window above the others (the preview's clicks ask it).
    virtual void SetStacking(WindowStacking stacking) = 0;

    // Shows the window with the focus on its first control that Tab reaches, and runs until
    // EndDialog; the window is hidden then.
    virtual DialogResult Run() = 0;
    virtual void EndDialog(DialogResult result) = 0;
};

// The About box: its template, the button that closes it and the label that shows the web
// address.
struct AboutBoxContent {
    std::string homepage;  // the web address that the Homepage button opens
    const form::DialogTemplate* layout = nullptr;
    int closeButton = form::kNoId;
    int homepageLabel = form::kNoId;
};

// Makes the main window and runs the About box.
class WindowFactory {
  public:
    virtual ~WindowFactory() = default;
    // The main window, hidden, its controls as layout gives them and bound as its rows say.
    virtual std::unique_ptr<MainWindowView> CreateMainWindow(const form::DialogTemplate& layout,
                                                             MainWindowController& controller) = 0;
    // Runs the About box modally over owner until its OK button, Escape or its close box.
    virtual void RunAboutBox(const Window* owner, const AboutBoxContent& content) = 0;
};

}  // namespace korvane
