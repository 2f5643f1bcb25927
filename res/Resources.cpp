#include "res/Resources.h"

#include <array>
#include <string>

#include "korvane/Version.h"

namespace korvane::res {

namespace {

constexpr unsigned kEdit = kBorder | kTabStop | kAutoHScroll;
constexpr unsigned kCentredEdit = kEdit | kCentre;
constexpr unsigned kButton = kTabStop;
constexpr unsigned kUpDown = kSetBuddyInt | kArrowKeys | kAlignRight;

using K = ControlKind;

// The main window. Template order is the tab order.
constexpr std::array kMainControls = {
    ControlTemplate{IDC_SPLIT_COUNT, K::Edit, "", 65, 80, 40, 14, kCentredEdit, 0,
                    "Split file number"},
    ControlTemplate{IDC_SPLIT_COUNT_SPIN, K::UpDown, "", 105, 80, 11, 14, kUpDown | kThousands, 0,
                    "Split file number up-down"},
    ControlTemplate{IDC_TITLE, K::Static, "", 70, 8, 200, 11, kNone},
    ControlTemplate{IDC_OPEN_WAV, K::PushButton, "Open WAV", 7, 7, 50, 14, kButton},
    ControlTemplate{IDC_START_HOUR, K::Edit, "", 60, 111, 18, 14, kCentredEdit, 0, "Start hours"},
    ControlTemplate{IDC_START_MINUTE, K::Edit, "", 92, 111, 18, 14, kCentredEdit, 0,
                    "Start minutes"},
    ControlTemplate{IDC_START_SECOND, K::Edit, "", 123, 111, 18, 14, kCentredEdit, 0,
                    "Start seconds"},
    ControlTemplate{IDC_START_SEP1, K::Static, ":", 84, 113, 8, 8, kNone},
    ControlTemplate{IDC_START_SEP2, K::Static, ":", 116, 114, 8, 8, kNone},
    ControlTemplate{IDC_END_HOUR, K::Edit, "", 60, 134, 18, 14, kCentredEdit, 0, "End hours"},
    ControlTemplate{IDC_END_MINUTE, K::Edit, "", 92, 134, 18, 14, kCentredEdit, 0, "End minutes"},
    ControlTemplate{IDC_END_SECOND, K::Edit, "", 124, 134, 18, 14, kCentredEdit, 0, "End seconds"},
    ControlTemplate{IDC_END_SEP1, K::Static, ":", 84, 137, 8, 8, kNone},
    ControlTemplate{IDC_END_SEP2, K::Static, ":", 116, 137, 8, 8, kNone},
    ControlTemplate{IDC_START_BY_SAMPLE, K::PushButton, "Start", 7, 183, 50, 14, kButton},
    ControlTemplate{IDC_OUTPUT_FILE, K::Edit, "", 59, 160, 173, 14, kEdit, 0, "Output File"},
    ControlTemplate{IDC_OUTPUT_FILE_LABEL, K::Static, "Output File", 7, 163, 40, 8, kNone},
    ControlTemplate{IDC_PLAY, K::PushButton, "Play", 13, 89, 42, 14, kButton},
    ControlTemplate{IDC_SEEK, K::Trackbar, "", 7, 65, 229, 14, kTabStop | kNoTicks, 0,
                    "Play position"},
    ControlTemplate{IDC_PAUSE, K::PushButton, "Pause", 101, 89, 42, 14, kButton},
    ControlTemplate{IDC_STOP, K::PushButton, "Stop", 189, 89, 42, 14, kButton},
    ControlTemplate{IDC_POSITION, K::Static, "", 237, 68, 30, 8, kNone},
    ControlTemplate{IDC_START_TIME, K::PushButton, "Start Time", 7, 111, 42, 14, kButton},
    ControlTemplate{IDC_END_TIME, K::PushButton, "End Time", 7, 134, 42, 14, kButton},
    ControlTemplate{IDC_SPLIT_COUNT_LABEL, K::Static, "Split file number", 7, 84, 54, 8, kNone},
    ControlTemplate{IDC_START_BY_SIZE, K::PushButton, "Start", 7, 182, 50, 14, kButton},
    ControlTemplate{IDC_EACH_SIZE_LABEL, K::Static, "each size", 140, 83, 46, 8, kNone},
    ControlTemplate{IDC_EACH_SIZE, K::Static, "", 187, 83, 44, 14, kNone},
    ControlTemplate{IDC_OUTPUT_FOLDER, K::Edit, "", 64, 134, 169, 13, kEdit, 0, "Output directory"},
    ControlTemplate{IDC_BROWSE_FOLDER, K::PushButton, "Browse", 235, 133, 34, 14, kButton},
    ControlTemplate{IDC_SPLIT_SECONDS_LABEL, K::Static, "Split file time", 7, 82, 54, 8, kNone},
    ControlTemplate{IDC_SPLIT_SECONDS, K::Edit, "", 64, 80, 45, 15, kCentredEdit, 0,
                    "Split file time seconds"},
    ControlTemplate{IDC_SPLIT_SECONDS_SPIN, K::UpDown, "", 110, 80, 11, 14, kUpDown, 0,
                    "Split file time seconds up-down"},
    ControlTemplate{IDC_SECONDS_LABEL, K::Static, "Seconds", 120, 82, 35, 8, kNone},
    ControlTemplate{IDC_START_BY_TIME, K::PushButton, "Start", 7, 183, 50, 14, kButton},
    ControlTemplate{IDC_OUTPUT_FOLDER_LABEL, K::Static, "Output directory", 7, 136, 51, 8, kNone},
    ControlTemplate{IDC_MODE_BY_SAMPLE, K::AutoRadioButton, "By sample", 24, 40, 48, 10, kGroup},
    ControlTemplate{IDC_MODE_BY_SIZE, K::AutoRadioButton, "By size", 108, 39, 38, 10, kNone},
    ControlTemplate{IDC_MODE_BY_TIME, K::AutoRadioButton, "By time", 187, 39, 39, 10, kNone},
    ControlTemplate{IDC_STATIC, K::GroupBox, "Split mode", 7, 29, 263, 27, kGroup},
    ControlTemplate{IDC_HOMEPAGE, K::PushButton, "Homepage", 150, 183, 50, 14, kButton},
    ControlTemplate{IDC_HELP, K::PushButton, "Help", 220, 183, 50, 14, kButton},
    ControlTemplate{IDC_BROWSE_OUTPUT_FILE, K::PushButton, "Browse", 236, 160, 34, 14, kButton},
    ControlTemplate{IDC_CLOSE_FILE, K::PushButton, "Close", 252, 110, 18, 14, kButton | kHidden},
};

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

constexpr DialogTemplate kMainDialog{
    IDD_MAIN, "Korvane", 277, 213, "MS Sans Serif", 8, true, true, kMainControls,
};

constexpr DialogTemplate kAboutDialog{
    IDD_ABOUTBOX, "About Korvane", 235, 79, "MS Sans Serif", 8, false, false, kAboutControls,
};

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
    if (!control.accessibleName.empty()) {
        return std::string(control.accessibleName);
    }
    std::string name;
    const std::string_view text = control.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && (control.style & kNoPrefix) == 0) {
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

const DialogTemplate* FindDialogTemplate(int id) {
    switch (id) {
        case IDD_MAIN:
            return &kMainDialog;
        case IDD_ABOUTBOX:
            return &kAboutDialog;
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
            return "&About Korvane";
        default:
            return {};
    }
}

}  // namespace korvane::res
