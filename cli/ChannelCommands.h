#pragma once

// korvane-split channels (a poly file's channels into files of their own) and join (pieces back
// into one file).

#include "cli/Arguments.h"
#include "cli/ConsoleReporter.h"

namespace korvane::cli {

int RunChannels(const CommandLine& command, Console& console);
int RunJoin(const CommandLine& command, Console& console);

}  // namespace korvane::cli
