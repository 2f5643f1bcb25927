#pragma once

// How every implementation of MainWindowView (the Qt window, the fake) reads the bindings of the
// main window's template: which control holds each field, which is each up-down, mode radio and
// the seek slider, which controls each split mode shows, and which handler each click runs.

#include <array>
#include <optional>

#include "platform/DialogTemplate.h"
#include "platform/MainWindow.h"

namespace korvane::mainwindow {

inline constexpr std::array kSplitModes = {SplitMode::BySample, SplitMode::BySize,
                                           SplitMode::ByTime, SplitMode::ByMarks};

// The id of the first control that matches; kNoId when none does.
template <typename Matches>
int FirstControl(const form::DialogTemplate& layout, Matches matches) {
    for (const form::ControlTemplate& control : layout.controls) {
        if (matches(control)) {
            return control.id;
        }
    }
    return form::kNoId;
}

// The control that holds field, is the up-down, is the mode's radio; kNoId when the template
// binds none.
inline int ControlOf(const form::DialogTemplate& layout, MainField field) {
    return FirstControl(layout, [field](const auto& c) { return c.binding.field == field; });
}

inline int ControlOf(const form::DialogTemplate& layout, MainUpDown upDown) {
    return FirstControl(layout, [upDown](const auto& c) { return c.binding.upDown == upDown; });
}

inline int RadioOf(const form::DialogTemplate& layout, SplitMode mode) {
    return FirstControl(layout, [mode](const auto& c) { return c.binding.radio == mode; });
}

// The seek slider: the template's trackbar.
inline int SeekSliderOf(const form::DialogTemplate& layout) {
    return FirstControl(layout,
                        [](const auto& c) { return c.kind == form::ControlKind::Trackbar; });
}

// Whether control shows in mode; nothing for a control that no mode hides.
inline std::optional<bool> ShownInMode(const form::ControlTemplate& control, SplitMode mode) {
    if (control.binding.modes == form::kEveryMode) {
        return std::nullopt;
    }
    return (control.binding.modes & form::ModeBit(mode)) != 0;
}

// Runs the handler of the button or mode radio id; false when it has none.
inline bool RunCommand(const form::DialogTemplate& layout, MainWindowController& controller,
                       int id) {
    for (const form::ControlTemplate& control : layout.controls) {
        if (control.id == id && control.binding.command != nullptr) {
            (controller.*control.binding.command)();
            return true;
        }
    }
    return false;
}

}  // namespace korvane::mainwindow
