#pragma once

// The program's main window template (IDD_MAIN) read through its bindings, for tests that name
// its controls by what they stand for.

#include <optional>

#include "platform/MainWindowBinding.h"
#include "res/Resources.h"

namespace korvane::mainwindow {

inline const form::DialogTemplate& MainTemplate() {
    return *res::FindDialogTemplate(res::IDD_MAIN);
}

inline int ControlOf(MainField field) {
    return ControlOf(MainTemplate(), field);
}

inline int ControlOf(MainUpDown upDown) {
    return ControlOf(MainTemplate(), upDown);
}

inline int RadioOf(SplitMode mode) {
    return RadioOf(MainTemplate(), mode);
}

inline const int kSeekSlider = SeekSliderOf(MainTemplate());

// Whether the control id shows in mode; nothing for a control that no mode hides.
inline std::optional<bool> ShownInMode(int id, SplitMode mode) {
    for (const form::ControlTemplate& control : MainTemplate().controls) {
        if (control.id == id) {
            return ShownInMode(control, mode);
        }
    }
    return std::nullopt;
}

}  // namespace korvane::mainwindow
