// korvane-split: cuts WAV files from the command line, by copying bytes.

#include <unistd.h>

#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/Arguments.h"
#include "cli/Commands.h"

int main(int argc, char** argv) {
    using namespace korvane::cli;
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ParseResult parsed = ParseCommandLine(args);

    if (std::holds_alternative<HelpRequest>(parsed)) {
        std::cout << UsageText();
        return kExitDone;
    }
    if (std::holds_alternative<VersionRequest>(parsed)) {
        std::cout << VersionText();
        return kExitDone;
    }
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        std::cerr << "korvane-split: " << error->message << "\n\n" << UsageText();
        return kExitUsage;
    }
    Console console{std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) == 1,
                    isatty(STDERR_FILENO) == 1};
    return RunCommand(std::get<CommandLine>(parsed), console);
}
