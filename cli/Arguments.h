#pragma once

// The command line of korvane-split, parsed into plain values; nothing here touches a file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/CutLists.h"
#include "engine/Silence.h"
#include "engine/Snap.h"
#include "engine/Times.h"

namespace korvane::cli {

inline constexpr std::string_view kProgramName = "korvane-split";

// A position or a length as typed. Besides the engine's spellings (SS.fff, M:SS.fff, H:MM:SS.fff,
// Ns, end) the older H:M:S form is read, whose fields may pass 59 and whose hours (or plain
// seconds) may be negative: such a time keeps its sign in spelling.wholeSeconds, for the plan
// builder to refuse with its own words.
struct TimeArgument {
    std::string text;
    TimeSpelling spelling;

    bool Negative() const {
        return spelling.kind == TimeSpelling::Kind::kSeconds && spelling.wholeSeconds < 0;
    }
};

// --snap zero, cd or silence[:WINDOW].
struct SnapArgument {
    SnapRule rule = SnapRule::kZeroCrossing;
    std::optional<TimeSpelling> window;  // silence: how far to look, converted with the rate
};

struct CommandLine {
    std::string name;  // the command's, as its entry of the command table gives it
    std::string sourcePath;
    TimeArgument start;         // range
    TimeArgument end;           // range
    std::string outputPath;     // range
    bool overwrite = false;     // range: replace an existing output without asking
    bool proportional = false;  // range, every: whole seconds laid over the data in proportion
    bool reflink = false;       // cuts: let pieces share the source's disk blocks
    bool dryRun = false;        // cuts: print the plan, write nothing
    std::int32_t count = 0;     // parts
    TimeArgument length;        // every
    std::string listPath;       // marks; markers --set
    PregapMode pregap = PregapMode::kAppend;  // marks
    std::string outputFolder;                 // parts, every, marks, silence
    std::optional<std::string> names;         // parts, every, marks, silence: the name template
    std::optional<SnapArgument> snap;         // cuts: every cut moved by the rule

    // silence
    SilenceOptions silence;
    std::optional<TimeSpelling> minSilence;  // converted with the source's rate
    std::optional<TimeSpelling> minPiece;
    std::optional<TimeSpelling> trim;
    bool printMarks = false;  // --marks: print the cuts as a label file instead of cutting

    // markers
    bool json = false;          // markers, and the cuts' --dry-run: print JSON
    bool clearMarkers = false;  // --clear
    std::string copyPath;       // --output: write a copy with the markers instead

    // channels
    std::optional<std::string> channelList;  // --channels: the files and their channels
    // join: the pieces in order (sourcePath is the first); outputPath is the joined file
    std::vector<std::string> joinPieces;
    // Proof, on every command that writes
    bool verify = false;                      // read every file back against its source
    std::optional<std::string> manifestPath;  // --manifest FILE: MD5s that md5sum -c checks
};

struct HelpRequest {};

struct VersionRequest {};

struct UsageError {
    std::string message;
};

using ParseResult = std::variant<CommandLine, HelpRequest, VersionRequest, UsageError>;

// Parses the arguments that follow the program's name. Options may stand anywhere, an option's
// value either after it or after "="; "--" ends them, and a "-" followed by a digit is a
// (negative) number, not an option.
ParseResult ParseCommandLine(std::span<const std::string_view> args);

// --- Each command's operands (SOURCE first) into the command; the command table names them ---

ParseResult ReadSourceOnly(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadRange(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadParts(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadEvery(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadMarks(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadSilence(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadChannels(CommandLine command, std::span<const std::string_view> operands);
ParseResult ReadJoin(CommandLine command, std::span<const std::string_view> operands);

// A time argument as range and every read it; empty (with why) when the text is no time.
std::optional<TimeArgument> ParseTimeArgument(std::string_view text, std::string* why = nullptr);

// The text printed by --help: each command's usage lines and help from the command table.
std::string_view UsageText();

// "korvane-split <version>", the line printed by --version.
std::string VersionText();

}  // namespace korvane::cli
