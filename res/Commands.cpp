/*
 * Builds, at compile time, the constant table that gives each main-window command its label and,
 * where it has them, its menu, its keys and the controller method it runs. Small helpers shorten
 * the common rows: a plain item, a row with a separator above it, and a mode choice. Rows that
 * need anything else are written out in full. Nothing here runs a command or keeps state; callers
 * read the rows through one accessor, and their order is part of what they read.
 */
#include "res/Commands.h"

#include <array>

namespace korvane::res {

namespace {

using C = MainWindowController;
using K = CommandKind;
using M = WindowMenu;
using W = WindowCommand;

// A row has room for two shortcuts. Open WAV gives one, "Ctrl+O", so its second slot stays an
// empty view, and a row without keys leaves both empty; code that walks the keys has to skip
// those.
constexpr CommandRow Item(W command, M menu, std::string_view text, void (C::*run)(),
                          std::array<std::string_view, 2> keys = {}) {
    return CommandRow{command, K::Item, menu, text, keys, run};
}

// The same item after a separator.
constexpr CommandRow After(CommandRow row) {
    // The row came in by value, so the flag is set on a copy; that lets this wrap the result of
    // Item or Mode inside the constexpr table.
    row.separatorBefore = true;
    return row;
}

// Mode choices share the Cut menu and have no keys, so only the command, label and handler vary.
constexpr CommandRow Mode(W command, std::string_view text, void (C::*run)()) {
    return CommandRow{command, K::ModeChoice, M::Cut, text, {}, run};
}

// The array's length is deduced, so adding a row needs no count, but each element must be a
// CommandRow. Item cannot set a toggle handler or a key route, which is why Delete and "Snap new
// marks" are spelled out. The plain handler is null for SnapNewMarks, which has a toggle handler
// instead, and for PressButton, which has neither, so it must be tested before it is called.
constexpr std::array kCommands = {
    Item(W::OpenWav, M::File, "&Open WAV...", &C::OnOpenWav, {"Ctrl+O"}),
    CommandRow{W::OpenRecent, K::RecentFiles, M::File, "Open &Recent"},
    Item(W::CloseFile, M::File, "&Close", &C::OnCloseFile),
    After(Item(W::ImportMarks, M::File, "&Import marks...", &C::OnImportMarks)),
    Item(W::ExportMarks, M::File, "&Export marks...", &C::OnExportMarks),
    Item(W::SaveMarksIntoFile, M::File, "&Save marks into the file", &C::OnSaveMarksIntoFile),
    Item(W::SaveMarksIntoCopy, M::File, "Save marks into a &copy...", &C::OnSaveMarksIntoCopy),
    After(Item(W::Quit, M::File, "&Quit", &C::OnQuit, {"Ctrl+Q"})),

    Item(W::Undo, M::Edit, "&Undo", &C::OnUndoMarks, {"Ctrl+Z"}),
    Item(W::Redo, M::Edit, "&Redo", &C::OnRedoMarks, {"Ctrl+Shift+Z", "Ctrl+Y"}),
    After(Item(W::AddMark, M::Edit, "Add &mark", &C::OnAddMark, {"M"})),
    Item(W::AddRegion, M::Edit, "Add &region", &C::OnAddRegion, {"R"}),
    CommandRow{W::DeleteMarks,
               K::Item,
               M::Edit,
               "&Delete",
               {"Del"},
               &C::OnDeleteMarks,
               nullptr,
               KeyRoute::Unclaimed},
    Item(W::SelectAllMarks, M::Edit, "Select &all marks", &C::OnSelectAllMarks),
    Item(W::ClearMarks, M::Edit, "C&lear marks", &C::OnClearMarks),
    Item(W::FindSilences, M::Edit, "&Find silences...", &C::OnFindSilences),
    After(Item(W::SnapToZeroCrossing, M::Edit, "&Snap to zero crossing", &C::OnSnapToZeroCrossing,
               {"Z"})),
    CommandRow{W::SnapNewMarks,
               K::Toggle,
               M::Edit,
               "Snap &new marks to zero crossings",
               {},
               nullptr,
               &C::OnSnapNewMarks},

    Item(W::ZoomIn, M::View, "Zoom &in", &C::OnZoomIn, {"Ctrl++", "Ctrl+="}),
    Item(W::ZoomOut, M::View, "Zoom &out", &C::OnZoomOut, {"Ctrl+-"}),
    Item(W::ZoomFit, M::View, "&Fit", &C::OnZoomFit, {"Ctrl+F"}),
    Item(W::ZoomToSelection, M::View, "Zoom to &selection", &C::OnZoomToSelection, {"Ctrl+E"}),

    Item(W::PlayPause, M::Play, "&Play/Pause", &C::OnPlayPause, {"Space"}),
    Item(W::Stop, M::Play, "S&top", &C::OnStop),
    After(Item(W::PlaySelection, M::Play, "Play &selection", &C::OnPlaySelection)),
    Item(W::LoopSelection, M::Play, "&Loop selection", &C::OnLoopSelection),
    Item(W::PlayFromMark, M::Play, "Play from &mark", &C::OnPlayFromMark),
    Item(W::PlayAroundMark, M::Play, "Play &around mark", &C::OnPlayAroundMark),

    Item(W::StartCut, M::Cut, "&Start", &C::OnStartCut, {"Ctrl+Return", "Ctrl+Enter"}),
    After(Mode(W::ModeBySample, "By sa&mple", &C::OnModeBySample)),
    Mode(W::ModeBySize, "By si&ze", &C::OnModeBySize),
    Mode(W::ModeByTime, "By &time", &C::OnModeByTime),
    Mode(W::ModeByMarks, "By m&arks", &C::OnModeByMarks),

    Item(W::KeyboardShortcuts, M::Help, "&Keyboard shortcuts", &C::OnKeyboardShortcuts),
    Item(W::Help, M::Help, "&Help", &C::OnOpenHelp, {"F1"}),
    Item(W::Homepage, M::Help, "Home&page", &C::OnHomepage),
    After(Item(W::About, M::Help, "&About Korvane", &C::OnAbout)),

    // Escape and Enter are the controls' own first: a label being edited in the table ends its
    // edit with them.
    CommandRow{W::StopPlayback,
               K::KeyOnly,
               {},
               "Stop playing",
               {"Esc"},
               &C::OnCancel,
               nullptr,
               KeyRoute::Unclaimed},
    CommandRow{W::PressButton,
               K::KeyOnly,
               {},
               "Press the focused button",
               {"Return", "Enter"},
               nullptr,
               nullptr,
               KeyRoute::Unclaimed},
};

}  // namespace

// The span points into a table with static storage: it stays valid for the whole run, and callers
// do not own it.
std::span<const CommandRow> WindowCommands() {
    return kCommands;
}

}  // namespace korvane::res
