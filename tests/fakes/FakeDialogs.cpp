/*
 * Models a dialog as a table of controls filled from its resource template, with messages sent
 * through the fake window system. The factory creates dialogs, keeps plain pointers to the live
 * ones and, in RunModal, lets a test script act as the user. Item calls reach their control
 * through Lookup, which makes a missing one, so even a getter can add a control. The factory and
 * the window system must outlive the dialogs, whose destructor uses both.
 */
#include "tests/fakes/FakeDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace korvane::fakes {

namespace {

// The number an up-down reads from its buddy: digits with an optional sign, separators allowed.
std::optional<int> ParseBuddy(const std::string& text) {
    std::string digits;
    // Separators are dropped wherever they stand, so "1,234" and "12 34" both read as 1234.
    for (char c : text) {
        if (c == ',' || c == ' ') {
            continue;
        }
        digits.push_back(c);
    }
    if (digits.empty()) {
        return std::nullopt;
    }
    // Skips one sign; a sign with no digits after it is not a number.
    std::size_t i = (digits[0] == '-' || digits[0] == '+') ? 1 : 0;
    if (i == digits.size()) {
        return std::nullopt;
    }
    for (std::size_t k = i; k < digits.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(digits[k]))) {
            return std::nullopt;
        }
    }
    if (digits.size() > 10) {
        return std::nullopt;
    }
    // Read in the wider type so that 3000000000 arrives whole and is refused by the range check,
    // where an int would overflow.
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (value < -2147483648LL || value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

}  // namespace

std::string WithThousandsSeparators(int value) {
    // Widened before negating, because -2147483648 has no positive counterpart in an int.
    const long long wide = value;
    std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out;
    // The length of the first, shorter group. For 1234567 it is 1, so commas go in before digits 1
    // and 4 (counted from 0), giving "1,234,567". For 123456 it is 0, and the test on i keeps a
    // comma from the front.
    const std::size_t lead = digits.size() % 3;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i + 3 - lead) % 3 == 0) {
            out.push_back(',');
        }
        out.push_back(digits[i]);
    }
    return wide < 0 ? "-" + out : out;
}

FakeDialog::FakeDialog(FakeDialogFactory& factory, FakeWindowSystem& windows, int templateId,
                       WindowHandle owner, MessageHandler& handler)
    : factory_(factory),
      windows_(windows),
      templateId_(templateId),
      owner_(owner),
      template_(res::FindDialogTemplate(templateId)) {
    if (template_ != nullptr) {
        for (const res::ControlTemplate& t : template_->controls) {
            // Controls with this id are left out of order_ as well, so one standing before an
            // up-down is not taken for its buddy.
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
    handle_ = windows_.AddWindow(handler);
}

FakeDialog::~FakeDialog() {
    // Find must not return a dialog that is gone. After RunModal the window has already been
    // destroyed, so the next call meets a handle that was destroyed before.
    std::erase(factory_.live_, this);
    windows_.DestroyWindow(handle_);
}

// Const because the map and the set of unknown ids are mutable. References into a std::map stay
// valid when controls are added, and StepUpDown depends on that: it holds two of them while a
// handler may look up new ids.
FakeDialog::Control& FakeDialog::Lookup(int id) const {
    auto it = controls_.find(id);
    if (it != controls_.end()) {
        return it->second;
    }
    if (template_ != nullptr) {
        unknownIds_.insert(id);
    }
    Control& control = controls_[id];
    control.id = id;
    return control;
}

FakeDialog::Control& FakeDialog::Item(int id) {
    return Lookup(id);
}

// Unlike Item, this neither makes a control nor notes the id as unknown, so a test can ask without
// changing anything.
const FakeDialog::Control* FakeDialog::FindItem(int id) const {
    auto it = controls_.find(id);
    return it != controls_.end() ? &it->second : nullptr;
}

std::intptr_t FakeDialog::Send(const Message& message) {
    return windows_.Send(handle_, message);
}

std::intptr_t FakeDialog::Click(int id) {
    return Send(Message{WM_COMMAND, MakeCommand(id), 0});
}

void FakeDialog::StepUpDown(int id, int delta) {
    Control& upDown = Lookup(id);
    Control* buddy = nullptr;
    auto at = std::find(order_.begin(), order_.end(), id);
    // An up-down that comes first, or is not in the template, has no control before it and so no
    // buddy.
    if (at != order_.end() && at != order_.begin()) {
        buddy = &Lookup(*(at - 1));
    }
    const bool setsBuddy = buddy != nullptr && (upDown.style & res::kSetBuddyInt) != 0;
    if (setsBuddy) {
        // Text that is no number leaves the position as it was.
        if (std::optional<int> fromText = ParseBuddy(buddy->text)) {
            upDown.pos = std::clamp(*fromText, upDown.minimum, upDown.maximum);
        }
    }
    // The handler gets the address of this local, which is sound because the message is delivered
    // before Send returns. Its answer is read from hdr.result; a nonzero one stops the step.
    NotifyUpDown notify;
    notify.hdr.idFrom = id;
    notify.hdr.code = UDN_DELTAPOS;
    notify.iPos = upDown.pos;
    notify.iDelta = delta;
    Send(Message{WM_NOTIFY, static_cast<std::uintptr_t>(id),
                 reinterpret_cast<std::intptr_t>(&notify)});
    if (notify.hdr.result != 0) {
        return;
    }
    // The position is read again after the message, so one set by the handler is the starting
    // point. The sum is made in the wider type and cannot overflow; 99 plus 5 with a maximum of
    // 100 ends at 100.
    const long long wanted = static_cast<long long>(upDown.pos) + delta;
    upDown.pos = static_cast<int>(std::clamp<long long>(wanted, upDown.minimum, upDown.maximum));
    if (setsBuddy) {
        buddy->text = (upDown.style & res::kThousands) != 0 ? WithThousandsSeparators(upDown.pos)
                                                            : std::to_string(upDown.pos);
    }
}

std::string FakeDialog::GetItemText(int id) const {
    return Lookup(id).text;
}

void FakeDialog::SetItemText(int id, std::string_view text) {
    Lookup(id).text = std::string(text);
}

void FakeDialog::ShowItem(int id, bool show) {
    Lookup(id).visible = show;
}

bool FakeDialog::IsItemVisible(int id) const {
    return Lookup(id).visible;
}

void FakeDialog::SetCheck(int id, bool checked) {
    Lookup(id).checked = checked;
}

bool FakeDialog::GetCheck(int id) const {
    return Lookup(id).checked;
}

void FakeDialog::SetFocusItem(int id) {
    // Called for its side effect: an id outside the template is noted as unknown.
    Lookup(id);
    focus = id;
}

void FakeDialog::SetRange(int id, int minimum, int maximum, bool /*redraw*/) {
    Control& control = Lookup(id);
    control.minimum = minimum;
    control.maximum = maximum;
    // std::clamp needs the lower bound first, and a range may be given reversed: 10 to 0 still
    // clamps between 0 and 10.
    control.pos = std::clamp(control.pos, std::min(minimum, maximum), std::max(minimum, maximum));
}

void FakeDialog::SetPos(int id, int pos, bool /*redraw*/) {
    Control& control = Lookup(id);
    control.pos = std::clamp(pos, std::min(control.minimum, control.maximum),
                             std::max(control.minimum, control.maximum));
}

int FakeDialog::GetPos(int id) const {
    return Lookup(id).pos;
}

void FakeDialog::InvalidateItem(int id, bool /*erase*/) {
    ++Lookup(id).invalidations;
}

void FakeDialog::Invalidate(bool /*erase*/) {
    ++invalidations;
}

void FakeDialog::AppendWindowMenuItem(unsigned commandId, std::string_view text) {
    menuItems.push_back(MenuItem{commandId, std::string(text)});
}

void FakeDialog::EndDialog(int result) {
    // Just stores the result. The script runs on to its end, and a later call replaces the value.
    endResult = result;
}

FakeDialog* FakeDialogFactory::Find(int templateId) const {
    for (auto it = live_.rbegin(); it != live_.rend(); ++it) {
        if ((*it)->TemplateId() == templateId) {
            return *it;
        }
    }
    return nullptr;
}

std::unique_ptr<DialogWindow> FakeDialogFactory::CreateDialog(int templateId, WindowHandle owner,
                                                              MessageHandler& handler) {
    auto dialog = std::make_unique<FakeDialog>(*this, windows_, templateId, owner, handler);
    // The caller owns the dialog; this pointer is removed by the dialog's destructor.
    live_.push_back(dialog.get());
    ++created_;
    return dialog;
}

int FakeDialogFactory::RunModal(DialogWindow& window) {
    // Valid only for a window that really is a FakeDialog, as those from CreateDialog are.
    auto& dialog = static_cast<FakeDialog&>(window);
    dialog.shown = true;
    // Focus goes to the first visible tab stop in template order before the script runs, so the
    // script finds it set.
    for (int id : dialog.order_) {
        const FakeDialog::Control& control = dialog.controls_.at(id);
        if (control.visible && (control.style & res::kTabStop) != 0) {
            dialog.focus = id;
            break;
        }
    }
    auto script = scripts_.find(dialog.TemplateId());
    if (script != scripts_.end()) {
        script->second(dialog);
    }
    // Read before the window is destroyed, so an EndDialog made while handling WM_DESTROY does not
    // change the result.
    const int result = dialog.endResult.value_or(defaultResult);
    runs_.push_back(ModalRun{dialog.TemplateId(), dialog.Owner(), result});
    dialog.shown = false;
    // As on the screen, the window goes when its modal run ends: WM_DESTROY, then it is gone.
    windows_.DestroyWindow(dialog.handle_);
    return result;
}

}  // namespace korvane::fakes
