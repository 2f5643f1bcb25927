#pragma once

// korvane-split's commands, one entry each: a new command is one more entry here, with the
// functions that read its operands and run it.

#include <cstddef>
#include <span>
#include <string_view>

#include "cli/Arguments.h"
#include "cli/ConsoleReporter.h"

namespace korvane::cli {

struct CommandSpec {
    std::string_view name;
    std::string_view usage;      // its lines of --help's "Usage:", each "  korvane-split ...\n"
    std::string_view synopsis;   // the form a usage error gives: "parts SOURCE N OUTDIR"
    std::string_view help;       // its lines in --help's list of the commands
    std::string_view options;    // the options it takes, space-separated
    std::size_t fewestOperands;  // SOURCE included
    std::size_t mostOperands;
    // The operands (SOURCE first, their count checked) into the command.
    ParseResult (*read)(CommandLine command, std::span<const std::string_view> operands);
    // Runs the command; returns the exit status.
    int (*run)(const CommandLine& command, Console& console);
};

// Every command, in the order --help lists them.
std::span<const CommandSpec> CommandTable();

// The entry of the command called name; nullptr when there is none.
const CommandSpec* CommandNamed(std::string_view name);

// Whether the command takes the option (its name, "--names").
bool TakesOption(const CommandSpec& command, std::string_view option);

}  // namespace korvane::cli
