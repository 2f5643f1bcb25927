#pragma once

// The main window's commands: the menu bar's items in menu order, then the keys without an item.
// The menus, the keys and the "Keyboard shortcuts" list are all made from this one table.

#include <span>

#include "platform/MainWindow.h"
#include "platform/WindowCommands.h"

namespace korvane::res {

std::span<const CommandRow> WindowCommands();

}  // namespace korvane::res
