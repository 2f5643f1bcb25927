/*
 * Constant tables pair the window logic's enums and handlers with control ids, and small functions
 * search them. A field, an up-down or a mode goes in and a control id comes out; ShownInMode and
 * RunCommand go the other way, from an id to its visibility or its controller method. Nothing
 * keeps state: the mode and the controller come in as arguments, so the calls need no order. An id
 * or field missing from its table gets the fallback answer of that lookup.
 */
#pragma once

// How the main window's template (IDD_MAIN) binds to the typed view of platform/MainWindow.h:
// which control holds each field, which controls each split mode shows, and which handler each
// button runs. Shared by every implementation of MainWindowView (the Qt window and the fake), so
// that they all bind the template alike.

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/MainWindow.h"
#include "res/Resources.h"

namespace korvane::mainwindow {

// The control that holds each field.
inline constexpr std::pair<MainField, int> kFieldControls[] = {
    {MainField::Title, res::IDC_TITLE},
    {MainField::Position, res::IDC_POSITION},
    {MainField::EachSize, res::IDC_EACH_SIZE},
    {MainField::StartHour, res::IDC_START_HOUR},
    {MainField::StartMinute, res::IDC_START_MINUTE},
    {MainField::StartSecond, res::IDC_START_SECOND},
    {MainField::EndHour, res::IDC_END_HOUR},
    {MainField::EndMinute, res::IDC_END_MINUTE},
    {MainField::EndSecond, res::IDC_END_SECOND},
    {MainField::OutputFile, res::IDC_OUTPUT_FILE},
    {MainField::OutputFolder, res::IDC_OUTPUT_FOLDER},
    {MainField::SplitCount, res::IDC_SPLIT_COUNT},
    {MainField::SplitSeconds, res::IDC_SPLIT_SECONDS},
    {MainField::NameTemplate, res::IDC_NAME_TEMPLATE},
};

constexpr int ControlOf(MainField field) {
    for (const auto& [bound, id] : kFieldControls) {
        if (bound == field) {
            return id;
        }
    }
    // Reached only by a field without a row. The caller is then given the title control and
    // nothing reports it, so a new MainField needs its row in kFieldControls.
    return res::IDC_TITLE;
}

constexpr int ControlOf(MainUpDown upDown) {
    // A two-way choice: whatever is not SplitCount gets the seconds spin, so a third up-down needs
    // a branch of its own.
    return upDown == MainUpDown::SplitCount ? res::IDC_SPLIT_COUNT_SPIN
                                            : res::IDC_SPLIT_SECONDS_SPIN;
}

constexpr int RadioOf(SplitMode mode) {
    switch (mode) {
        case SplitMode::BySize:
            return res::IDC_MODE_BY_SIZE;
        case SplitMode::ByTime:
            return res::IDC_MODE_BY_TIME;
        case SplitMode::ByMarks:
            return res::IDC_MODE_BY_MARKS;
        case SplitMode::BySample:
            // Leaves the switch for the return below it, which also answers for a value outside
            // the enum. With no default label, compilers can warn when a new mode has no case.
            break;
    }
    return res::IDC_MODE_BY_SAMPLE;
}

inline constexpr int kSeekSlider = res::IDC_SEEK;

inline constexpr std::array kSplitModes = {SplitMode::BySample, SplitMode::BySize,
                                           SplitMode::ByTime, SplitMode::ByMarks};

// The controls of each split mode.
inline constexpr std::array kBySampleControls = {
    res::IDC_SEEK,
    res::IDC_POSITION,
    res::IDC_PLAY,
    res::IDC_PAUSE,
    res::IDC_STOP,
    res::IDC_START_TIME,
    res::IDC_END_TIME,
    res::IDC_START_HOUR,
    res::IDC_START_SEP1,
    res::IDC_START_MINUTE,
    res::IDC_START_SEP2,
    res::IDC_START_SECOND,
    res::IDC_END_HOUR,
    res::IDC_END_SEP1,
    res::IDC_END_MINUTE,
    res::IDC_END_SEP2,
    res::IDC_END_SECOND,
    res::IDC_OUTPUT_FILE_LABEL,
    res::IDC_OUTPUT_FILE,
    res::IDC_START_BY_SAMPLE,
    res::IDC_BROWSE_OUTPUT_FILE,
};
inline constexpr std::array kBySizeControls = {
    res::IDC_SPLIT_COUNT_LABEL, res::IDC_SPLIT_COUNT, res::IDC_SPLIT_COUNT_SPIN,
    res::IDC_EACH_SIZE_LABEL,   res::IDC_EACH_SIZE,   res::IDC_START_BY_SIZE,
};
// The folder controls must stay out of this list: ShownInMode stops at the first list that holds
// an id, so they would then show in this mode alone.
inline constexpr std::array kByTimeControls = {
    res::IDC_SPLIT_SECONDS_LABEL, res::IDC_SPLIT_SECONDS, res::IDC_SPLIT_SECONDS_SPIN,
    res::IDC_SECONDS_LABEL,       res::IDC_START_BY_TIME,
};
inline constexpr std::array kByMarksControls = {
    res::IDC_NAME_TEMPLATE_LABEL,
    res::IDC_NAME_TEMPLATE,
    res::IDC_START_BY_MARKS,
};
// Shared by the multi-piece modes.
inline constexpr std::array kOutputFolderControls = {
    res::IDC_OUTPUT_FOLDER_LABEL,
    res::IDC_OUTPUT_FOLDER,
    res::IDC_BROWSE_FOLDER,
};

// Whether control id shows in mode; nothing for a control that no mode hides.
inline std::optional<bool> ShownInMode(int id, SplitMode mode) {
    const auto in = [id](const auto& list) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    // The first list that holds id decides, and no id stands in two lists, so the order of these
    // tests does not matter. For IDC_OUTPUT_FOLDER in ByTime the first four lists miss and the
    // folder list answers true; in BySample it answers false.
    if (in(kBySampleControls)) {
        return mode == SplitMode::BySample;
    }
    if (in(kBySizeControls)) {
        return mode == SplitMode::BySize;
    }
    if (in(kByTimeControls)) {
        return mode == SplitMode::ByTime;
    }
    if (in(kByMarksControls)) {
        return mode == SplitMode::ByMarks;
    }
    if (in(kOutputFolderControls)) {
        return mode != SplitMode::BySample;
    }
    // Distinct from false: a caller that mixed them up would hide the waveform, the marks table
    // and the mode radios. The Close button ends here too, so the mode does not decide whether it
    // shows.
    return std::nullopt;
}

// The handler each button and mode radio runs.
inline constexpr std::pair<int, void (MainWindowController::*)()> kCommandHandlers[] = {
    {res::IDC_OPEN_WAV, &MainWindowController::OnOpenWav},
    {res::IDC_CLOSE_FILE, &MainWindowController::OnCloseFile},
    {res::IDC_PLAY, &MainWindowController::OnPlay},
    {res::IDC_PAUSE, &MainWindowController::OnPause},
    {res::IDC_STOP, &MainWindowController::OnStop},
    {res::IDC_START_TIME, &MainWindowController::OnStartTime},
    {res::IDC_END_TIME, &MainWindowController::OnEndTime},
    {res::IDC_START_BY_SAMPLE, &MainWindowController::OnSplitBySample},
    {res::IDC_START_BY_SIZE, &MainWindowController::OnSplitBySize},
    {res::IDC_START_BY_TIME, &MainWindowController::OnSplitByTime},
    {res::IDC_BROWSE_FOLDER, &MainWindowController::OnBrowseFolder},
    {res::IDC_BROWSE_OUTPUT_FILE, &MainWindowController::OnBrowseOutputFile},
    {res::IDC_HOMEPAGE, &MainWindowController::OnHomepage},
    {res::IDC_HELP, &MainWindowController::OnOpenHelp},
    {res::IDC_MODE_BY_SAMPLE, &MainWindowController::OnModeBySample},
    {res::IDC_MODE_BY_SIZE, &MainWindowController::OnModeBySize},
    {res::IDC_MODE_BY_TIME, &MainWindowController::OnModeByTime},
    {res::IDC_MODE_BY_MARKS, &MainWindowController::OnModeByMarks},
    {res::IDC_START_BY_MARKS, &MainWindowController::OnSplitByMarks},
    {res::IDC_ADD_MARK, &MainWindowController::OnAddMark},
    {res::IDC_IMPORT_MARKS, &MainWindowController::OnImportMarks},
    {res::IDC_EXPORT_MARKS, &MainWindowController::OnExportMarks},
    {res::IDC_FIND_SILENCES, &MainWindowController::OnFindSilences},
};

// Runs the handler of a button or mode radio; false when control id has none.
inline bool RunCommand(MainWindowController& controller, int id) {
    // An id without a row, such as that of an edit or IDC_STATIC, falls out of the loop without
    // touching the controller.
    for (const auto& [bound, handler] : kCommandHandlers) {
        if (bound == id) {
            (controller.*handler)();
            // True means that a handler was found and has returned, not that its work succeeded:
            // the handlers return void.
            return true;
        }
    }
    return false;
}

}  // namespace korvane::mainwindow
