/*
 * Describes the program's two dialogs, the preview window's menu and one string as constant data,
 * and looks them up. Small helpers build a binding, which says what a main-window control does and
 * in which split modes it shows, and Bind puts it into the control's template. The finished
 * control arrays go into the dialog templates, so an array has to be defined before the dialog
 * that uses it. Nothing is changed at run time: the lookups hand out views of static data, and an
 * unknown id gives a null pointer or an empty view.
 */
#include "res/Resources.h"

#include <array>
#include <string>

#include "korvane/Version.h"

namespace korvane::res {

namespace {

// The base of every edit in the main window, the centred ones included, so a flag added here
// reaches them all. Long fields such as the output folder add kStretchHalfX in their own rows.
constexpr unsigned kEdit = kBorder | kTabStop | kAutoHScroll;
// For the short number fields: the piece count, the seconds, and the hour, minute and second
// boxes. Names and paths use plain kEdit.
constexpr unsigned kCentredEdit = kEdit | kCentre;
// Buttons that need more add it in their own rows, as Close adds kHidden and Help adds kMoveHalfX.
constexpr unsigned kButton = kTabStop;
// Shared by both up-downs; the split count's row adds kThousands and the seconds' row does not. In
// the control table each up-down comes directly after the edit it belongs to.
constexpr unsigned kUpDown = kSetBuddyInt | kArrowKeys | kAlignRight;

using K = ControlKind;
using C = MainWindowController;

// The modes a control shows in; the multi-piece modes share the output folder.
constexpr unsigned kSample = ModeBit(SplitMode::BySample);
constexpr unsigned kSize = ModeBit(SplitMode::BySize);
constexpr unsigned kTime = ModeBit(SplitMode::ByTime);
constexpr unsigned kMarks = ModeBit(SplitMode::ByMarks);
// By sample is left out because it has an output file field instead of a folder. Another mode that
// needs the folder has to be added here, or the folder's label, edit and Browse button will not
// show in it.
constexpr unsigned kPieces = kSize | kTime | kMarks;

// A control's binding to the main window's typed view: the handler its click runs, the field it
// holds, the up-down it is, the mode it chooses; and the modes it shows in.
constexpr ControlBinding Runs(void (C::*handler)(), unsigned modes = kEveryMode) {
    // The values follow the member order of ControlBinding: handler, field, up-down, chosen mode,
    // modes. Each helper fills its own slots and leaves the others empty. Without a modes argument
    // the control shows in every mode, as Open WAV does; the by-size Start button passes kSize and
    // shows only there.
    return {handler, {}, {}, {}, modes};
}
// The default suits the title and the play position, which belong to no single mode. Other fields
// must pass their modes, because the modes reuse the same area: the split count sits at 65, 186
// and the name template at 64, 186, so showing both would draw one over the other.
constexpr ControlBinding Holds(MainField field, unsigned modes = kEveryMode) {
    return {nullptr, field, {}, {}, modes};
}
// The modes have no default here, since an up-down has to come and go with its edit: SplitCount
// passes kSize and SplitSeconds passes kTime, just as their edits do.
constexpr ControlBinding Steps(MainUpDown upDown, unsigned modes) {
    return {nullptr, {}, upDown, {}, modes};
}
// Fills both a handler and a mode. The choices show in every mode, because a choice hidden in some
// mode could not be clicked to leave that mode.
constexpr ControlBinding Selects(SplitMode mode, void (C::*handler)()) {
    return {handler, {}, {}, mode, kEveryMode};
}
// For labels and the colons between the time boxes, which run nothing and hold no field but must
// appear together with the controls beside them. "Output directory" passes kPieces like its edit,
// and the colons pass kSample.
constexpr ControlBinding In(unsigned modes) {
    return {nullptr, {}, {}, {}, modes};
}
// Changes its own copy and returns it, so it can wrap a template inside a constexpr array. Rows
// that do not go through it, namely the "Split mode" frame, the waveform, the seek bar and the
// marks table, keep the template's default binding.
constexpr ControlTemplate Bind(ControlTemplate control, ControlBinding binding) {
    control.binding = binding;
    return control;
}

// The main window. Template order is the tab order: the screen's, top to bottom and left to
// right, the marks column on the right after the controls on the left. A wider window gives half
// its extra width to the left column (its slider, frame and long fields) and half to the marks.
constexpr std::array kMainControls = {
    Bind(ControlTemplate{IDC_OPEN_WAV, K::PushButton, "Open WAV", 7, 7, 50, 14, kButton},
         Runs(&C::OnOpenWav)),
    Bind(ControlTemplate{IDC_TITLE, K::Static, "", 70, 8, 388, 11, kStretchX},
         Holds(MainField::Title)),
    Bind(ControlTemplate{IDC_CLOSE_FILE, K::PushButton, "Close", 440, 7, 18, 14, kButton | kHidden},
         Runs(&C::OnCloseFile)),
    Bind(ControlTemplate{IDC_MODE_BY_SAMPLE, K::AutoRadioButton, "By sample", 16, 40, 48, 10,
                         kGroup},
         Selects(SplitMode::BySample, &C::OnModeBySample)),
    Bind(ControlTemplate{IDC_MODE_BY_SIZE, K::AutoRadioButton, "By size", 76, 39, 38, 10, kNone},
         Selects(SplitMode::BySize, &C::OnModeBySize)),
    Bind(ControlTemplate{IDC_MODE_BY_TIME, K::AutoRadioButton, "By time", 134, 39, 39, 10, kNone},
         Selects(SplitMode::ByTime, &C::OnModeByTime)),
    Bind(ControlTemplate{IDC_MODE_BY_MARKS, K::AutoRadioButton, "By marks", 192, 39, 48, 10, kNone},
         Selects(SplitMode::ByMarks, &C::OnModeByMarks)),
    ControlTemplate{IDC_STATIC, K::GroupBox, "Split mode", 7, 29, 263, 27, kGroup | kStretchHalfX},
    ControlTemplate{IDC_WAVEFORM, K::Waveform, "", 7, 60, 451, 72, kTabStop | kStretchX | kStretchY,
                    0, "Waveform"},
    ControlTemplate{IDC_SEEK, K::Trackbar, "", 7, 140, 229, 14, kTabStop | kNoTicks | kStretchHalfX,
                    0, "Play position"},
    Bind(ControlTemplate{IDC_POSITION, K::Static, "", 237, 143, 30, 8, kNone},
         Holds(MainField::Position)),
    Bind(ControlTemplate{IDC_PLAY, K::PushButton, "Play", 13, 164, 42, 14, kButton},
         Runs(&C::OnPlay)),
    Bind(ControlTemplate{IDC_PAUSE, K::PushButton, "Pause", 101, 164, 42, 14, kButton},
         Runs(&C::OnPause)),
    Bind(ControlTemplate{IDC_STOP, K::PushButton, "Stop", 189, 164, 42, 14, kButton},
         Runs(&C::OnStop)),
    Bind(ControlTemplate{IDC_SPLIT_COUNT_LABEL, K::Static, "Split file number", 7, 190, 54, 8,
                         kNone},
         In(kSize)),
    Bind(ControlTemplate{IDC_SPLIT_COUNT, K::Edit, "", 65, 186, 40, 14, kCentredEdit, 0,
                         "Split file number"},
         Holds(MainField::SplitCount, kSize)),
    Bind(ControlTemplate{IDC_SPLIT_COUNT_SPIN, K::UpDown, "", 105, 186, 11, 14,
                         kUpDown | kThousands, 0, "Split file number up-down"},
         Steps(MainUpDown::SplitCount, kSize)),
    Bind(ControlTemplate{IDC_EACH_SIZE_LABEL, K::Static, "each size", 140, 189, 46, 8, kNone},
         In(kSize)),
    Bind(ControlTemplate{IDC_EACH_SIZE, K::Static, "", 187, 189, 44, 14, kNone},
         Holds(MainField::EachSize, kSize)),
    Bind(ControlTemplate{IDC_SPLIT_SECONDS_LABEL, K::Static, "Split file time", 7, 188, 54, 8,
                         kNone},
         In(kTime)),
    Bind(ControlTemplate{IDC_SPLIT_SECONDS, K::Edit, "", 64, 186, 45, 15, kCentredEdit, 0,
                         "Split file time seconds"},
         Holds(MainField::SplitSeconds, kTime)),
    Bind(ControlTemplate{IDC_SPLIT_SECONDS_SPIN, K::UpDown, "", 110, 186, 11, 14, kUpDown, 0,
                         "Split file time seconds up-down"},
         Steps(MainUpDown::SplitSeconds, kTime)),
    Bind(ControlTemplate{IDC_SECONDS_LABEL, K::Static, "Seconds", 120, 188, 35, 8, kNone},
         In(kTime)),
    Bind(ControlTemplate{IDC_NAME_TEMPLATE_LABEL, K::Static, "Name template", 7, 190, 54, 8, kNone},
         In(kMarks)),
    Bind(ControlTemplate{IDC_NAME_TEMPLATE, K::Edit, "", 64, 186, 169, 14, kEdit | kStretchHalfX, 0,
                         "Name template"},
         Holds(MainField::NameTemplate, kMarks)),
    Bind(ControlTemplate{IDC_START_TIME, K::PushButton, "Start Time", 7, 186, 42, 14, kButton},
         Runs(&C::OnStartTime, kSample)),
    Bind(ControlTemplate{IDC_START_HOUR, K::Edit, "", 60, 186, 18, 14, kCentredEdit, 0,
                         "Start hours"},
         Holds(MainField::StartHour, kSample)),
    Bind(ControlTemplate{IDC_START_SEP1, K::Static, ":", 84, 188, 8, 8, kNone}, In(kSample)),
    Bind(ControlTemplate{IDC_START_MINUTE, K::Edit, "", 92, 186, 18, 14, kCentredEdit, 0,
                         "Start minutes"},
         Holds(MainField::StartMinute, kSample)),
    Bind(ControlTemplate{IDC_START_SEP2, K::Static, ":", 116, 189, 8, 8, kNone}, In(kSample)),
    Bind(ControlTemplate{IDC_START_SECOND, K::Edit, "", 123, 186, 18, 14, kCentredEdit, 0,
                         "Start seconds"},
         Holds(MainField::StartSecond, kSample)),
    Bind(ControlTemplate{IDC_OUTPUT_FOLDER_LABEL, K::Static, "Output directory", 7, 211, 51, 8,
                         kNone},
         In(kPieces)),
    Bind(ControlTemplate{IDC_OUTPUT_FOLDER, K::Edit, "", 64, 209, 169, 13, kEdit | kStretchHalfX, 0,
                         "Output directory"},
         Holds(MainField::OutputFolder, kPieces)),
    Bind(ControlTemplate{IDC_BROWSE_FOLDER, K::PushButton, "Browse", 235, 208, 34, 14, kButton},
         Runs(&C::OnBrowseFolder, kPieces)),
    Bind(ControlTemplate{IDC_END_TIME, K::PushButton, "End Time", 7, 209, 42, 14, kButton},
         Runs(&C::OnEndTime, kSample)),
    Bind(ControlTemplate{IDC_END_HOUR, K::Edit, "", 60, 209, 18, 14, kCentredEdit, 0, "End hours"},
         Holds(MainField::EndHour, kSample)),
    Bind(ControlTemplate{IDC_END_SEP1, K::Static, ":", 84, 212, 8, 8, kNone}, In(kSample)),
    Bind(ControlTemplate{IDC_END_MINUTE, K::Edit, "", 92, 209, 18, 14, kCentredEdit, 0,
                         "End minutes"},
         Holds(MainField::EndMinute, kSample)),
    Bind(ControlTemplate{IDC_END_SEP2, K::Static, ":", 116, 212, 8, 8, kNone}, In(kSample)),
    Bind(ControlTemplate{IDC_END_SECOND, K::Edit, "", 124, 209, 18, 14, kCentredEdit, 0,
                         "End seconds"},
         Holds(MainField::EndSecond, kSample)),
    Bind(ControlTemplate{IDC_OUTPUT_FILE_LABEL, K::Static, "Output File", 7, 238, 40, 8, kNone},
         In(kSample)),
    Bind(ControlTemplate{IDC_OUTPUT_FILE, K::Edit, "", 59, 235, 173, 14, kEdit | kStretchHalfX, 0,
                         "Output File"},
         Holds(MainField::OutputFile, kSample)),
    Bind(
        ControlTemplate{IDC_BROWSE_OUTPUT_FILE, K::PushButton, "Browse", 236, 235, 34, 14, kButton},
        Runs(&C::OnBrowseOutputFile, kSample)),
    Bind(ControlTemplate{IDC_START_BY_SAMPLE, K::PushButton, "Start", 7, 258, 50, 14, kButton},
         Runs(&C::OnSplitBySample, kSample)),
    Bind(ControlTemplate{IDC_START_BY_SIZE, K::PushButton, "Start", 7, 257, 50, 14, kButton},
         Runs(&C::OnSplitBySize, kSize)),
    Bind(ControlTemplate{IDC_START_BY_TIME, K::PushButton, "Start", 7, 258, 50, 14, kButton},
         Runs(&C::OnSplitByTime, kTime)),
    Bind(ControlTemplate{IDC_START_BY_MARKS, K::PushButton, "Start", 7, 258, 50, 14, kButton},
         Runs(&C::OnSplitByMarks, kMarks)),
    Bind(ControlTemplate{IDC_HOMEPAGE, K::PushButton, "Homepage", 150, 258, 50, 14,
                         kButton | kMoveHalfX},
         Runs(&C::OnHomepage)),
    Bind(ControlTemplate{IDC_HELP, K::PushButton, "Help", 220, 258, 50, 14, kButton | kMoveHalfX},
         Runs(&C::OnOpenHelp)),
    ControlTemplate{IDC_MARKS, K::MarksTable, "", 280, 140, 178, 54, kTabStop | kStretchX, 0,
                    "Marks"},
    Bind(ControlTemplate{IDC_CLEAR_MARKS, K::PushButton, "Clear marks", 280, 200, 66, 14, kButton},
         Runs(&C::OnClearMarks)),
    Bind(ControlTemplate{IDC_FIND_SILENCES, K::PushButton, "Find silences...", 280, 219, 66, 14,
                         kButton},
         Runs(&C::OnFindSilences)),
    Bind(ControlTemplate{IDC_ADD_REGION, K::PushButton, "Add region", 280, 238, 66, 14, kButton},
         Runs(&C::OnAddRegion)),
    Bind(ControlTemplate{IDC_ADD_MARK, K::PushButton, "Add mark", 280, 257, 50, 14, kButton},
         Runs(&C::OnAddMark)),
    Bind(ControlTemplate{IDC_IMPORT_MARKS, K::PushButton, "Import marks...", 334, 257, 60, 14,
                         kButton},
         Runs(&C::OnImportMarks)),
    Bind(ControlTemplate{IDC_EXPORT_MARKS, K::PushButton, "Export marks...", 398, 257, 60, 14,
                         kButton},
         Runs(&C::OnExportMarks)),
    Bind(ControlTemplate{IDC_SAVE_MARKS, K::PushButton, "Save marks into the file", 350, 219, 108,
                         14, kButton},
         Runs(&C::OnSaveMarksIntoFile)),
    Bind(ControlTemplate{IDC_SAVE_MARKS_COPY, K::PushButton, "Save marks into a copy...", 350, 238,
                         108, 14, kButton},
         Runs(&C::OnSaveMarksIntoCopy)),
};

// Rows with IDC_STATIC share one id and cannot be told apart by it; only the OK button and the web
// line have their own. The version text is joined by literal concatenation, so KORVANE_VERSION
// must expand to a string literal. The last line ends at 82 + 8 = 90 of the box's height of 97, so
// one more line at the same spacing, from 93 to 101, needs a taller dialog.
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
    // What the program does, and where to read more.
    ControlTemplate{IDC_STATIC, K::Static,
                    "Cuts WAV files by copying bytes: by sample, size, time or marks.", 40, 71, 188,
                    8, kNone},
    ControlTemplate{IDC_STATIC, K::Static,
                    "Help (F1) tells how; Help > Keyboard shortcuts lists the keys.", 40, 82, 188,
                    8, kNoPrefix},
};

// The size has to enclose the control rows: the waveform ends at 7 + 451 = 458 of the width of
// 465, and the lowest buttons end at 258 + 14 = 272 of the height of 280. A control placed further
// out needs a larger size here.
constexpr DialogTemplate kMainDialog{
    IDD_MAIN, "Korvane", 465, 280, "MS Sans Serif", 8, true, true, kMainControls, true,
};

// The last value, which the main dialog sets to true, is left out here and so takes its default.
constexpr DialogTemplate kAboutDialog{
    IDD_ABOUTBOX, "About Korvane", 235, 97, "MS Sans Serif", 8, false, false, kAboutControls,
};

// The order here is the order on screen and does not depend on the ids: "Full screen" comes first
// although its number is higher than that of "Play". UpdateMenuItems makes one item from each
// entry. Entries with command 0 match none of its cases, so they are neither checked nor grayed,
// and OnMenuCommand ignores 0 as well. A new command needs a case in OnMenuCommand to have an
// effect.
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

// Returns the address of a static template, the same one on every call, which the caller must not
// free. A new dialog needs its own case here before it can be found.
const DialogTemplate* FindDialogTemplate(int id) {
    switch (id) {
        case IDD_MAIN:
            return &kMainDialog;
        case IDD_ABOUTBOX:
            return &kAboutDialog;
        // String ids are numbered in the same range but are not dialogs: 101 is IDS_ABOUTBOX, so
        // asking for it here ends in nullptr. Callers have to test the result before using it.
        default:
            return nullptr;
    }
}

// The entries are constant and carry no state; check marks and graying are worked out on the items
// UpdateMenuItems builds for each popup.
std::span<const MenuItemTemplate> PreviewMenu() {
    return kPreviewMenu;
}

// The view refers to a string literal, so it stays valid for the whole run and nothing has to be
// released.
std::string_view LoadString(int id) {
    switch (id) {
        case IDS_ABOUTBOX:
            // The same text as the About row of the command table, ampersand included; the two are
            // separate literals, so a new wording has to be entered in both places.
            return "&About Korvane";
        default:
            // This view has length zero and a null data pointer, so a caller must go by its length
            // and not pass data() on as a C string. A dialog id such as 100 ends here too.
            return {};
    }
}

}  // namespace korvane::res
