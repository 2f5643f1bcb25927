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
    "  korvane-split range SOURCE START END OUTPUT [--overwrite] [--reflink]\n"
    "  korvane-split parts SOURCE N OUTDIR [--reflink]\n"
    "  korvane-split every SOURCE SECONDS OUTDIR [--reflink]\n"
    "\n"
    "Cuts a WAV file by copying its bytes: nothing is decoded or re-encoded, so every piece holds\n"
    "exactly the source's sample bytes behind a copy of the source's header.\n"
    "\n"
    "  info   print the layout and the length of SOURCE\n"
    "  range  cut the part from START to END into OUTPUT\n"
    "  parts  cut SOURCE into N pieces of equal share, written into OUTDIR\n"
    "  every  cut SOURCE into pieces of SECONDS seconds, written into OUTDIR; the last piece\n"
    "         takes what is left\n"
    "\n"
    "Times are whole seconds, given as H:M:S (fields above 59 add up; only H may be negative) or\n"
    "as plain seconds. A time is laid over the sample data in proportion to the length in whole\n"
    "seconds, and every cut falls on a sample frame boundary.\n"
    "\n"
    "Pieces of 'parts' and 'every' are named after SOURCE (Song.wav gives Song_0.wav, Song_1.wav,\n"
    "...) and replace existing files of those names without asking; OUTDIR is created when it is\n"
    "missing. An existing OUTPUT of 'range' is replaced only after a question on the terminal, or\n"
    "with --overwrite. Only regular files are ever replaced; a link is followed to its target.\n"
    "\n"
    "Each piece is written under a hidden temporary name and takes its own name only when it is\n"
    "complete: whatever stops or fails a cut, a file that had that name is untouched.\n"
    "\n"
    "Ctrl-C, SIGTERM, SIGHUP and every other signal that would end the program stop a cut at its\n"
    "next check (before every piece and after every MiB); the finished pieces stay.\n"
    "\n"
    "RF64 and BW64 sources (WAV files past 4 GiB) are cut as well: a piece that fits the 32-bit\n"
    "sizes of a WAV file is written as one, a larger piece stays RF64.\n"
    "\n"
    "Options:\n"
    "  --overwrite  replace an existing OUTPUT of 'range' without asking\n"
    "  --reflink    on file systems that share disk blocks between files (XFS, btrfs, bcachefs),\n"
    "               let each piece's samples share the source's blocks: the cut takes moments and\n"
    "               almost no disk space. Each piece then gets a JUNK chunk before its data chunk\n"
    "               to line its samples up with the blocks; elsewhere the samples are copied.\n"
    "  -h, --help   print this text\n"
    "  --version    print the version\n"
    "\n"
    "Exit status:\n"
    "  0  the command is done\n"
    "  1  a refusal or a failure (the reason is on standard error)\n"
    "  2  a usage error\n"
    "  a cut stopped by a signal ends by that signal\n";

// Why a number could not be read.
enum class NumberError { kNone, kNotANumber, kOutOfRange };

template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text, NumberError& why) {
    Integer value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (text.empty() || end != last ||
        (error != std::errc{} && error != std::errc::result_out_of_range)) {
        why = NumberError::kNotANumber;
        return std::nullopt;
    }
    if (error == std::errc::result_out_of_range) {
        why = NumberError::kOutOfRange;
        return std::nullopt;
    }
    why = NumberError::kNone;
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
    bool reflink = false;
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
        } else if (arg == "--reflink") {
            split.reflink = true;
        } else if (!split.unknownOption) {
            split.unknownOption = std::string(arg);
        }
    }
    return split;
}

std::optional<CommandKind> CommandNamed(std::string_view name) {
    if (name == "info") {
        return CommandKind::Info;
    }
    if (name == "range") {
        return CommandKind::Range;
    }
    if (name == "parts") {
        return CommandKind::Parts;
    }
    if (name == "every") {
        return CommandKind::Every;
    }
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

UsageError NotA(std::string_view what, std::string_view operand, std::string_view text,
                NumberError why = NumberError::kNotANumber) {
    if (why == NumberError::kOutOfRange) {
        return UsageError{std::string(operand) + " is out of range: '" + std::string(text) + "'"};
    }
    return UsageError{std::string(operand) + " must be " + std::string(what) + ", not '" +
                      std::string(text) + "'"};
}

std::optional<std::int64_t> ReadTime(std::string_view text, NumberError& why) {
    why = NumberError::kNotANumber;
    if (text.find(':') == std::string_view::npos) {
        return ParseInteger<std::int64_t>(text, why);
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
    std::optional<std::int32_t> parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        parts[i] = ParseInteger<std::int32_t>(fields[i], why);
        if (!parts[i]) {
            return std::nullopt;
        }
        // Only the hours carry a sign: "0:-1:61" is no time.
        if (i > 0 && *parts[i] < 0) {
            why = NumberError::kNotANumber;
            return std::nullopt;
        }
    }
    return HmsToSeconds(*parts[0], *parts[1], *parts[2]);
}

ParseResult FillRange(CommandLine command, std::span<const std::string_view> operands) {
    NumberError why = NumberError::kNone;
    const auto start = ReadTime(operands[1], why);
    if (!start) {
        return NotA("seconds or H:M:S", "START", operands[1], why);
    }
    const auto end = ReadTime(operands[2], why);
    if (!end) {
        return NotA("seconds or H:M:S", "END", operands[2], why);
    }
    command.startSeconds = *start;
    command.endSeconds = *end;
    command.outputPath = std::string(operands[3]);
    return command;
}

ParseResult FillParts(CommandLine command, std::span<const std::string_view> operands) {
    // A count below 1 would make the split do nothing at all, silently: refuse it here.
    NumberError why = NumberError::kNone;
    const auto count = ParseInteger<std::int32_t>(operands[1], why);
    if (!count || *count < 1) {
        return NotA("a whole number of 1 or more", "N", operands[1], why);
    }
    command.count = *count;
    command.outputFolder = std::string(operands[2]);
    return command;
}

ParseResult FillEvery(CommandLine command, std::span<const std::string_view> operands) {
    // Zero and negative lengths are numbers: the split itself refuses them.
    NumberError why = NumberError::kNone;
    const auto seconds = ParseInteger<std::int32_t>(operands[1], why);
    if (!seconds) {
        return NotA("a whole number", "SECONDS", operands[1], why);
    }
    command.pieceSeconds = *seconds;
    command.outputFolder = std::string(operands[2]);
    return command;
}

}  // namespace

std::optional<std::int64_t> ParseTime(std::string_view text) {
    NumberError ignored = NumberError::kNone;
    return ReadTime(text, ignored);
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
    if (split.reflink && *kind == CommandKind::Info) {
        return UsageError{"--reflink applies only to 'range', 'parts' and 'every'"};
    }

    CommandLine command;
    command.kind = *kind;
    command.sourcePath = std::string(operands[0]);
    command.overwrite = split.overwrite;
    command.reflink = split.reflink;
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
