/*
 * Keeps the main window's controls in a map filled from the template and turns user actions played
 * by a test into calls on the controller. Calls the controller makes back through the view change
 * that same state, which the test then reads. Mouse actions on buttons go through Click, while
 * menu items and keys are looked up in the command rows and checked with the controller before
 * they run. Run ties it together: it sets the first focus, plays the factory's script and gives
 * back the dialog's result. The factory, the layout and the controller are held by reference or
 * pointer and must outlive the window.
 */
#include "tests/fakes/FakeMainWindow.h"

#include <algorithm>
#include <climits>

#include "platform/MainWindowBinding.h"

namespace korvane::fakes {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// The value is widened first because negating the smallest int would overflow. For 1234567 there
// are 7 digits and lead is 1, so commas go before indexes 1 and 4: "1,234,567". With 6 digits lead
// is 0, and the test on i keeps a comma from coming first.
std::string WithThousandsSeparators(int value) {
    const long long wide = value;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out;
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i + 3 - lead) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return wide < 0 ? "-" + out : out;
}

FakeMainWindow::FakeMainWindow(FakeWindowFactory& factory, const form::DialogTemplate& layout,
                               MainWindowController& controller)
    : factory_(factory), controller_(controller), template_(&layout) {
    for (const res::ControlTemplate& t : template_->controls) {
        // Left out of order_ too, so a static between a field and its up-down does not become the
        // up-down's buddy.
        if (t.id == res::IDC_STATIC) {
            continue;
        }
        Control control;
        control.id = t.id;
        control.kind = t.kind;
        control.style = t.style;
        control.text = std::string(t.text);
        control.visible = (t.style & res::kHidden) == 0;
        controls_[t.id] = control;
        order_.push_back(t.id);
    }
}

FakeMainWindow::~FakeMainWindow() {
    // Find hands out the last pointer in live_, so a destroyed window must leave the list.
    std::erase(factory_.live_, this);
}

// Even a read of an unknown id creates the control and notes the id, which is why the maps are
// mutable. Adding to a std::map leaves references to its other elements valid, so callers may hold
// one Control while looking up another.
FakeMainWindow::Control& FakeMainWindow::Lookup(int id) const {
    auto it = controls_.find(id);
    if (it != controls_.end()) {
        return it->second;
    }
    unknownIds_.insert(id);
    Control& control = controls_[id];
    control.id = id;
    return control;
}

FakeMainWindow::Control& FakeMainWindow::Item(int id) {
    return Lookup(id);
}

void FakeMainWindow::Click(int id) {
    Control& control = Lookup(id);
    if (!control.enabled) {
        return;
    }
    // The radios change before the command runs, so a controller that looks at the window then
    // sees the new choice.
    if (control.kind == res::ControlKind::AutoRadioButton) {
        for (SplitMode mode : mainwindow::kSplitModes) {
            Lookup(mainwindow::RadioOf(*template_, mode)).checked =
                mainwindow::RadioOf(*template_, mode) == id;
        }
    }
    mainwindow::RunCommand(*template_, controller_, id);
}

// Parses the buddy's text as the up-down's position. On false, value is left as it was, and the
// caller goes on with the stored position.
bool FakeMainWindow::ReadBuddy(const Control& upDown, const Control& buddy, int& value) const {
    if ((upDown.style & res::kSetBuddyInt) == 0) {
        return false;
    }
    std::string text = buddy.text;
    if ((upDown.style & res::kThousands) != 0) {
        std::erase(text, ',');
    }
    std::size_t begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) {
        ++begin;
    }
    const std::size_t end = text.size();  // nothing may follow the digits
    std::size_t i = begin;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    // Blank text or a lone sign holds no number. This return also guarantees that text[begin]
    // exists below.
    if (i == end) {
        return false;
    }
    long long number = 0;
    for (std::size_t k = i; k < end; ++k) {
        if (text[k] < '0' || text[k] > '9') {
            return false;
        }
        // The cap keeps the next multiplication by 10 from overflowing however many digits follow,
        // and is still far above any int, so such a number fails the range test.
        number = std::min<long long>(number * 10 + (text[k] - '0'), LLONG_MAX / 100);
    }
    if (text[begin] == '-') {
        number = -number;
    }
    // The range may be given reversed, with the minimum above the maximum.
    const int low = std::min(upDown.minimum, upDown.maximum);
    const int high = std::max(upDown.minimum, upDown.maximum);
    if (number < low || number > high) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

void FakeMainWindow::StepUpDown(int id, int direction) {
    Control& upDown = Lookup(id);
    auto at = std::find(order_.begin(), order_.end(), id);
    // The buddy is the control just before this one in template order; the first control, or one
    // the template lacks, has none.
    Control* buddy = at != order_.end() && at != order_.begin() ? &Lookup(*(at - 1)) : nullptr;
    int current = upDown.pos;
    // A typed number wins over the stored position: with 5 stored and "12" in the buddy, the step
    // starts from 12. The position keeps this value even if the controller then refuses the step.
    if (buddy != nullptr && ReadBuddy(upDown, *buddy, current)) {
        upDown.pos = current;
    }
    current = upDown.pos;
    // A positive direction moves toward the maximum, so in a range from 100 to 0 it lowers the
    // position.
    const int delta = upDown.maximum < upDown.minimum ? -direction : direction;
    if (id == mainwindow::ControlOf(*template_, MainUpDown::SplitCount) &&
        !controller_.OnDeltaposSplitCount(current, delta)) {
        return;
    }
    const int low = std::min(upDown.minimum, upDown.maximum);
    const int high = std::max(upDown.minimum, upDown.maximum);
    // The sum is made in long long so that a large step cannot overflow before it is clamped.
    const int next =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(current) + delta, low, high));
    // At the end of the range nothing moves, and the buddy keeps its text exactly as typed.
    if (next == current) {
        return;
    }
    upDown.pos = next;
    if (buddy != nullptr && (upDown.style & res::kSetBuddyInt) != 0) {
        buddy->text = (upDown.style & res::kThousands) != 0 ? WithThousandsSeparators(next)
                                                            : std::to_string(next);
    }
}

void FakeMainWindow::PressEscape() {
    controller_.OnCancel();
}

void FakeMainWindow::PressCloseBox() {
    controller_.OnClose();
}

void FakeMainWindow::ChooseWindowMenuItem(unsigned commandId) {
    controller_.OnSysCommand(commandId);
}

void FakeMainWindow::DropFile(const std::string& path) {
    controller_.OnFileDropped(path);
}

// The thumb moves after OnSeekButtonDown, so SeekPos read there still gives the old position; the
// two later handlers see the new one, kept within the range.
void FakeMainWindow::DragSeek(int pos) {
    controller_.OnSeekButtonDown();
    SetSeekPos(pos);
    controller_.OnSeekButtonUp();
    controller_.OnReleasedCaptureSeek();
}

void FakeMainWindow::Type(int id, std::string_view text) {
    Item(id).text = std::string(text);
    // Reported after the text is stored, so the controller reads the new text.
    if (id == mainwindow::ControlOf(*template_, MainField::SplitCount)) {
        controller_.OnSplitCountEdited();
    }
}

void FakeMainWindow::StepSeek(int pos) {
    SetSeekPos(pos);
    controller_.OnSeekStepped();
}

void FakeMainWindow::DeliverPaint() {
    if (paintPending) {
        // Cleared before OnPaint so that an Invalidate made while painting stays pending for the
        // next paint. Several Invalidate calls before a delivery give one OnPaint.
        paintPending = false;
        controller_.OnPaint();
    }
}

std::string FakeMainWindow::Text(MainField field) const {
    return Lookup(mainwindow::ControlOf(*template_, field)).text;
}

void FakeMainWindow::SetText(MainField field, std::string_view text) {
    Lookup(mainwindow::ControlOf(*template_, field)).text = std::string(text);
}

void FakeMainWindow::SetFocus(MainField field) {
    focus = mainwindow::ControlOf(*template_, field);
}

void FakeMainWindow::SetToolTip(MainField field, std::string_view text) {
    Lookup(mainwindow::ControlOf(*template_, field)).toolTip = std::string(text);
}

void FakeMainWindow::SetStatus(StatusField field, std::string_view text) {
    status[field] = std::string(text);
}

std::string FakeMainWindow::Status(StatusField field) const {
    const auto found = status.find(field);
    return found != status.end() ? found->second : std::string();
}

void FakeMainWindow::SetCommands(std::span<const CommandRow> rows) {
    // The span refers to the caller's rows without copying them, so they must stay alive while the
    // window uses them.
    commands = rows;
    RefreshCommands();
}

void FakeMainWindow::RefreshCommands() {
    ++refreshes;
    for (const form::ControlTemplate& control : template_->controls) {
        // Controls bound to no command keep their enabled state.
        if (control.binding.command != nullptr) {
            Lookup(control.id).enabled = controller_.CanPress(control.binding.command);
        }
    }
}

void FakeMainWindow::SetChecked(WindowCommand command, bool on) {
    if (on) {
        checkedCommands.insert(command);
    } else {
        checkedCommands.erase(command);
    }
}

bool FakeMainWindow::IsItemEnabled(WindowCommand command) const {
    const CommandRow* row = FindCommand(commands, command);
    return row != nullptr && row->menu && controller_.CanRun(command);
}

bool FakeMainWindow::Run(const CommandRow& row) {
    // Asked here as well because PressKey comes without checking first.
    if (!controller_.CanRun(row.command)) {
        return false;
    }
    if (row.command == WindowCommand::PressButton) {
        const Control& focused = Lookup(focus);
        const bool button = focused.kind == res::ControlKind::PushButton ||
                            focused.kind == res::ControlKind::DefPushButton ||
                            focused.kind == res::ControlKind::AutoRadioButton;
        if (!button || !focused.enabled) {
            return false;
        }
        // Going through Click gives the key the same effect as the mouse, including the checking
        // of radios.
        Click(focus);
        return true;
    }
    if (row.run == nullptr) {
        return false;
    }
    (controller_.*row.run)();
    return true;
}

bool FakeMainWindow::ChooseMenuItem(WindowCommand command) {
    const CommandRow* row = FindCommand(commands, command);
    // The recent files row stands for a list and needs an index, so it is run through
    // ChooseRecentFile.
    if (row == nullptr || !IsItemEnabled(command) || row->kind == CommandKind::RecentFiles) {
        return false;
    }
    if (row->kind == CommandKind::Toggle) {
        const bool on = !IsChecked(command);
        // Set before the handler runs, so IsChecked already gives the new state inside it.
        SetChecked(command, on);
        (controller_.*row->toggle)(on);
        return true;
    }
    return Run(*row);
}

bool FakeMainWindow::ChooseRecentFile(std::size_t index) {
    if (index >= recentFiles.size() || !IsItemEnabled(WindowCommand::OpenRecent)) {
        return false;
    }
    // A copy: opening it gives the window a new list.
    const std::string path = recentFiles[index];
    controller_.OnOpenRecent(path);
    return true;
}

namespace {

// The keys an edit keeps for itself: what it types, and its own undo and redo.
bool EditTakes(std::string_view key) {
    return key.size() == 1 || key == "Space" || key == "Ctrl+Z" || key == "Ctrl+Shift+Z" ||
           key == "Ctrl+Y";
}

}  // namespace

// The first row holding the key decides, and later rows are not tried even when it cannot run.
// While editingText, a Window-routed "S" stays with the edit, but "Ctrl+O" still runs its row.
bool FakeMainWindow::PressKey(std::string_view key) {
    for (const CommandRow& row : commands) {
        if (std::find(row.keys.begin(), row.keys.end(), key) == row.keys.end()) {
            continue;
        }
        if (row.route == KeyRoute::Window && editingText && EditTakes(key)) {
            return false;
        }
        return Run(row);
    }
    return false;
}

// Brings three things in line with mode: the radios, the menu checks and the visibility of
// controls. A menu row belongs to a radio when both name the same controller method, so the
// commands must be set before this call for the menu checks to follow.
void FakeMainWindow::ShowMode(SplitMode mode) {
    for (SplitMode each : mainwindow::kSplitModes) {
        Lookup(mainwindow::RadioOf(*template_, each)).checked = each == mode;
    }
    for (const form::ControlTemplate& control : template_->controls) {
        for (const CommandRow& row : commands) {
            if (control.binding.radio && row.kind == CommandKind::ModeChoice &&
                row.run == control.binding.command) {
                SetChecked(row.command, *control.binding.radio == mode);
            }
        }
    }
    for (const form::ControlTemplate& control : template_->controls) {
        // No value means the control does not depend on the mode and keeps its visibility.
        if (const std::optional<bool> shownInMode = mainwindow::ShownInMode(control, mode)) {
            Lookup(control.id).visible = *shownInMode;
        }
    }
}

void FakeMainWindow::SetRange(int id, int minimum, int maximum) {
    Control& control = Lookup(id);
    control.minimum = minimum;
    control.maximum = maximum;
}

void FakeMainWindow::SetSeekRange(int minimum, int maximum) {
    SetRange(mainwindow::SeekSliderOf(*template_), minimum, maximum);
    Control& slider = Lookup(mainwindow::SeekSliderOf(*template_));
    // A narrower range pulls the thumb in: at 800, a new range of 0 to 500 leaves it at 500. The
    // ends are sorted because std::clamp needs its low bound first.
    slider.pos = std::clamp(slider.pos, std::min(minimum, maximum), std::max(minimum, maximum));
}

void FakeMainWindow::SetSeekPos(int pos) {
    Control& slider = Lookup(mainwindow::SeekSliderOf(*template_));
    slider.pos = std::clamp(pos, std::min(slider.minimum, slider.maximum),
                            std::max(slider.minimum, slider.maximum));
}

int FakeMainWindow::SeekPos() const {
    return Lookup(mainwindow::SeekSliderOf(*template_)).pos;
}

// The position is not adjusted here; the next StepUpDown brings it into the range.
void FakeMainWindow::SetUpDownRange(MainUpDown upDown, int minimum, int maximum) {
    SetRange(mainwindow::ControlOf(*template_, upDown), minimum, maximum);
}

void FakeMainWindow::AddWindowMenuItem(unsigned commandId, std::string_view text) {
    menuItems.push_back(MenuItem{commandId, std::string(text)});
}

void FakeMainWindow::Invalidate() {
    ++invalidations;
    paintPending = true;
}

void FakeMainWindow::UpdateNow() {
    // Counts the call even when no paint is waiting.
    ++updates;
    DeliverPaint();
}

DialogResult FakeMainWindow::Run() {
    shown = true;
    for (int id : order_) {
        const Control& control = controls_.at(id);
        // A radio takes the first focus through its check as well as its style, so the checked one
        // can be the stop for its group.
        const bool tabStop = (control.style & res::kTabStop) != 0 ||
                             (control.kind == res::ControlKind::AutoRadioButton && control.checked);
        if (control.visible && tabStop) {
            focus = id;
            break;
        }
    }
    // The script runs to its end even after EndDialog, which just stores the result; a later
    // EndDialog replaces an earlier one.
    if (factory_.script_) {
        factory_.script_(*this);
    }
    shown = false;
    const DialogResult result = endResult.value_or(factory_.defaultResult);
    factory_.runs.push_back(result);
    return result;
}

std::unique_ptr<MainWindowView> FakeWindowFactory::CreateMainWindow(
    const form::DialogTemplate& layout, MainWindowController& controller) {
    auto window = std::make_unique<FakeMainWindow>(*this, layout, controller);
    // A plain pointer beside the caller's ownership; the window's destructor removes it.
    live_.push_back(window.get());
    ++created_;
    return window;
}

void FakeWindowFactory::RunAboutBox(const Window* owner, const AboutBoxContent& content) {
    // Recorded before the callback, which is handed the stored entry.
    aboutRuns.push_back(AboutRun{owner, content});
    if (onAboutBox) {
        onAboutBox(aboutRuns.back());
    }
}

}  // namespace korvane::fakes
