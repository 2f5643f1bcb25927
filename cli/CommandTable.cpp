/*
 * Keeps the fixed table that ties each command's name to its help texts, its options, its operand
 * limits and the two functions that read and run it. Lookups walk the table from the front and
 * hand out views or pointers into it, never copies. RunCommand finds its entry here by the name
 * kept in the CommandLine and calls the entry's run function. The table is constant and lives as
 * long as the program, so what the lookups return stays valid and needs no freeing.
 */
#include "cli/CommandTable.h"

#include <array>
#include <cstdint>

#include "cli/ChannelCommands.h"
#include "cli/Commands.h"
#include "cli/MarkersCommand.h"

namespace korvane::cli {

namespace {

// The array's size follows from its entries, so adding one needs no count changed. The fields of
// an entry must keep the order in which CommandSpec declares them, as designated initializers
// require. Operand limits are inclusive and count SOURCE: range has 4 for SOURCE, START, END and
// OUTPUT. Neighbouring string literals join with nothing between them, so an options list broken
// over lines needs a space at the break: without the one after "--trim", silence would list the
// single word "--trim--pieces" and TakesOption would find neither option.
constexpr std::array kCommands{
    CommandSpec{
        .name = "info",
        .usage = "  korvane-split info    SOURCE\n",
        .synopsis = "info SOURCE",
        .help = "  info     print the layout and the length of SOURCE\n",
        .options = "",
        .fewestOperands = 1,
        .mostOperands = 1,
        .read = ReadSourceOnly,
        .run = RunInfo,
    },
    CommandSpec{
        .name = "range",
        .usage = "  korvane-split range   SOURCE START END OUTPUT [--overwrite] [--proportional]\n",
        .synopsis = "range SOURCE START END OUTPUT",
        .help = "  range    cut the part from START to END into OUTPUT\n",
        .options =
            "--reflink --snap --dry-run --json --overwrite --proportional --verify --manifest",
        .fewestOperands = 4,
        .mostOperands = 4,
        .read = ReadRange,
        .run = RunRange,
    },
    CommandSpec{
        .name = "parts",
        .usage = "  korvane-split parts   SOURCE N OUTDIR\n",
        .synopsis = "parts SOURCE N OUTDIR",
        .help = "  parts    cut SOURCE into N pieces of equal share, written into OUTDIR\n",
        .options = "--reflink --snap --dry-run --json --names --verify --manifest",
        .fewestOperands = 3,
        .mostOperands = 3,
        .read = ReadParts,
        .run = RunParts,
    },
    CommandSpec{
        .name = "every",
        .usage = "  korvane-split every   SOURCE LENGTH OUTDIR [--proportional]\n",
        .synopsis = "every SOURCE LENGTH OUTDIR",
        .help = "  every    cut SOURCE into pieces of LENGTH each, written into OUTDIR; the last "
                "piece takes\n"
                "           what is left\n",
        .options = "--reflink --snap --dry-run --json --names --proportional --verify --manifest",
        .fewestOperands = 3,
        .mostOperands = 3,
        .read = ReadEvery,
        .run = RunEvery,
    },
    CommandSpec{
        .name = "marks",
        .usage = "  korvane-split marks   SOURCE LIST OUTDIR [--pregap append|prepend|split]\n",
        .synopsis = "marks SOURCE LIST OUTDIR",
        .help = "  marks    cut SOURCE at the positions of the cut list LIST (a cue sheet, a label "
                "file or a\n"
                "           plain list), written into OUTDIR\n",
        .options = "--reflink --snap --dry-run --json --names --pregap --verify --manifest",
        .fewestOperands = 3,
        .mostOperands = 3,
        .read = ReadMarks,
        .run = RunMarks,
    },
    CommandSpec{
        .name = "silence",
        .usage = "  korvane-split silence SOURCE OUTDIR [SILENCE OPTIONS]\n"
                 "  korvane-split silence SOURCE --marks [SILENCE OPTIONS]\n",
        .synopsis = "silence SOURCE OUTDIR (or silence SOURCE --marks)",
        .help = "  silence  cut SOURCE in the gaps of silence between its sounds, written into "
                "OUTDIR; with\n"
                "           --marks, print the cuts as a label file instead, to edit and give to "
                "'marks'\n",
        .options = "--reflink --snap --dry-run --json --names --threshold --min-silence --at "
                   "--min-piece --trim "
                   "--pieces --rms --marks --verify --manifest",
        .fewestOperands = 1,  // with --marks the search only prints: it needs no folder
        .mostOperands = 2,
        .read = ReadSilence,
        .run = RunSilence,
    },
    CommandSpec{
        .name = "markers",
        .usage = "  korvane-split markers SOURCE [--json]\n"
                 "  korvane-split markers SOURCE --set LIST | --clear [--output COPY]\n",
        .synopsis = "markers SOURCE [--json | --set LIST | --clear] [--output COPY]",
        .help = "  markers  print the markers kept inside SOURCE (cue points, regions, labels, "
                "notes, smpl\n"
                "           loops) as a label file, or as JSON with --json; --set LIST replaces "
                "them with\n"
                "           the marks of LIST, --clear removes them\n",
        .options = "--json --set --clear --output",
        .fewestOperands = 1,
        .mostOperands = 1,
        .read = ReadSourceOnly,
        .run = RunMarkersCommand,
    },
    CommandSpec{
        .name = "channels",
        .usage = "  korvane-split channels SOURCE OUTDIR [--channels LIST] [--overwrite]\n",
        .synopsis = "channels SOURCE OUTDIR",
        .help =
            "  channels write each channel of SOURCE (a field recorder's poly file) into a file "
            "of its\n"
            "           own in OUTDIR, or each group of channels that --channels gives\n",
        .options = "--dry-run --names --channels --overwrite --verify --manifest",
        .fewestOperands = 2,
        .mostOperands = 2,
        .read = ReadChannels,
        .run = RunChannels,
    },
    CommandSpec{
        .name = "join",
        .usage = "  korvane-split join    PIECE... OUTPUT [--overwrite]\n",
        .synopsis = "join PIECE... OUTPUT",
        .help = "  join     write the sample bytes of the pieces, in the order given, into one WAV "
                "file\n"
                "           OUTPUT behind the first piece's header\n",
        .options = "--dry-run --overwrite --verify --manifest",
        .fewestOperands = 2,  // a piece and the output
        .mostOperands = SIZE_MAX,
        .read = ReadJoin,
        .run = RunJoin,
    },
};

}  // namespace

// The span looks straight into kCommands, so its order is the order of the entries above.
std::span<const CommandSpec> CommandTable() {
    return kCommands;
}

// The match is exact and case-sensitive, with no abbreviations: "mark" finds neither "marks" nor
// "markers". Callers must test for nullptr, as RunCommand does when it answers an unknown name
// with kExitUsage.
const CommandSpec* CommandNamed(std::string_view name) {
    for (const CommandSpec& command : kCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

// Compares whole words instead of searching the text, because some options begin like others: a
// plain search for "--min" would succeed inside "--min-silence". The option is given with its
// dashes and without any "=value". A command with an empty list, such as info, takes none.
bool TakesOption(const CommandSpec& command, std::string_view option) {
    std::string_view rest = command.options;
    while (!rest.empty()) {
        // On the last word no space is found and the result is npos, which makes the substr below
        // take all that is left.
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == option) {
            return true;
        }
        // The npos case has to be split off: npos + 1 wraps to 0, so substr would return the same
        // last word and the loop would never end. With "--json --set", the first pass leaves
        // "--set" and the second leaves nothing.
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return false;
}

}  // namespace korvane::cli
