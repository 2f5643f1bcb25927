/*
 * Constant tables describe the two dialogs and the preview menu, and lookup functions hand them
 * out. Each dialog record holds a span over its control array, so the arrays come first and the
 * records after them. What the lookups return points into static data: it stays valid for the
 * whole run, and the caller frees nothing. AccessibleName stands apart from the tables and builds
 * a new string from whichever control it is given.
 */
#include "res/Resources.h"

#include <array>
#include <string>

#include "korvane/Version.h"

namespace korvane::res {

namespace {

constexpr unsigned kEdit = kBorder | kTabStop | kAutoHScroll;
constexpr unsigned kCentredEdit = kEdit | kCentre;
// Tab stop only; Close adds kHidden at its own row, so that it is created hidden.
constexpr unsigned kButton = kTabStop;
// Has no kTabStop, unlike the edit beside it. An up-down row must directly follow the row of its
// edit, since the buddy is found by template order.
constexpr unsigned kUpDown = kSetBuddyInt | kArrowKeys | kAlignRight;

using K = ControlKind;

// The main window. Template order is the tab order: the screen's, top to bottom and left to
// right, the marks column on the right after the controls on the left.
constexpr std::array kMainControls = {
    ControlTemplate{IDC_OPEN_WAV, K::PushButton, "Open WAV", 7, 7, 50, 14, kButton},
    ControlTemplate{IDC_TITLE, K::Static, "", 70, 8, 388, 11, kStretchX},
    ControlTemplate{IDC_CLOSE_FILE, K::PushButton, "Close", 440, 7, 18, 14, kButton | kHidden},
    ControlTemplate{IDC_MODE_BY_SAMPLE, K::AutoRadioButton, "By sample", 16, 40, 48, 10, kGroup},
    ControlTemplate{IDC_MODE_BY_SIZE, K::AutoRadioButton, "By size", 76, 39, 38, 10, kNone},
    ControlTemplate{IDC_MODE_BY_TIME, K::AutoRadioButton, "By time", 134, 39, 39, 10, kNone},
    ControlTemplate{IDC_MODE_BY_MARKS, K::AutoRadioButton, "By marks", 192, 39, 48, 10, kNone},
    ControlTemplate{IDC_STATIC, K::GroupBox, "Split mode", 7, 29, 263, 27, kGroup},
    ControlTemplate{IDC_WAVEFORM, K::Waveform, "", 7, 60, 451, 72, kTabStop | kStretchX | kStretchY,
                    0, "Waveform"},
    ControlTemplate{IDC_SEEK, K::Trackbar, "", 7, 140, 229, 14, kTabStop | kNoTicks, 0,
                    "Play position"},
    ControlTemplate{IDC_POSITION, K::Static, "", 237, 143, 30, 8, kNone},
    ControlTemplate{IDC_PLAY, K::PushButton, "Play", 13, 164, 42, 14, kButton},
    ControlTemplate{IDC_PAUSE, K::PushButton, "Pause", 101, 164, 42, 14, kButton},
    ControlTemplate{IDC_STOP, K::PushButton, "Stop", 189, 164, 42, 14, kButton},
    ControlTemplate{IDC_SPLIT_COUNT_LABEL, K::Static, "Split file number", 7, 159, 54, 8, kNone},
    ControlTemplate{IDC_SPLIT_COUNT, K::Edit, "", 65, 155, 40, 14, kCentredEdit, 0,
                    "Split file number"},
    ControlTemplate{IDC_SPLIT_COUNT_SPIN, K::UpDown, "", 105, 155, 11, 14, kUpDown | kThousands, 0,
                    "Split file number up-down"},
    ControlTemplate{IDC_EACH_SIZE_LABEL, K::Static, "each size", 140, 158, 46, 8, kNone},
    ControlTemplate{IDC_EACH_SIZE, K::Static, "", 187, 158, 44, 14, kNone},
    ControlTemplate{IDC_SPLIT_SECONDS_LABEL, K::Static, "Split file time", 7, 157, 54, 8, kNone},
    ControlTemplate{IDC_SPLIT_SECONDS, K::Edit, "", 64, 155, 45, 15, kCentredEdit, 0,
                    "Split file time seconds"},
    ControlTemplate{IDC_SPLIT_SECONDS_SPIN, K::UpDown, "", 110, 155, 11, 14, kUpDown, 0,
                    "Split file time seconds up-down"},
    ControlTemplate{IDC_SECONDS_LABEL, K::Static, "Seconds", 120, 157, 35, 8, kNone},
    ControlTemplate{IDC_NAME_TEMPLATE_LABEL, K::Static, "Name template", 7, 159, 54, 8, kNone},
    ControlTemplate{IDC_NAME_TEMPLATE, K::Edit, "", 64, 155, 169, 14, kEdit, 0, "Name template"},
    ControlTemplate{IDC_START_TIME, K::PushButton, "Start Time", 7, 186, 42, 14, kButton},
    ControlTemplate{IDC_START_HOUR, K::Edit, "", 60, 186, 18, 14, kCentredEdit, 0, "Start hours"},
    ControlTemplate{IDC_START_SEP1, K::Static, ":", 84, 188, 8, 8, kNone},
    ControlTemplate{IDC_START_MINUTE, K::Edit, "", 92, 186, 18, 14, kCentredEdit, 0,
                    "Start minutes"},
    ControlTemplate{IDC_START_SEP2, K::Static, ":", 116, 189, 8, 8, kNone},
    ControlTemplate{IDC_START_SECOND, K::Edit, "", 123, 186, 18, 14, kCentredEdit, 0,
                    "Start seconds"},
    ControlTemplate{IDC_OUTPUT_FOLDER_LABEL, K::Static, "Output directory", 7, 211, 51, 8, kNone},
    ControlTemplate{IDC_OUTPUT_FOLDER, K::Edit, "", 64, 209, 169, 13, kEdit, 0, "Output directory"},
    ControlTemplate{IDC_BROWSE_FOLDER, K::PushButton, "Browse", 235, 208, 34, 14, kButton},
    ControlTemplate{IDC_END_TIME, K::PushButton, "End Time", 7, 209, 42, 14, kButton},
    ControlTemplate{IDC_END_HOUR, K::Edit, "", 60, 209, 18, 14, kCentredEdit, 0, "End hours"},
    ControlTemplate{IDC_END_SEP1, K::Static, ":", 84, 212, 8, 8, kNone},
    ControlTemplate{IDC_END_MINUTE, K::Edit, "", 92, 209, 18, 14, kCentredEdit, 0, "End minutes"},
    ControlTemplate{IDC_END_SEP2, K::Static, ":", 116, 212, 8, 8, kNone},
    ControlTemplate{IDC_END_SECOND, K::Edit, "", 124, 209, 18, 14, kCentredEdit, 0, "End seconds"},
    ControlTemplate{IDC_OUTPUT_FILE_LABEL, K::Static, "Output File", 7, 238, 40, 8, kNone},
    ControlTemplate{IDC_OUTPUT_FILE, K::Edit, "", 59, 235, 173, 14, kEdit, 0, "Output File"},
    ControlTemplate{IDC_BROWSE_OUTPUT_FILE, K::PushButton, "Browse", 236, 235, 34, 14, kButton},
    ControlTemplate{IDC_START_BY_SAMPLE, K::PushButton, "Start", 7, 258, 50, 14, kButton},
    ControlTemplate{IDC_START_BY_SIZE, K::PushButton, "Start", 7, 257, 50, 14, kButton},
    ControlTemplate{IDC_START_BY_TIME, K::PushButton, "Start", 7, 258, 50, 14, kButton},
    ControlTemplate{IDC_START_BY_MARKS, K::PushButton, "Start", 7, 258, 50, 14, kButton},
    ControlTemplate{IDC_HOMEPAGE, K::PushButton, "Homepage", 150, 258, 50, 14, kButton},
    ControlTemplate{IDC_HELP, K::PushButton, "Help", 220, 258, 50, 14, kButton},
    ControlTemplate{IDC_MARKS, K::MarksTable, "", 280, 140, 178, 92, kTabStop | kStretchX, 0,
                    "Marks"},
    ControlTemplate{IDC_FIND_SILENCES, K::PushButton, "Find silences...", 280, 238, 66, 14,
                    kButton},
    ControlTemplate{IDC_ADD_MARK, K::PushButton, "Add mark", 280, 257, 50, 14, kButton},
    ControlTemplate{IDC_IMPORT_MARKS, K::PushButton, "Import marks...", 334, 257, 60, 14, kButton},
    ControlTemplate{IDC_EXPORT_MARKS, K::PushButton, "Export marks...", 398, 257, 60, 14, kButton},
};

// Four of these rows share IDC_STATIC, so only the OK button and the web line can be told apart by
// id. The version line joins two literals at compile time, which needs KORVANE_VERSION to be a
// string literal macro. The icon has no text, so its spoken name is given outright.
constexpr std::array kAboutControls = {
    ControlTemplate{IDC_STATIC, K::Icon, "", 11, 17, 21, 20, kNone, IDR_MAINFRAME, "Korvane"},
    ControlTemplate{IDC_STATIC, K::Static, "Korvane Version " KORVANE_VERSION, 40, 10, 119, 8,
                    kNoPrefix},
    ControlTemplate{IDC_ABOUT_OK, K::DefPushButton, "OK", 178, 7, 50, 14, kTabStop},
    ControlTemplate{IDC_STATIC, K::Static, "Copyright (C) Morrowlake", 40, 24, 132, 8, kNone},
    ControlTemplate{IDC_ABOUT_WEB, K::Static, "Web: https://korvane.morrowlake.org/", 40, 39, 187,
                    11, kNoPrefix},
    ControlTemplate{IDC_STATIC, K::Static, "Support: support@morrowlake.org", 40, 55, 186, 10,
                    kNoPrefix},
};

// The values are matched by position: the first two flags are minimizeBox and appWindow, the last
// is resizable, which gives the kStretchX and kStretchY styles their effect. The width leaves a
// margin of 7 units: the marks table ends at 280 + 178 = 458, and 465 - 458 = 7.
constexpr DialogTemplate kMainDialog{
    IDD_MAIN, "Korvane", 465, 280, "MS Sans Serif", 8, true, true, kMainControls, true,
};

// No minimize box and no taskbar button; resizable is left out and keeps its default, false. The
// OK button ends at 178 + 50 = 228, again 7 units short of the width.
constexpr DialogTemplate kAboutDialog{
    IDD_ABOUTBOX, "About Korvane", 235, 79, "MS Sans Serif", 8, false, false, kAboutControls,
};

// Rows stand in display order, not in id order. The two rows with command 0 are separators,
// setting the size commands, the playback commands and Close apart.
constexpr std::array kPreviewMenu = {
    MenuItemTemplate{ID_PREVIEW_FULL_SCREEN, "Full screen"},
    MenuItemTemplate{ID_PREVIEW_NORMAL_SIZE, "Normal size"},
    MenuItemTemplate{0, ""},
    MenuItemTemplate{ID_PREVIEW_PLAY, "Play"},
    MenuItemTemplate{ID_PREVIEW_PAUSE, "pause"},
    MenuItemTemplate{ID_PREVIEW_STOP, "Stop"},
    MenuItemTemplate{0, ""},
    MenuItemTemplate{ID_PREVIEW_CLOSE, "Close"},
};

}  // namespace

std::string AccessibleName(const ControlTemplate& control) {
    // An explicit name is returned as it stands, so an "&" in it is not treated as a mnemonic
    // mark.
    if (!control.accessibleName.empty()) {
        return std::string(control.accessibleName);
    }
    std::string name;
    const std::string_view text = control.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // With kNoPrefix every character is copied, "&" included. Otherwise a single "&" is
        // dropped, even at the end of the text: "&About" gives "About".
        if (text[i] == '&' && (control.style & kNoPrefix) == 0) {
            // The size test comes first, so a trailing "&" does not read past the end.
            if (i + 1 < text.size() && text[i + 1] == '&') {
                name += '&';
                // Skips the second "&" of the pair, which would otherwise count as a mark itself.
                // "A && B" gives "A & B", and "&&&x" gives "&x": one pair, then a lone mark.
                ++i;
            }
            continue;
        }
        name += text[i];
    }
    // Empty when the control has neither name nor text, as with the title and position rows.
    return name;
}

const DialogTemplate* FindDialogTemplate(int id) {
    switch (id) {
        case IDD_MAIN:
            return &kMainDialog;
        case IDD_ABOUTBOX:
            return &kAboutDialog;
        // Ids of other resources end here as well, IDR_PREVIEW_MENU among them: the menu has its
        // own function.
        default:
            return nullptr;
    }
}

std::span<const MenuItemTemplate> PreviewMenu() {
    return kPreviewMenu;
}

std::string_view LoadString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            // The "&" is part of the result; unlike AccessibleName, this function strips nothing.
            return "&About Korvane";
        default:
            // The data() of this empty view is null, so test for emptiness before passing it on as
            // a C string.
            return {};
    }
}

}  // namespace korvane::res
