#include "cli/Arguments.h"

#include <charconv>
#include <vector>

#include "engine/Engine.h"
#include "korvane/Version.h"

namespace korvane::cli {

namespace {

constexpr std::string_view kUsage =
    "Usage:\n"
    "  korvane-split info  SOURCE\n"
    "  korvane-split range SOURCE START END OUTPUT [--overwrite]\n"
    "  korvane-split parts SOURCE N OUTDIR\n"
    "  korvane-split every SOURCE SECONDS OUTDIR\n"
    "\n"
    "  info   print the layout and the length of SOURCE\n"
    "  range  cut the part from START to END into OUTPUT\n"
    "  parts  cut SOURCE into N pieces of equal share, written into OUTDIR\n"
    "  every  cut SOURCE into pieces of SECONDS seconds, written into OUTDIR\n"
    "\n"
    "START and END are H:M:S or plain seconds. Pieces are named after SOURCE: Song_0.wav, ...\n"
    "When OUTPUT exists, the replacement is asked for on the terminal; --overwrite replaces it\n"
    "without asking.\n"
    "\n"
    "Options:\n"
    "  --overwrite  replace an existing OUTPUT of 'range' without asking\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n";

template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text) {
    Integer value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || error != std::errc{} || end != last) {
        return std::nullopt;
    }
    return value;
}

bool LooksLikeOption(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') {
        return false;
    }
    const bool negativeNumber = arg[1] >= '0' && arg[1] <= '9';
    return !negativeNumber;
}

struct SplitArguments {
    std::vector<std::string_view> positional;
    bool help = false;
    bool version = false;
    bool overwrite = false;
    std::optional<std::string> unknownOption;
};

SplitArguments SeparateOptions(std::span<const std::string_view> args) {
    SplitArguments split;
    bool optionsEnded = false;
    for (std::string_view arg : args) {
        if (optionsEnded || !LooksLikeOption(arg)) {
            split.positional.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            split.help = true;
        } else if (arg == "--version") {
            split.version = true;
        } else if (arg == "--overwrite") {
            split.overwrite = true;
        } else if (!split.unknownOption) {
            split.unknownOption = std::string(arg);
        }
    }
    return split;
}

std::optional<CommandKind> CommandNamed(std::string_view name) {
    if (name == "info")
        return CommandKind::Info;
    if (name == "range")
        return CommandKind::Range;
    if (name == "parts")
        return CommandKind::Parts;
    if (name == "every")
        return CommandKind::Every;
    return std::nullopt;
}

std::string_view Synopsis(CommandKind kind) {
    switch (kind) {
        case CommandKind::Info:
            return "info SOURCE";
        case CommandKind::Range:
            return "range SOURCE START END OUTPUT";
        case CommandKind::Parts:
            return "parts SOURCE N OUTDIR";
        case CommandKind::Every:
            return "every SOURCE SECONDS OUTDIR";
    }
    return {};
}

std::size_t OperandCount(CommandKind kind) {
    switch (kind) {
        case CommandKind::Info:
            return 1;
        case CommandKind::Range:
            return 4;
        case CommandKind::Parts:
        case CommandKind::Every:
            return 3;
    }
    return 0;
}

UsageError NotA(std::string_view what, std::string_view operand, std::string_view text) {
    return UsageError{std::string(operand) + " must be " + std::string(what) + ", not '" +
                      std::string(text) + "'"};
}

ParseResult FillRange(CommandLine command, std::span<const std::string_view> operands) {
    const auto start = ParseTime(operands[1]);
    if (!start) {
        return NotA("seconds or H:M:S", "START", operands[1]);
    }
    const auto end = ParseTime(operands[2]);
    if (!end) {
        return NotA("seconds or H:M:S", "END", operands[2]);
    }
    command.startSeconds = *start;
    command.endSeconds = *end;
    command.outputPath = std::string(operands[3]);
    return command;
}

ParseResult FillParts(CommandLine command, std::span<const std::string_view> operands) {
    // A count below 1 would make the split do nothing at all, silently: refuse it here.
    const auto count = ParseInteger<std::int32_t>(operands[1]);
    if (!count || *count < 1) {
        return NotA("a whole number of 1 or more", "N", operands[1]);
    }
    command.count = *count;
    command.outputFolder = std::string(operands[2]);
    return command;
}

ParseResult FillEvery(CommandLine command, std::span<const std::string_view> operands) {
    // Zero and negative lengths are numbers: the split itself refuses them.
    const auto seconds = ParseInteger<std::int32_t>(operands[1]);
    if (!seconds) {
        return NotA("a whole number", "SECONDS", operands[1]);
    }
    command.pieceSeconds = *seconds;
    command.outputFolder = std::string(operands[2]);
    return command;
}

}  // namespace

std::optional<std::int64_t> ParseTime(std::string_view text) {
    if (text.find(':') == std::string_view::npos) {
        return ParseInteger<std::int64_t>(text);
    }
    std::vector<std::string_view> fields;
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
         colon = text.find(':')) {
        fields.push_back(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    fields.push_back(text);
    if (fields.size() != 3) {
        return std::nullopt;
    }
    const auto hours = ParseInteger<std::int32_t>(fields[0]);
    const auto minutes = ParseInteger<std::int32_t>(fields[1]);
    const auto seconds = ParseInteger<std::int32_t>(fields[2]);
    if (!hours || !minutes || !seconds) {
        return std::nullopt;
    }
    return HmsToSeconds(*hours, *minutes, *seconds);
}

std::string VersionText() {
    return std::string("korvane-split ") + kVersion + "\n";
}

ParseResult ParseCommandLine(std::span<const std::string_view> args) {
    const SplitArguments split = SeparateOptions(args);
    if (split.help) {
        return HelpRequest{};
    }
    if (split.version) {
        return VersionRequest{};
    }
    if (split.unknownOption) {
        return UsageError{"unknown option '" + *split.unknownOption + "'"};
    }
    if (split.positional.empty()) {
        return UsageError{"a command is missing"};
    }
    const auto kind = CommandNamed(split.positional.front());
    if (!kind) {
        return UsageError{"unknown command '" + std::string(split.positional.front()) + "'"};
    }
    const std::span<const std::string_view> operands = std::span(split.positional).subspan(1);
    if (operands.size() != OperandCount(*kind)) {
        return UsageError{"usage: korvane-split " + std::string(Synopsis(*kind))};
    }
    if (split.overwrite && *kind != CommandKind::Range) {
        return UsageError{"--overwrite applies only to 'range'"};
    }

    CommandLine command;
    command.kind = *kind;
    command.sourcePath = std::string(operands[0]);
    command.overwrite = split.overwrite;
    switch (*kind) {
        case CommandKind::Info:
            return command;
        case CommandKind::Range:
            return FillRange(std::move(command), operands);
        case CommandKind::Parts:
            return FillParts(std::move(command), operands);
        case CommandKind::Every:
            return FillEvery(std::move(command), operands);
    }
    return command;
}

std::string_view UsageText() {
    return kUsage;
}

}  // namespace korvane::cli
