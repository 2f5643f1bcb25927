#pragma once

// The program's resources as data: dialog templates, the preview window's menu, strings and icon
// ids. The Qt layer builds windows from them; the window logic uses the ids.

#include <span>
#include <string>
#include <string_view>

namespace korvane::res {

// Resource ids.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDD_MAIN = 102;
inline constexpr int IDR_MAINFRAME = 128;  // the application icon
inline constexpr int IDR_PREVIEW_MENU = 130;

// Window-menu command of the About item.
inline constexpr unsigned IDM_ABOUTBOX = 0x10;

// Commands of the preview window's menu.
inline constexpr unsigned ID_PREVIEW_PLAY = 32771;
inline constexpr unsigned ID_PREVIEW_PAUSE = 32772;
inline constexpr unsigned ID_PREVIEW_STOP = 32773;
inline constexpr unsigned ID_PREVIEW_CLOSE = 32774;
inline constexpr unsigned ID_PREVIEW_FULL_SCREEN = 32775;
inline constexpr unsigned ID_PREVIEW_NORMAL_SIZE = 32776;

// Controls of the main dialog.
inline constexpr int IDC_OPEN_WAV = 1000;
inline constexpr int IDC_TITLE = 1001;
inline constexpr int IDC_START_HOUR = 1003;
inline constexpr int IDC_START_MINUTE = 1004;
inline constexpr int IDC_START_SECOND = 1005;
inline constexpr int IDC_END_HOUR = 1006;
inline constexpr int IDC_END_MINUTE = 1007;
inline constexpr int IDC_END_SECOND = 1008;
inline constexpr int IDC_START_BY_SAMPLE = 1009;
inline constexpr int IDC_OUTPUT_FILE = 1010;
inline constexpr int IDC_PLAY = 1011;
inline constexpr int IDC_SEEK = 1012;
inline constexpr int IDC_PAUSE = 1013;
inline constexpr int IDC_STOP = 1014;
inline constexpr int IDC_POSITION = 1015;
inline constexpr int IDC_START_TIME = 1016;
inline constexpr int IDC_END_TIME = 1017;
inline constexpr int IDC_SPLIT_COUNT = 1018;
inline constexpr int IDC_START_BY_SIZE = 1019;
inline constexpr int IDC_EACH_SIZE = 1020;
inline constexpr int IDC_OUTPUT_FOLDER = 1021;
inline constexpr int IDC_SPLIT_COUNT_SPIN = 1025;
inline constexpr int IDC_BROWSE_FOLDER = 1026;
inline constexpr int IDC_SPLIT_SECONDS = 1027;
inline constexpr int IDC_SPLIT_SECONDS_SPIN = 1028;
inline constexpr int IDC_START_BY_TIME = 1029;
inline constexpr int IDC_MODE_BY_SAMPLE = 1030;
inline constexpr int IDC_MODE_BY_SIZE = 1031;
inline constexpr int IDC_MODE_BY_TIME = 1032;
inline constexpr int IDC_BROWSE_OUTPUT_FILE = 1033;
inline constexpr int IDC_OUTPUT_FILE_LABEL = 1037;
inline constexpr int IDC_START_SEP1 = 1038;
inline constexpr int IDC_START_SEP2 = 1039;
inline constexpr int IDC_END_SEP1 = 1040;
inline constexpr int IDC_END_SEP2 = 1041;
inline constexpr int IDC_SPLIT_COUNT_LABEL = 1042;
inline constexpr int IDC_EACH_SIZE_LABEL = 1043;
inline constexpr int IDC_SPLIT_SECONDS_LABEL = 1044;
inline constexpr int IDC_OUTPUT_FOLDER_LABEL = 1045;
inline constexpr int IDC_SECONDS_LABEL = 1046;
inline constexpr int IDC_HOMEPAGE = 1048;
inline constexpr int IDC_HELP = 1049;
inline constexpr int IDC_CLOSE_FILE = 1053;
inline constexpr int IDC_WAVEFORM = 1060;
inline constexpr int IDC_MARKS = 1061;
inline constexpr int IDC_ADD_MARK = 1062;
inline constexpr int IDC_IMPORT_MARKS = 1063;
inline constexpr int IDC_EXPORT_MARKS = 1064;
inline constexpr int IDC_MODE_BY_MARKS = 1065;
inline constexpr int IDC_NAME_TEMPLATE_LABEL = 1066;
inline constexpr int IDC_NAME_TEMPLATE = 1067;
inline constexpr int IDC_START_BY_MARKS = 1068;
inline constexpr int IDC_FIND_SILENCES = 1069;
inline constexpr int IDC_STATIC = -1;  // a control without an id

// Controls of the About box.
inline constexpr int IDC_ABOUT_OK = 1;
inline constexpr int IDC_ABOUT_WEB = 1050;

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
    // In a resizable template: the control takes the extra width (or height) the window gets;
    // a control that lies wholly below (or right of) one that stretches moves with its edge.
    kStretchX = 1u << 12,
    kStretchY = 1u << 13,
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

// The name a screen reader announces for a control: its own accessible name, else its text
// without the "&" that marks a mnemonic ("&&" is one "&"; kept as is with kNoPrefix).
std::string AccessibleName(const ControlTemplate& control);

// nullptr when there is no such template.
const DialogTemplate* FindDialogTemplate(int id);
std::span<const MenuItemTemplate> PreviewMenu();
// Empty when there is no such string.
std::string_view LoadString(int id);

}  // namespace korvane::res
