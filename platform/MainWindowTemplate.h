/*
 * Maps the view's typed names to numeric control ids and turns ids back into behaviour. One group
 * of functions goes from a field, spin control or split mode to its id; the other takes an id and
 * either says whether a mode shows it or calls the matching controller method. Nothing here keeps
 * state: the lists are compile-time constants, and the controller is borrowed for the length of
 * one call. A control added to the template for one mode has to be entered in a mode list, and a
 * new button in the command switch, or it stays visible in each mode or does nothing.
 */
#pragma once

// How the main window's template binds to the typed view: which control holds each field, which
// controls each split mode shows, and which handler each button runs. Shared by every
// implementation of MainWindowView, so that they all bind the template alike.

#include <algorithm>
#include <array>
#include <optional>

#include "platform/MainWindow.h"
#include "res/Resources.h"

namespace korvane::mainwindow {

// The switch has no default label, so a compiler can warn when a new MainField value is left
// without a control.
constexpr int ControlOf(MainField field) {
    switch (field) {
        case MainField::Title:
            return res::IDC_TITLE;
        case MainField::Position:
            return res::IDC_POSITION;
        case MainField::EachSize:
            return res::IDC_EACH_SIZE;
        case MainField::StartHour:
            return res::IDC_START_HOUR;
        case MainField::StartMinute:
            return res::IDC_START_MINUTE;
        case MainField::StartSecond:
            return res::IDC_START_SECOND;
        case MainField::EndHour:
            return res::IDC_END_HOUR;
        case MainField::EndMinute:
            return res::IDC_END_MINUTE;
        case MainField::EndSecond:
            return res::IDC_END_SECOND;
        case MainField::OutputFile:
            return res::IDC_OUTPUT_FILE;
        case MainField::OutputFolder:
            return res::IDC_OUTPUT_FOLDER;
        case MainField::SplitCount:
            return res::IDC_SPLIT_COUNT;
        case MainField::SplitSeconds:
            return res::IDC_SPLIT_SECONDS;
    }
    // Reached only by a value that matches no case above; it gives the function a result on every
    // path.
    return res::IDC_TITLE;
}

// Two-way choice: a value other than SplitCount gets the seconds spin control, so a third
// MainUpDown value would need its own branch.
constexpr int ControlOf(MainUpDown upDown) {
    return upDown == MainUpDown::SplitCount ? res::IDC_SPLIT_COUNT_SPIN
                                            : res::IDC_SPLIT_SECONDS_SPIN;
}

constexpr int RadioOf(SplitMode mode) {
    switch (mode) {
        case SplitMode::BySize:
            return res::IDC_MODE_BY_SIZE;
        case SplitMode::ByTime:
            return res::IDC_MODE_BY_TIME;
        case SplitMode::BySample:
            // Leaves the switch for the final return, so BySample and a value outside the enum
            // both give the by-sample radio.
            break;
    }
    return res::IDC_MODE_BY_SAMPLE;
}

inline constexpr int kSeekSlider = res::IDC_SEEK;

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
// The output folder controls are left out here and in the by-time list because both modes show
// them; they have their own list.
inline constexpr std::array kBySizeControls = {
    res::IDC_SPLIT_COUNT_LABEL, res::IDC_SPLIT_COUNT, res::IDC_SPLIT_COUNT_SPIN,
    res::IDC_EACH_SIZE_LABEL,   res::IDC_EACH_SIZE,   res::IDC_START_BY_SIZE,
};
inline constexpr std::array kByTimeControls = {
    res::IDC_SPLIT_SECONDS_LABEL, res::IDC_SPLIT_SECONDS, res::IDC_SPLIT_SECONDS_SPIN,
    res::IDC_SECONDS_LABEL,       res::IDC_START_BY_TIME,
};
// Shared by the two multi-piece modes.
inline constexpr std::array kOutputFolderControls = {
    res::IDC_OUTPUT_FOLDER_LABEL,
    res::IDC_OUTPUT_FOLDER,
    res::IDC_BROWSE_FOLDER,
};

// Whether control id shows in mode; nothing for a control that no mode hides.
inline std::optional<bool> ShownInMode(int id, SplitMode mode) {
    // The parameter is generic because the lists differ in length and so in type: 21, 6, 5 and 3
    // entries.
    const auto in = [id](const auto& list) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    // The lists are tried in turn and the first match decides, so an id entered in two lists would
    // follow only the earlier one. Keep each id in one list.
    if (in(kBySampleControls)) {
        return mode == SplitMode::BySample;
    }
    if (in(kBySizeControls)) {
        return mode == SplitMode::BySize;
    }
    if (in(kByTimeControls)) {
        return mode == SplitMode::ByTime;
    }
    // IDC_OUTPUT_FOLDER, for example, gives true for BySize and ByTime and false for BySample.
    if (in(kOutputFolderControls)) {
        return mode != SplitMode::BySample;
    }
    // Differs from false: IDC_TITLE is in no list and ends here, while IDC_PLAY in BySize gives an
    // optional holding false. Test has_value before reading the answer, since the optional itself
    // converts to true in both outcomes that hold a value.
    return std::nullopt;
}

// Runs the handler of a button or mode radio; false when control id has none.
inline bool RunCommand(MainWindowController& controller, int id) {
    // The current mode is not consulted: IDC_START_BY_SIZE runs OnSplitBySize whichever mode is
    // showing. True means only that the id has a handler and that it has returned, not that its
    // work succeeded.
    switch (id) {
        case res::IDC_OPEN_WAV:
            controller.OnOpenWav();
            return true;
        case res::IDC_CLOSE_FILE:
            controller.OnCloseFile();
            return true;
        case res::IDC_PLAY:
            controller.OnPlay();
            return true;
        case res::IDC_PAUSE:
            controller.OnPause();
            return true;
        case res::IDC_STOP:
            controller.OnStop();
            return true;
        case res::IDC_START_TIME:
            controller.OnStartTime();
            return true;
        case res::IDC_END_TIME:
            controller.OnEndTime();
            return true;
        case res::IDC_START_BY_SAMPLE:
            controller.OnSplitBySample();
            return true;
        case res::IDC_START_BY_SIZE:
            controller.OnSplitBySize();
            return true;
        case res::IDC_START_BY_TIME:
            controller.OnSplitByTime();
            return true;
        case res::IDC_BROWSE_FOLDER:
            controller.OnBrowseFolder();
            return true;
        case res::IDC_BROWSE_OUTPUT_FILE:
            controller.OnBrowseOutputFile();
            return true;
        case res::IDC_HOMEPAGE:
            controller.OnHomepage();
            return true;
        case res::IDC_HELP:
            controller.OnOpenHelp();
            return true;
        // These three ids are the ones RadioOf returns, so the two must change together.
        case res::IDC_MODE_BY_SAMPLE:
            controller.OnModeBySample();
            return true;
        case res::IDC_MODE_BY_SIZE:
            controller.OnModeBySize();
            return true;
        case res::IDC_MODE_BY_TIME:
            controller.OnModeByTime();
            return true;
        default:
            return false;
    }
}

}  // namespace korvane::mainwindow
