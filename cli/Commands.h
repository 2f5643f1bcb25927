#pragma once

// Runs one parsed command of korvane-split against the engine: each cut is one cut job, whose
// outcome is put into the terminal's words.

#include "cli/Arguments.h"
#include "cli/ConsoleReporter.h"

namespace korvane::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Returns the exit status: kExitDone when the command succeeded, kExitFailed after a refusal or a
// failure that has been reported on the console.
int RunCommand(const CommandLine& command, Console& console);

// --- Each command's runner; the command table names them ----------------------------------------

int RunInfo(const CommandLine& command, Console& console);
int RunRange(const CommandLine& command, Console& console);
int RunParts(const CommandLine& command, Console& console);
int RunEvery(const CommandLine& command, Console& console);
int RunMarks(const CommandLine& command, Console& console);
int RunSilence(const CommandLine& command, Console& console);

}  // namespace korvane::cli
