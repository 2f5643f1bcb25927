#pragma once

// The main window's commands as data: one row per command, from which the menu bar, the keys
// and the list of keys are all made. res/ holds the program's table; the window, the fake and
// the logic read the same rows.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/DialogTemplate.h"

namespace korvane {

class MainWindowController;

// Every command of the main window's menus and keys.
enum class WindowCommand {
    OpenWav,
    OpenRecent,
    CloseFile,
    ImportMarks,
    ExportMarks,
    SaveMarksIntoFile,
    SaveMarksIntoCopy,
    Quit,
    Undo,
    Redo,
    AddMark,
    AddRegion,
    DeleteMarks,
    SelectAllMarks,
    ClearMarks,
    FindSilences,
    SnapToZeroCrossing,
    SnapNewMarks,
    ZoomIn,
    ZoomOut,
    ZoomFit,
    ZoomToSelection,
    PlayPause,
    Stop,
    PlaySelection,
    LoopSelection,
    PlayFromMark,
    PlayAroundMark,
    StartCut,
    ModeBySample,
    ModeBySize,
    ModeByTime,
    ModeByMarks,
    KeyboardShortcuts,
    Help,
    Homepage,
    About,
    StopPlayback,  // Escape
    PressButton,   // Enter: presses the focused button
};

// The menus of the menu bar, left to right.
enum class WindowMenu { File, Edit, View, Play, Cut, Help };

enum class CommandKind {
    Item,         // a menu item that runs its handler
    Toggle,       // a checkable item: its handler is told whether it is on now
    ModeChoice,   // one of the exclusive items that choose the split mode
    RecentFiles,  // the submenu of the files opened last
    KeyOnly,      // a key without a menu item
};

// How a key reaches its command.
enum class KeyRoute {
    Window,     // anywhere in the window but where text is being edited (it takes the letters)
    Unclaimed,  // only when the control with the focus has no use of its own for the key
};

struct CommandRow {
    WindowCommand command;
    CommandKind kind;
    std::optional<WindowMenu> menu;  // none for a key only
    std::string_view text;           // "&" before the mnemonic letter
    // The keys, first the one the menu shows, spelled as "Ctrl+Shift+Z", "Space", "Del".
    std::array<std::string_view, 2> keys = {};
    void (MainWindowController::*run)() = nullptr;
    void (MainWindowController::*toggle)(bool on) = nullptr;
    KeyRoute route = KeyRoute::Window;
    bool separatorBefore = false;
};

// The menu's title of menu, with its mnemonic mark ("&File").
inline std::string_view MenuTitle(WindowMenu menu) {
    switch (menu) {
        case WindowMenu::File:
            return "&File";
        case WindowMenu::Edit:
            return "&Edit";
        case WindowMenu::View:
            return "&View";
        case WindowMenu::Play:
            return "&Play";
        case WindowMenu::Cut:
            return "&Cut";
        case WindowMenu::Help:
            return "&Help";
    }
    return {};
}

// The text of a row without its mnemonic marks: what assistive technology announces.
inline std::string CommandName(const CommandRow& row) {
    return form::WithoutMnemonics(row.text);
}

// The row of command in rows; nullptr when there is none.
inline const CommandRow* FindCommand(std::span<const CommandRow> rows, WindowCommand command) {
    for (const CommandRow& row : rows) {
        if (row.command == command) {
            return &row;
        }
    }
    return nullptr;
}

// The keys of a row as the list shows them: "Ctrl+Shift+Z, Ctrl+Y"; empty for a row without.
inline std::string KeysOf(const CommandRow& row) {
    std::string keys;
    for (std::string_view key : row.keys) {
        if (!key.empty()) {
            keys += (keys.empty() ? "" : ", ") + std::string(key);
        }
    }
    return keys;
}

// Every key of rows, one line each in the rows' order: the keys and what they do
// ("Ctrl+O: Open WAV...").
inline std::string KeyList(std::span<const CommandRow> rows) {
    std::string list;
    for (const CommandRow& row : rows) {
        if (const std::string keys = KeysOf(row); !keys.empty()) {
            list += keys + ": " + CommandName(row) + "\n";
        }
    }
    return list;
}

}  // namespace korvane
