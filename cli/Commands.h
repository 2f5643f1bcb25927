#pragma once

// Runs one parsed command of korvane-split against the engine.

#include "cli/Arguments.h"
#include "cli/ConsoleReporter.h"

namespace korvane::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Returns the exit status: kExitDone when the command succeeded, kExitFailed after a refusal or a
// failure that has been reported on the console.
int RunCommand(const CommandLine& command, Console& console);

// The output folder joined with a piece name: a "/" is added unless the folder ends with one (or is
// empty, which means the current folder).
std::string FolderWithSeparator(const std::string& folder);

}  // namespace korvane::cli
