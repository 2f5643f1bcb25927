#pragma once

// Windows described as data: a dialog template's controls (ids, kinds, texts, rectangles in
// dialog units, styles) in tab order, and menus. The implementations build their windows from
// templates they are handed (res/ holds the program's own); each control of the main window also
// names what it stands for in the typed view of MainWindow.h (its binding).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace korvane {

// Declared in platform/MainWindow.h; a binding names them only.
class MainWindowController;
enum class MainField;
enum class SplitMode;
enum class MainUpDown;

namespace form {

// The icon that Icon controls and windows show for the program.
inline constexpr int kApplicationIcon = 128;
// The id of a control that needs none.
inline constexpr int kNoId = -1;

enum class ControlKind {
    PushButton,
    DefPushButton,
    AutoRadioButton,
    GroupBox,
    Edit,
    Static,
    Icon,    // text holds nothing; iconId names the icon
    UpDown,  // attached to the control before it (its buddy)
    Trackbar,
    Waveform,    // the waveform view, made by the window that owns the form
    MarksTable,  // the marks table, likewise
};

// Style flags that matter to the layout and behaviour.
enum Style : unsigned {
    kNone = 0,
    kTabStop = 1u << 0,
    kBorder = 1u << 1,
    kCentre = 1u << 2,  // edit text centred
    kAutoHScroll = 1u << 3,
    kNoPrefix = 1u << 4,     // static: "&" shown as is
    kThousands = 1u << 5,    // up-down: thousands separators in the buddy's text
    kSetBuddyInt = 1u << 6,  // up-down: writes its position into the buddy
    kArrowKeys = 1u << 7,    // up-down: arrow keys step it
    kAlignRight = 1u << 8,   // up-down: placed at the buddy's right edge
    kNoTicks = 1u << 9,      // trackbar
    kHidden = 1u << 10,      // created hidden
    kGroup = 1u << 11,
    // In a resizable template: the control takes the extra width (or height) the window gets,
    // its right (or bottom) edge following the window's; a control that lies wholly below (or
    // right of) one that stretches moves with its edge.
    kStretchX = 1u << 12,
    kStretchY = 1u << 13,
    // In a resizable template: the control takes half the extra width, as a column sharing the
    // room with the one beside it (whatever lies wholly right of it moves with its edge) ...
    kStretchHalfX = 1u << 14,
    // ... and a control at that column's right edge moves with it.
    kMoveHalfX = 1u << 15,
};

// The split modes a control of the main window shows in, one bit per SplitMode.
inline constexpr unsigned kEveryMode = 0;  // no mode hides it
constexpr unsigned ModeBit(SplitMode mode) {
    return 1u << static_cast<unsigned>(mode);
}

// What a control of the main window stands for in its typed view; empty for any other control.
struct ControlBinding {
    // The handler a click runs (a button, a mode radio), null for none.
    void (MainWindowController::*command)() = nullptr;
    std::optional<MainField> field;    // the text it holds
    std::optional<MainUpDown> upDown;  // the up-down it is
    std::optional<SplitMode> radio;    // the mode it is the radio of
    unsigned modes = kEveryMode;       // ModeBit of each mode it shows in
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string_view text;
    int x, y, cx, cy;  // dialog units
    unsigned style;
    int iconId = 0;
    // Name announced by assistive technology; empty: the text without its mnemonic marks.
    std::string_view accessibleName = {};
    ControlBinding binding = {};
};

struct DialogTemplate {
    int id;
    std::string_view caption;
    int cx, cy;  // dialog units
    std::string_view fontName;
    int fontPointSize;
    bool minimizeBox;
    bool appWindow;                             // own taskbar button
    std::span<const ControlTemplate> controls;  // template order = tab order
    // The size above is the smallest; the window can be made larger.
    bool resizable = false;
};

struct MenuItemTemplate {
    unsigned commandId;  // 0 for a separator
    std::string_view text;
};

// A text without the "&" that marks a mnemonic ("&&" is one "&").
inline std::string WithoutMnemonics(std::string_view text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                name += '&';
                ++i;
            }
            continue;
        }
        name += text[i];
    }
    return name;
}

// The name a screen reader announces for a control: its own accessible name, else its text
// without the "&" that marks a mnemonic (kept as is with kNoPrefix).
inline std::string AccessibleName(const ControlTemplate& control) {
    if (!control.accessibleName.empty()) {
        return std::string(control.accessibleName);
    }
    if ((control.style & kNoPrefix) != 0) {
        return std::string(control.text);
    }
    return WithoutMnemonics(control.text);
}

}  // namespace form
}  // namespace korvane
