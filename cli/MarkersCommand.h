#pragma once

// korvane-split markers: prints a WAV file's own markers, or replaces them (--set, --clear), in
// place or in a copy (--output).

#include "cli/Arguments.h"
#include "cli/ConsoleReporter.h"

namespace korvane::cli {

// The exit status, as RunCommand gives it.
int RunMarkersCommand(const CommandLine& command, Console& console);

}  // namespace korvane::cli
