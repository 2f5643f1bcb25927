#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "res/Resources.h"
#include "tests/fakes/FakeMarksTableView.h"
#include "tests/fakes/FakeWaveformView.h"

namespace korvane::fakes {

class FakeWindowFactory;

// The main window without a screen. Its controls come from the template it is made with (kind,
// text, style, order) and are bound to the view as its rows say, as every implementation binds
// them. Every call is kept in
// plain state that tests read and change directly; user actions are played with the helpers
// below, which call the controller's handlers as the real window does.
class FakeMainWindow : public MainWindowView {
  public:
    struct Control {
        int id = 0;
        std::optional<res::ControlKind> kind;  // empty for a control the template does not hold
        unsigned style = 0;
        std::string text;
        std::string toolTip;
        bool visible = true;
        bool enabled = true;
        bool checked = false;
        int minimum = 0;
        int maximum = 100;
        int pos = 0;
    };

    FakeMainWindow(FakeWindowFactory& factory, const form::DialogTemplate& layout,
                   MainWindowController& controller);
    ~FakeMainWindow() override;
    FakeMainWindow(const FakeMainWindow&) = delete;
    FakeMainWindow& operator=(const FakeMainWindow&) = delete;

    // The control of id, made on first use when the template does not hold it.
    Control& Item(int id);
    // Ids that were used but are not in the template.
    const std::set<int>& UnknownIds() const { return unknownIds_; }

    // A control's state by id, as tests read it.
    std::string GetItemText(int id) const { return Lookup(id).text; }
    bool IsItemVisible(int id) const { return Lookup(id).visible; }
    bool GetCheck(int id) const { return Lookup(id).checked; }
    int FocusedItem() const { return focus; }

    // User actions. A click on a mode radio checks it first, as on the screen; a greyed control
    // takes no click.
    void Click(int id);
    // Types text into an edit; of the edits, the split count reports it.
    void Type(int id, std::string_view text);
    // One step of an up-down's arrow, as the real control does it: the position is read from the
    // buddy's text when that is a number within the range (blanks before it, thousands
    // separators where the control writes them, nothing else); the split-count up-down asks the
    // controller before it moves; the buddy then shows the new position.
    void StepUpDown(int id, int direction);
    void PressEscape();
    void PressCloseBox();
    void ChooseWindowMenuItem(unsigned commandId);
    // The user drops one local file onto the window.
    void DropFile(const std::string& path);
    // The left button goes down on the seek slider, moves its thumb to pos and comes up there.
    void DragSeek(int pos);
    // A key or the wheel steps the thumb to pos (kept within the range).
    void StepSeek(int pos);
    // The waiting paint, if any, arrives from the event loop.
    void DeliverPaint();

    // The menus and keys, as the command table made them. An item can be chosen, and a key
    // works, only while the controller says its command can act (the menu asks as it opens);
    // true when the command ran.
    bool IsItemEnabled(WindowCommand command) const;
    bool ChooseMenuItem(WindowCommand command);
    // The file at index of Open Recent.
    bool ChooseRecentFile(std::size_t index);
    // A key as the table spells it ("Ctrl+O", "Space", "Esc"). While editingText the edit keeps
    // the keys it types and its undo; Enter presses the focused button.
    bool PressKey(std::string_view key);
    bool IsChecked(WindowCommand command) const { return checkedCommands.contains(command); }

    // State that is not a control's.
    struct MenuItem {
        unsigned commandId;
        std::string text;
    };
    std::vector<MenuItem> menuItems;
    std::span<const CommandRow> commands;  // the menu bar's and the keys' rows
    std::set<WindowCommand> checkedCommands;
    std::vector<std::string> recentFiles;
    std::map<StatusField, std::string> status;
    bool editingText = false;  // the focus is in an edit, which takes the letters
    int refreshes = 0;
    bool minimized = false;
    int invalidations = 0;
    bool paintPending = false;
    int updates = 0;
    int focus = 0;
    bool shown = false;
    Rect rect;
    std::vector<WindowStacking> stackings;  // in the order asked
    std::optional<DialogResult> endResult;
    std::string windowTitle;
    FakeWaveformView waveform{1000};
    FakeMarksTableView marksTable;

    // MainWindowView
    std::string Text(MainField field) const override;
    void SetText(MainField field, std::string_view text) override;
    void SetFocus(MainField field) override;
    void SetToolTip(MainField field, std::string_view text) override;
    void SetStatus(StatusField field, std::string_view text) override;
    std::string Status(StatusField field) const override;
    void SetCommands(std::span<const CommandRow> rows) override;
    void RefreshCommands() override;
    void SetChecked(WindowCommand command, bool on) override;
    void SetRecentFiles(const std::vector<std::string>& paths) override { recentFiles = paths; }
    void SetWindowTitle(std::string_view text) override { windowTitle = std::string(text); }
    WaveformView& Waveform() override { return waveform; }
    MarksTableView& MarksTable() override { return marksTable; }
    void ShowMode(SplitMode mode) override;
    void SetSeekRange(int minimum, int maximum) override;
    void SetSeekPos(int pos) override;
    int SeekPos() const override;
    void SetUpDownRange(MainUpDown upDown, int minimum, int maximum) override;
    void AddWindowMenuItem(unsigned commandId, std::string_view text) override;
    bool IsMinimized() const override { return minimized; }
    void Invalidate() override;
    void UpdateNow() override;
    Rect OuterRect() const override { return rect; }
    void SetStacking(WindowStacking stacking) override { stackings.push_back(stacking); }
    DialogResult Run() override;
    void EndDialog(DialogResult result) override { endResult = result; }

  private:
    Control& Lookup(int id) const;
    // Runs row's command when it can act; false when it can not.
    bool Run(const CommandRow& row);
    void SetRange(int id, int minimum, int maximum);
    bool ReadBuddy(const Control& upDown, const Control& buddy, int& value) const;

    FakeWindowFactory& factory_;
    MainWindowController& controller_;
    const res::DialogTemplate* template_ = nullptr;
    mutable std::map<int, Control> controls_;
    mutable std::set<int> unknownIds_;
    std::vector<int> order_;  // template order
};

// Makes fake main windows and "runs" them: Run plays the test's script (the user's part while
// the window is up) and returns the result given to EndDialog, or defaultResult when the script
// did not end it. The About box is recorded and its script, if any, played.
class FakeWindowFactory : public WindowFactory {
  public:
    using Script = std::function<void(FakeMainWindow&)>;
    void OnRun(Script script) { script_ = std::move(script); }
    DialogResult defaultResult = DialogResult::Cancel;
    std::vector<DialogResult> runs;

    struct AboutRun {
        const Window* owner = nullptr;
        AboutBoxContent content;
    };
    std::vector<AboutRun> aboutRuns;
    std::function<void(const AboutRun&)> onAboutBox;

    // The live main window made last, or nullptr.
    FakeMainWindow* Find() const { return live_.empty() ? nullptr : live_.back(); }
    int CreatedCount() const { return created_; }

    // WindowFactory
    std::unique_ptr<MainWindowView> CreateMainWindow(const form::DialogTemplate& layout,
                                                     MainWindowController& controller) override;
    void RunAboutBox(const Window* owner, const AboutBoxContent& content) override;

  private:
    friend class FakeMainWindow;
    Script script_;
    std::vector<FakeMainWindow*> live_;
    int created_ = 0;
};

// "1,234,567" for 1234567: the digits grouped in threes, as an up-down with thousands separators
// writes them.
std::string WithThousandsSeparators(int value);

}  // namespace korvane::fakes
