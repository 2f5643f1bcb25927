#pragma once

// The command line of korvane-split, parsed into plain values; nothing here touches a file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace korvane::cli {

inline constexpr std::string_view kProgramName = "korvane-split";

enum class CommandKind { Info, Range, Parts, Every };

struct CommandLine {
    CommandKind kind = CommandKind::Info;
    std::string sourcePath;
    std::int64_t startSeconds = 0;  // range
    std::int64_t endSeconds = 0;    // range
    std::string outputPath;         // range
    bool overwrite = false;         // range: replace an existing output without asking
    bool reflink = false;           // cuts: let pieces share the source's disk blocks
    std::int32_t count = 0;         // parts
    std::int32_t pieceSeconds = 0;  // every
    std::string outputFolder;       // parts, every
};

struct HelpRequest {};

struct VersionRequest {};

struct UsageError {
    std::string message;
};

using ParseResult = std::variant<CommandLine, HelpRequest, VersionRequest, UsageError>;

// Parses the arguments that follow the program's name. Options may stand anywhere; "--" ends them,
// and a "-" followed by a digit is a (negative) number, not an option.
ParseResult ParseCommandLine(std::span<const std::string_view> args);

// A time given as H:M:S (each field a signed integer; fields above 59 simply add) or as plain
// seconds. Empty when the text is neither.
std::optional<std::int64_t> ParseTime(std::string_view text);

// The text printed by --help.
std::string_view UsageText();

// "korvane-split <version>", the line printed by --version.
std::string VersionText();

}  // namespace korvane::cli
