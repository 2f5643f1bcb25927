/*
 * Turns the words of a command line into a filled-in CommandLine, a help or version request, or a
 * UsageError, and composes the --help text. ParseCommandLine sorts options from operands, looks up
 * the command, checks that it takes the options given, stores their values and last hands the
 * operands to that command's reader, one of the Read functions near the end, which it reaches
 * through the command's table entry. The readers index their operands unchecked and look at flags
 * the options set, so the operand count and the options have to be dealt with before them.
 * Failures come back as return values.
 */
#include "cli/Arguments.h"

#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "cli/CommandTable.h"
#include "engine/PieceSplits.h"
#include "korvane/Version.h"

namespace korvane::cli {

namespace {

// --help around the commands' own lines: what comes after their usage lines, and after their help.
constexpr std::string_view kUsageMiddle =
    "Every cut also takes --reflink, --snap RULE and --dry-run; parts, every, marks, silence and\n"
    "channels take --names. Every command that writes takes --verify, --manifest FILE and "
    "--dry-run.\n"
    "\n"
    "Cuts a WAV file by copying its bytes: nothing is decoded or re-encoded, so every piece holds\n"
    "exactly the source's sample bytes behind a copy of the source's header.\n"
    "\n";

// Kept by hand: nothing derives this text from kOptions or from the limits in ApplyOptions. A new
// option, a changed limit or another time spelling has to be written here too, or --help stops
// matching what is accepted. The blank line at its start parts it from the last command's help.
constexpr std::string_view kUsageRest =
    "\n"
    "Times:\n"
    "  START, END, LENGTH and the times of the options are exact positions in the sample data:\n"
    "    SS or SS.fff        seconds, any number of decimals        90, 90.25\n"
    "    M:SS or M:SS.fff    minutes and seconds                    1:30, 1:30.5\n"
    "    H:MM:SS.fff         hours, minutes and seconds             1:02:03.250\n"
    "    Ns                  N sample frames                        44100s\n"
    "    end                 the end of the sample data\n"
    "  A time in seconds becomes the sample frame round(seconds x sample rate). The older H:M:S "
    "form\n"
    "  with any number in each field (0:0:75 is 75 seconds) is read as well.\n"
    "  --proportional (range and every) keeps the whole-second rule of the window's three cutting\n"
    "  modes: times are whole seconds, laid over the sample data in proportion to its length in "
    "whole\n"
    "  seconds. Plain whole seconds give the same cut both ways when the length is whole seconds.\n"
    "  Every cut falls on a sample frame boundary (a block boundary in a compressed format).\n"
    "\n"
    "Cut lists (marks):\n"
    "  LIST is read by its content, as UTF-8 (with or without a byte order mark) or else as\n"
    "  Windows-1252.\n"
    "  A cue sheet: track n runs from its INDEX 01 to the next track's INDEX 01, the last track to "
    "the\n"
    "    end of the data; audio before the first track's INDEX 01 goes to track 1. mm:ss:ff "
    "counts\n"
    "    75ths of a second. --pregap prepend starts each track at its INDEX 00, --pregap split "
    "writes\n"
    "    each gap (INDEX 00 to INDEX 01) as a piece of its own; append (the default) leaves the "
    "gap at\n"
    "    the end of the track before. Of several FILE lines only the tracks of the FILE that "
    "names\n"
    "    SOURCE's file name are cut (else the first FILE's); the others are named on standard "
    "error.\n"
    "    TITLE, PERFORMER and the album's TITLE (before the first TRACK) fill each piece's tags.\n"
    "  A label file (start TAB end TAB text per line, seconds with a point or a comma): when "
    "every\n"
    "    label is a point, the whole file is cut at each point; otherwise each label is a piece "
    "(a\n"
    "    region exactly, a point up to the next label). A piece's label is the text of the label "
    "that\n"
    "    starts it.\n"
    "  A plain list: one time per line in any spelling above, optionally followed by TAB and a "
    "label;\n"
    "    blank lines and lines starting with # are passed over. The file is cut at each time.\n"
    "  A WAV file (SOURCE itself, say): its markers. When they hold regions, each region is a "
    "piece\n"
    "    (overlapping ones too) and the points are passed over, named on standard error; when "
    "they\n"
    "    hold only points, the whole file is cut at each point.\n"
    "  Positions outside the data, out of order or given twice are refused with the line they are "
    "on.\n"
    "\n"
    "Names (--names TEMPLATE):\n"
    "  {source}     SOURCE's file name without its extension\n"
    "  {i} {n}      the piece's index from 0, its number from 1; a width pads with zeros: {n:02}\n"
    "  {label}      the text of the mark or label that starts the piece ({title} is the same)\n"
    "  {performer} {album}   the piece's tags from a cue sheet\n"
    "  {start} {end}         the piece's start and end time as HH-MM-SS.mmm\n"
    "  {{ and }} stand for single braces. The default is {source}_{i} (Song_0.wav, Song_1.wav, "
    "...).\n"
    "  .wav is added unless the template ends with it. A / or a control character in a filled-in\n"
    "  value becomes -; a name loses its spaces at both ends, and its leading dots unless the\n"
    "  template starts with one. A template that gives two pieces the same name, or an empty name, "
    "is "
    "refused\n"
    "  before anything is written.\n"
    "  --dry-run writes nothing and prints the plan, one line per piece, TAB between the fields:\n"
    "  number, first frame, end frame, start time, end time, output path. With --json it prints "
    "a\n"
    "  JSON list of the pieces instead (number, first_frame, end_frame, start, end, output, "
    "label).\n"
    "  With --snap, each line ends with two more fields: how many frames the piece's first and "
    "end\n"
    "  frame moved (+12, -3, 0); in JSON first_moved and end_moved.\n"
    "\n"
    "Snapping (--snap RULE, every cut):\n"
    "  Each cut moves to a better frame near it; the start and the end of the data stay, and a "
    "cut\n"
    "  never moves onto or past the cuts beside it.\n"
    "  zero             the nearest frame within 10 ms where the sum of the channels changes "
    "sign\n"
    "                   (of the two frames around it, the one nearer to zero), else the frame "
    "of\n"
    "                   least absolute sum there\n"
    "  cd               the nearest start of a 588-frame CD sector (a 44.1 kHz file), as burning "
    "a\n"
    "                   disc from the pieces needs\n"
    "  silence[:WINDOW] the middle of the quietest 10 ms within WINDOW (default 2) on each side\n"
    "  zero and silence read PCM and float samples; a block format (ADPCM, GSM), whose cuts lie "
    "on\n"
    "  its blocks, is refused.\n"
    "\n"
    "Markers (markers):\n"
    "  The markers recorders and editors keep in a WAV file: cue points with their labels (labl),\n"
    "  notes (note) and lengths (ltxt, which make them regions), from a LIST or list chunk, and "
    "the\n"
    "  loops of a smpl chunk (regions). Texts are read as UTF-8, else as Windows-1252. A marker "
    "that\n"
    "  can not be placed (outside the data, a region past its end, a cue point of another chunk, "
    "a\n"
    "  label of a missing point) is passed over with a note on standard error. They are printed "
    "in\n"
    "  time order as a label file (start TAB end TAB label, seconds; a point has start = end) or, "
    "with\n"
    "  --json, as a list of objects with start and end frames, label and note.\n"
    "  --set LIST writes the marks of LIST (a cue sheet, a label file, a plain list or a WAV "
    "file)\n"
    "  into SOURCE in place of its markers: points where LIST cuts the whole file, else a region "
    "for\n"
    "  each piece. --clear removes them. --output COPY writes a new file COPY instead. In place, "
    "no\n"
    "  sample byte is rewritten or moved: the new chunks go after the end of the file and the old "
    "ones\n"
    "  become JUNK, in an order that leaves a valid WAV file with the old or the new markers "
    "whenever\n"
    "  the writing stops. A read-only file or folder is refused.\n"
    "\n"
    "Channels (channels):\n"
    "  Each file holds every frame of SOURCE with only its channels' sample bytes, copied as they\n"
    "  stand: the same sample format, rate and bits, a fmt chunk for its channels (an extensible\n"
    "  one keeps its speakers' bits as its channel mask) and true sizes. PCM, float, A-law and\n"
    "  mu-law of any width, RIFF and RF64; the blocks of a codec (ADPCM) can not be taken apart.\n"
    "  --channels LIST      the files to write: 1,2 gives two mono files, 1+2,3 a stereo file of\n"
    "                       channels 1 and 2 (in the order given) and a mono file of channel 3\n"
    "  --names TEMPLATE     {source} as for pieces, {channel} the track's name from the\n"
    "                       file's iXML TRACK_LIST, else its speaker (FL, FR, FC, LFE, BL, BR,\n"
    "                       SL, SR, ...), else its number; {c} its number (a group's numbers\n"
    "                       joined by +). The default is {source}_{channel}.\n"
    "  Each file keeps the source's bext (its time reference unchanged: the same moment), its\n"
    "  markers and INFO, and an iXML whose TRACK_LIST holds only the file's own tracks.\n"
    "  An existing file is replaced after a question on the terminal, or with --overwrite.\n"
    "  --dry-run prints one line per file: its channels, TAB, its path.\n"
    "\n"
    "Proof (every command that writes):\n"
    "  --verify         read every file back once it is written and compare its sample bytes with\n"
    "                   the source's (a fast hash of both); a file that differs is named and the\n"
    "                   command ends with status 1. The files stay.\n"
    "  --manifest FILE  write FILE with a line 'MD5  NAME' for every file written, which\n"
    "                   md5sum -c checks when run in the files' folder, each after a comment line\n"
    "                   with its frames and the MD5 of its sample bytes alone.\n"
    "  join writes the pieces' samples byte for byte: joining the pieces of any cut, in order,\n"
    "  gives back exactly the source's sample bytes. Its header is the first piece's, its sizes\n"
    "  and frame count made true for the whole (RF64 past 4 GiB where the first piece keeps room\n"
    "  for it); pieces whose formats differ are refused before anything is written.\n"
    "\n"
    "Silence options (silence):\n"
    "  A window of 10 ms is silent when its level stays below the threshold on every channel; a "
    "gap\n"
    "  is a run of silent windows at least the shortest silence long, its edges found to the "
    "sample\n"
    "  frame. PCM and float sources only.\n"
    "  --threshold DB        the level of silence in dBFS (default -48)\n"
    "  --min-silence TIME    the shortest gap (default 1)\n"
    "  --at FRACTION         where in a gap to cut: 0 where the sound ends, 0.5 the middle "
    "(default),\n"
    "                        1 where the next sound starts\n"
    "  --min-piece TIME      a shorter piece joins its neighbour (default 0)\n"
    "  --trim PADDING        trim each piece to its sound plus PADDING of silence on each side; "
    "the\n"
    "                        silence between pieces is left out\n"
    "  --pieces N            cut at the N-1 longest gaps only\n"
    "  --rms                 measure the level as RMS instead of the peak\n"
    "  --marks               print the cuts as a label file on standard output instead of cutting\n"
    "\n"
    "Writing:\n"
    "  Pieces are replaced without asking when they exist; OUTDIR is created when it is missing, "
    "as\n"
    "  mkdir -p would. An existing OUTPUT of 'range' is replaced only after a question on the\n"
    "  terminal, or with --overwrite. Only regular files are ever replaced; a link is followed to "
    "its\n"
    "  target. Each piece is written under a hidden temporary name and takes its own name only "
    "when\n"
    "  it is complete: whatever stops or fails a cut, a file that had that name is untouched.\n"
    "  Each piece keeps the source's bext, iXML, LIST/INFO, cue, adtl and smpl chunks, made true "
    "for\n"
    "  the piece: its bext time reference moved on by its start, its own title, performer, album "
    "and\n"
    "  track number from a cut list, and only the markers inside it (a region clipped to it, one "
    "that\n"
    "  starts before it at its start; the smpl loops that lie inside it). An id3 tag gives its "
    "artist\n"
    "  and album to the INFO chunk and stays out of the pieces.\n"
    "  Ctrl-C, SIGTERM, SIGHUP and every other signal that would end the program stop a cut or a\n"
    "  search at its next check (before every piece and after every MiB); the finished pieces "
    "stay.\n"
    "  RF64 and BW64 sources (WAV files past 4 GiB) are cut as well: a piece that fits the 32-bit\n"
    "  sizes of a WAV file is written as one, a larger piece stays RF64.\n"
    "\n"
    "Options:\n"
    "  --overwrite       replace an existing OUTPUT of 'range' or 'join', or a file of\n"
    "                    'channels', without asking\n"
    "  --channels LIST   channels: the files to write and their channels (see Channels)\n"
    "  --verify          read every file written back against its source (see Proof)\n"
    "  --manifest FILE   write the files' MD5s into FILE for md5sum -c (see Proof)\n"
    "  --proportional    range and every: whole seconds in proportion, as the window cuts\n"
    "  --pregap MODE     marks: where a cue sheet's gaps go: append, prepend or split\n"
    "  --names TEMPLATE  name the pieces after TEMPLATE (see Names)\n"
    "  --snap RULE       move every cut to a zero crossing, a CD sector or the quietest 10 ms "
    "near\n"
    "                    it: zero, cd or silence[:WINDOW] (see Snapping)\n"
    "  --dry-run         print the plan and write nothing\n"
    "  --reflink         on file systems that share disk blocks between files (XFS, btrfs, "
    "bcachefs),\n"
    "                    let each piece's samples share the source's blocks: the cut takes moments "
    "and\n"
    "                    almost no disk space. Each piece then gets a JUNK chunk before its data "
    "chunk\n"
    "                    to line its samples up with the blocks; elsewhere the samples are "
    "copied.\n"
    "  -h, --help        print this text\n"
    "  --version         print the version\n"
    "\n"
    "Examples:\n"
    "  korvane-split range Song.wav 1:30 2:45 Chorus.wav\n"
    "  korvane-split range Song.wav 90.5 end Tail.wav\n"
    "  korvane-split parts Song.wav 4 pieces/\n"
    "  korvane-split every Song.wav 2.5 pieces/ --names \"{source} {n:02}\"\n"
    "  korvane-split marks Album.wav Album.cue tracks/ --names \"{n:02} {title}\"\n"
    "  korvane-split marks Album.wav Album.cue tracks/ --snap cd\n"
    "  korvane-split silence Side.wav tracks/ --min-silence 2 --dry-run\n"
    "  korvane-split silence Side.wav --marks > Side.txt\n"
    "  korvane-split marks Side.wav Side.txt tracks/\n"
    "  korvane-split markers Side.wav --set Side.txt\n"
    "  korvane-split markers Side.wav --json\n"
    "  korvane-split marks Side.wav Side.wav sides/ --dry-run --json\n"
    "  korvane-split channels Take.wav mono/ --verify\n"
    "  korvane-split channels Take.wav stems/ --channels 1+2,3 --names \"{c} {channel}\"\n"
    "  korvane-split parts Album.wav 3 thirds/ --manifest thirds/Album.md5\n"
    "  korvane-split join thirds/Album_?.wav Whole.wav --verify\n"
    "\n"
    "Exit status:\n"
    "  0  the command is done\n"
    "  1  a refusal or a failure (the reason is on standard error)\n"
    "  2  a usage error\n"
    "  a cut stopped by a signal ends by that signal\n";

// Why a number could not be read.
enum class NumberError { kNone, kNotANumber, kOutOfRange };

// Reads the whole of text as one decimal integer. from_chars skips no spaces and takes no plus
// sign, so " 5" and "+5" fail, while a minus is read for signed types. why is set on each way out,
// to kNone on success, so that callers can tell a malformed number from one too large for Integer.
template <typename Integer>
std::optional<Integer> ParseInteger(std::string_view text, NumberError& why) {
    Integer value{};
    const char* first = text.data();
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The malformed case is decided first. from_chars moves end past all the digits even when they
    // overflow, so as a 32-bit number "99999999999" reaches last and counts as out of range, while
    // "99999999999x" stops short of last and is no number at all.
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

// Reads the whole of text as a number with a decimal point, whatever the locale. An exponent is
// read too: "-4.8e1" gives -48. Unlike ParseInteger it does not say why it failed, so a number too
// large for a double looks the same as a malformed one.
std::optional<double> ParseReal(std::string_view text) {
    double value = 0;
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, value);
    // from_chars also reads "inf" and "nan". Refusing them here lets callers test limits with
    // plain comparisons; a NaN would slip through those, since both *at < 0 and *at > 1 are false
    // for it.
    if (text.empty() || end != last || error != std::errc{} || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool LooksLikeOption(std::string_view arg) {
    // A lone "-" is an operand. The size test also has to come first because arg[1] is read below.
    if (arg.size() < 2 || arg[0] != '-') {
        return false;
    }
    // A dash followed by a digit is a negative number and stays an operand, so "-5" can reach the
    // time readers. "-.5" has no digit after its dash and counts as an option.
    const bool negativeNumber = arg[1] >= '0' && arg[1] <= '9';
    return !negativeNumber;
}

// Every option and whether a value follows it; "which" words the commands that take it (each
// command's entry lists its options).
struct OptionSpec {
    // Held with its dashes, because SeparateOptions looks it up as typed and ApplyOptions compares
    // it in full.
    std::string_view name;
    // When set, the value follows after = or as the next argument. When not set, a value given
    // with = is a usage error.
    bool takesValue;
    // Only wording for the "applies only to" message. TakesOption decides whether a command
    // accepts the option, so this text has to be kept in step with the command table.
    std::string_view which;
};

// A new option needs a row here, its own branch in ApplyOptions and a place in the entry of each
// command that takes it. --help, -h, --version and the bare -- have no row, because
// SeparateOptions deals with them before it searches this array.
constexpr std::array kOptions{
    OptionSpec{"--overwrite", false, "'range', 'channels' and 'join'"},
    OptionSpec{"--proportional", false, "'range' and 'every'"},
    OptionSpec{"--reflink", false, "the cuts"},
    OptionSpec{"--dry-run", false, "the cuts, 'channels' and 'join'"},
    OptionSpec{"--names", true, "'parts', 'every', 'marks', 'silence' and 'channels'"},
    OptionSpec{"--pregap", true, "'marks'"},
    OptionSpec{"--snap", true, "the cuts"},
    OptionSpec{"--threshold", true, "'silence'"},
    OptionSpec{"--min-silence", true, "'silence'"},
    OptionSpec{"--at", true, "'silence'"},
    OptionSpec{"--min-piece", true, "'silence'"},
    OptionSpec{"--trim", true, "'silence'"},
    OptionSpec{"--pieces", true, "'silence'"},
    OptionSpec{"--rms", false, "'silence'"},
    OptionSpec{"--marks", false, "'silence'"},
    OptionSpec{"--json", false, "'markers' and --dry-run"},
    OptionSpec{"--set", true, "'markers'"},
    OptionSpec{"--clear", false, "'markers'"},
    OptionSpec{"--output", true, "'markers'"},
    OptionSpec{"--channels", true, "'channels'"},
    OptionSpec{"--verify", false, "the cuts, 'channels' and 'join'"},
    OptionSpec{"--manifest", true, "the cuts, 'channels' and 'join'"},
};

// Matches the full name only; "--over" does not stand for --overwrite. The pointer leads into
// kOptions, which lives as long as the program, so GivenOption can keep it. Null means there is no
// such option.
const OptionSpec* OptionNamed(std::string_view name) {
    for (const OptionSpec& spec : kOptions) {
        if (spec.name == name) {
            return &spec;
        }
    }
    return nullptr;
}

// One option as it was given; a flag leaves value empty. SeparateOptions adds an entry only after
// its spec was found, so the later steps use spec without a null check.
struct GivenOption {
    const OptionSpec* spec = nullptr;
    std::string value;
};

// The arguments sorted, but not yet checked against any command. The positional views point into
// the caller's text and must not outlive it; the option values are copies.
struct SplitArguments {
    // The command's name first, then its operands in the order given.
    std::vector<std::string_view> positional;
    // In the order given and with repeats kept, which is what lets a later option replace an
    // earlier one in ApplyOptions.
    std::vector<GivenOption> options;
    bool help = false;
    bool version = false;
    std::optional<std::string> error;  // the first usage error among the options
};

// One walk over the arguments, so options may stand before, between or after the operands. An
// error does not end the walk: a --help further on is still found, and ParseCommandLine answers it
// before the error.
SplitArguments SeparateOptions(std::span<const std::string_view> args) {
    SplitArguments split;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Once -- has been seen, everything is positional, which is how a file named "-take.wav"
        // can be given. As this test comes before the one for --, a second -- is an operand as
        // well.
        if (optionsEnded || !LooksLikeOption(arg)) {
            split.positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            split.help = true;
            continue;
        }
        if (arg == "--version") {
            split.version = true;
            continue;
        }
        // Only the first = parts the name from the value, so --names=a=b gives the value "a=b".
        // Without an = the position is npos and substr returns the whole argument as the name.
        const auto equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionSpec* spec = OptionNamed(name);
        if (spec == nullptr) {
            // value_or keeps an error that is already there, so the message shown is about the
            // first mistake on the line.
            split.error = split.error.value_or("unknown option '" + std::string(arg) + "'");
            continue;
        }
        GivenOption given{spec, {}};
        if (!spec->takesValue) {
            if (equals != std::string_view::npos) {
                split.error = split.error.value_or(std::string(name) + " takes no value: '" +
                                                   std::string(arg) + "'");
            }
        } else if (equals != std::string_view::npos) {
            // An empty value, as in --manifest=, is not a missing one and passes here; refusing it
            // is up to the option's branch in ApplyOptions.
            given.value = std::string(arg.substr(equals + 1));
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like. That is what lets "--threshold
            // -48" work, and it also means that in "--names --dry-run" the second word becomes the
            // template. Advancing i keeps the value from being read again as an argument.
            given.value = std::string(args[++i]);
        } else {
            split.error = split.error.value_or(std::string(name) + " needs a value");
            continue;
        }
        split.options.push_back(std::move(given));
    }
    return split;
}

// Words the refusal of a number. For kOutOfRange the message leaves out what and says that the
// operand is out of range. Otherwise it reads like "--pieces must be a whole number of 2 or more,
// not '1'"; in that example why is kNone, as the number was read but broke the caller's limit.
UsageError NotA(std::string_view what, std::string_view operand, std::string_view text,
                NumberError why = NumberError::kNotANumber) {
    if (why == NumberError::kOutOfRange) {
        return UsageError{std::string(operand) + " is out of range: '" + std::string(text) + "'"};
    }
    return UsageError{std::string(operand) + " must be " + std::string(what) + ", not '" +
                      std::string(text) + "'"};
}

// The older form: plain signed seconds, or H:M:S with signed hours and any number in the minutes
// and seconds ("0:-1:61" is no time).
std::optional<std::int64_t> ReadOlderTime(std::string_view text, NumberError& why) {
    // Set before anything else, because the return for a wrong number of fields gives no reason of
    // its own.
    why = NumberError::kNotANumber;
    // Without a colon the text is a plain count of seconds with the full 64-bit range; in H:M:S
    // each field has to fit 32 bits.
    if (text.find(':') == std::string_view::npos) {
        return ParseInteger<std::int64_t>(text, why);
    }
    std::vector<std::string_view> fields;
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
         colon = text.find(':')) {
        fields.push_back(text.substr(0, colon));
        // Only the view shrinks, not the text behind it, so the fields taken so far stay valid.
        // "1:2:3" puts "1" and "2" in the list and leaves "3" in text, which is added after the
        // loop.
        text.remove_prefix(colon + 1);
    }
    fields.push_back(text);
    // Two fields are refused as well: M:SS is one of the engine's spellings, and ParseTimeArgument
    // tries those before it comes here.
    if (fields.size() != 3) {
        return std::nullopt;
    }
    std::optional<std::int32_t> parts[3];
    for (std::size_t i = 0; i < 3; ++i) {
        parts[i] = ParseInteger<std::int32_t>(fields[i], why);
        if (!parts[i]) {
            return std::nullopt;
        }
        // Only the hours may carry a minus. why has to be set again, because ParseInteger did read
        // this number and left kNone in it.
        if (i > 0 && *parts[i] < 0) {
            why = NumberError::kNotANumber;
            return std::nullopt;
        }
    }
    return HmsToSeconds(*parts[0], *parts[1], *parts[2]);
}

// A time as an option's value: only the engine's spellings, never negative.
std::optional<TimeSpelling> ReadOptionTime(std::string_view name, std::string_view text,
                                           UsageError& error) {
    const Parsed<TimeSpelling> spelling = ParseTime(text);
    if (!spelling) {
        // error is written only on failure, and the message starts with the option's name, which
        // ParseTime does not know. Callers return error when they get an empty result.
        error = UsageError{std::string(name) + ": " + FailureText(spelling.Error())};
        return std::nullopt;
    }
    return *spelling;
}

// --proportional lays whole seconds over the data: a fraction or a count of frames has no place.
bool WholeSeconds(const TimeArgument& time) {
    const TimeSpelling& spelling = time.spelling;
    // Refused even where the count would make a whole second, such as 44100s at 44.1 kHz, because
    // the sample rate is not known while the arguments are read.
    if (spelling.kind == TimeSpelling::Kind::kFrames) {
        return false;
    }
    // A fraction of zeros alone is still whole: for the digits "00", as for no digits at all, the
    // search finds nothing and gives npos. For "50" it finds the 5, and the time is refused.
    return spelling.fractionDigits.find_first_not_of('0') == std::string::npos;
}

// The return value is the error, so an empty optional means success. Only then is into changed.
std::optional<UsageError> ReadTimeOperand(std::string_view operand, std::string_view text,
                                          TimeArgument& into) {
    std::string why;
    auto time = ParseTimeArgument(text, &why);
    if (!time) {
        // An empty reason is how ParseTimeArgument reports a number too large for its type. The
        // message for it is worded here, where the operand's name is known.
        if (why.empty()) {
            return UsageError{std::string(operand) + " is out of range: '" + std::string(text) +
                              "'"};
        }
        return UsageError{std::string(operand) + ": " + why};
    }
    into = std::move(*time);
    return std::nullopt;
}

// The answer to a wrong number of operands: just the one command's synopsis, not the whole help
// text.
UsageError UsageOf(const CommandSpec& command) {
    return UsageError{"usage: korvane-split " + std::string(command.synopsis)};
}

// --proportional lays whole seconds over the data: each of times must be one.
ParseResult CheckedProportional(CommandLine command,
                                std::initializer_list<TimeArgument CommandLine::*> times) {
    // Meant as the last step of a reader, once its times are filled in; without the flag any time
    // passes. The caller names the fields to check by member pointers: ReadRange passes start and
    // end, ReadEvery only length.
    if (command.proportional) {
        for (TimeArgument CommandLine::*time : times) {
            if (!WholeSeconds(command.*time)) {
                return UsageError{"--proportional takes whole seconds, not '" +
                                  (command.*time).text + "'"};
            }
        }
    }
    return command;
}

// --snap's value: zero, cd, silence or silence:WINDOW.
std::optional<SnapArgument> ReadSnap(std::string_view value, UsageError& error) {
    constexpr std::string_view kSilence = "silence";
    SnapArgument snap;
    // The rule is not set for zero, so this spelling gives whatever rule a new SnapArgument starts
    // with. Changing that default would change what --snap zero does.
    if (value == "zero") {
        return snap;
    }
    if (value == "cd") {
        snap.rule = SnapRule::kCdSector;
        return snap;
    }
    // The colon test keeps "silencer" out, which begins with the same seven letters. The size is
    // compared first, so value[7] is read only when there is such a character.
    if (value.substr(0, kSilence.size()) == kSilence &&
        (value.size() == kSilence.size() || value[kSilence.size()] == ':')) {
        snap.rule = SnapRule::kQuietest;
        // Anything longer has its colon at index 7, so the window's text starts at index 8:
        // "silence:0.5" gives "0.5". A bare "silence" leaves window as SnapArgument made it.
        if (value.size() > kSilence.size()) {
            snap.window =
                ReadOptionTime("--snap silence", value.substr(kSilence.size() + 1), error);
            if (!snap.window) {
                return std::nullopt;
            }
        }
        return snap;
    }
    error =
        UsageError{"--snap must be zero, cd or silence[:WINDOW], not '" + std::string(value) + "'"};
    return std::nullopt;
}

// The options' values into the command; a usage error for the first that can not be read.
std::optional<UsageError> ApplyOptions(const std::vector<GivenOption>& options,
                                       CommandLine& command) {
    // Filled in by ReadSnap and ReadOptionTime when they fail, and returned only then. The other
    // branches build their own message.
    UsageError error;
    // Options are applied in the order given, so the last of a repeated option counts: "--at 0
    // --at 1" leaves 1. A value that can not be read ends the walk at once, even if a later repeat
    // would have replaced it.
    for (const GivenOption& given : options) {
        const std::string_view name = given.spec->name;
        const std::string& value = given.value;
        if (name == "--overwrite") {
            command.overwrite = true;
        } else if (name == "--proportional") {
            command.proportional = true;
        } else if (name == "--reflink") {
            command.reflink = true;
        } else if (name == "--dry-run") {
            command.dryRun = true;
        } else if (name == "--names") {
            command.names = value;
        } else if (name == "--pregap") {
            const auto mode = ParsePregapMode(value);
            if (!mode) {
                return UsageError{"--pregap must be append, prepend or split, not '" + value + "'"};
            }
            command.pregap = *mode;
        } else if (name == "--snap") {
            command.snap = ReadSnap(value, error);
            if (!command.snap) {
                return error;
            }
        } else if (name == "--threshold") {
            const auto db = ParseReal(value);
            // Levels in dBFS lie at or below full scale, which is 0: "-48" and "0" pass, "3" is
            // refused.
            if (!db || *db > 0) {
                return UsageError{"--threshold must be a level in dBFS of 0 or below, not '" +
                                  value + "'"};
            }
            command.silence.thresholdDb = *db;
        } else if (name == "--at") {
            const auto at = ParseReal(value);
            // Both ends belong to the range, as cutting exactly where the sound ends (0) or starts
            // again (1) is allowed.
            if (!at || *at < 0 || *at > 1) {
                return UsageError{"--at must be a fraction from 0 to 1, not '" + value + "'"};
            }
            command.silence.cutAt = *at;
        } else if (name == "--pieces") {
            NumberError why = NumberError::kNone;
            const auto pieces = ParseInteger<std::int32_t>(value, why);
            // N pieces take N-1 cuts, so a count of 1 would leave nothing to cut at.
            if (!pieces || *pieces < 2) {
                return NotA("a whole number of 2 or more", "--pieces", value, why);
            }
            command.silence.expectedPieces = *pieces;
        } else if (name == "--rms") {
            command.silence.measure = LevelMeasure::kRms;
        } else if (name == "--marks") {
            command.printMarks = true;
        } else if (name == "--json") {
            command.json = true;
        } else if (name == "--set") {
            // The field that ReadMarks fills from an operand. For markers, CheckMarkerOptions
            // takes a non-empty path here as the wish to write.
            command.listPath = value;
        } else if (name == "--clear") {
            command.clearMarkers = true;
        } else if (name == "--output") {
            command.copyPath = value;
        } else if (name == "--channels") {
            command.channelList = value;
        } else if (name == "--verify") {
            command.verify = true;
        } else if (name == "--manifest") {
            if (value.empty()) {
                return UsageError{"--manifest needs a file name"};
            }
            command.manifestPath = value;
        } else {
            // What is left are the options that hold a time: --min-silence, --min-piece and
            // --trim. The last of them is not tested by name, so an option added to kOptions
            // without a branch above would end up being read into trim.
            auto& into = name == "--min-silence" ? command.minSilence
                         : name == "--min-piece" ? command.minPiece
                                                 : command.trim;
            into = ReadOptionTime(name, value, error);
            if (!into) {
                return error;
            }
        }
    }
    return std::nullopt;
}

// The options of markers that only make sense together, and --json of a cut only with --dry-run.
std::optional<UsageError> CheckMarkerOptions(const CommandLine& command) {
    // The markers command prints unless --set or --clear asks it to write; the rules for --output
    // and --json below rest on this.
    const bool writes = command.clearMarkers || !command.listPath.empty();
    // The other commands return from this block, so the rules after it hold for markers alone.
    if (command.name != "markers") {
        if (command.json && !command.dryRun) {
            return UsageError{"--json applies to a cut only with --dry-run"};
        }
        return std::nullopt;
    }
    if (command.clearMarkers && !command.listPath.empty()) {
        return UsageError{"--set and --clear can not be given together"};
    }
    // Printing the markers makes no file, so a path for a copy would have no use.
    if (!command.copyPath.empty() && !writes) {
        return UsageError{"--output applies only with --set or --clear"};
    }
    if (command.json && writes) {
        return UsageError{"--json applies only when the markers are printed"};
    }
    return std::nullopt;
}

}  // namespace

// Tries the engine's spellings first and the older form only when they fail, so a text that both
// could read gets the engine's meaning. why may be null. It is written only on failure, and is
// left empty when the number was too large, which ReadTimeOperand turns into its own message.
std::optional<TimeArgument> ParseTimeArgument(std::string_view text, std::string* why) {
    TimeArgument time;
    // Kept as typed, so that a later message such as the one in CheckedProportional can quote the
    // user's own spelling.
    time.text = std::string(text);
    const Parsed<TimeSpelling> spelling = ParseTime(text);
    if (spelling) {
        time.spelling = *spelling;
        return time;
    }
    NumberError older = NumberError::kNone;
    if (const auto seconds = ReadOlderTime(text, older)) {
        // The older form yields whole seconds only, so no fraction digits are set and WholeSeconds
        // accepts the result.
        time.spelling.kind = TimeSpelling::Kind::kSeconds;
        time.spelling.wholeSeconds = *seconds;
        return time;
    }
    // Apart from a number too large, the reason shown is the engine's, not the older form's, so
    // the user is told about the current spellings.
    if (why != nullptr) {
        *why = older == NumberError::kOutOfRange ? std::string() : FailureText(spelling.Error());
    }
    return std::nullopt;
}

// Ends with a newline, so the caller can write it out as it stands.
std::string VersionText() {
    return std::string("korvane-split ") + kVersion + "\n";
}

ParseResult ParseCommandLine(std::span<const std::string_view> args) {
    const SplitArguments split = SeparateOptions(args);
    // The order of these checks decides which answer wins. --help comes before --version, and both
    // come before an option error, a missing command or an unknown one, so "korvane-split --bogus
    // --help" still prints the help.
    if (split.help) {
        return HelpRequest{};
    }
    if (split.version) {
        return VersionRequest{};
    }
    if (split.error) {
        return UsageError{*split.error};
    }
    if (split.positional.empty()) {
        return UsageError{"a command is missing"};
    }
    // The command is the first word that is not an option, so "korvane-split --verify join ..."
    // finds join too.
    const CommandSpec* spec = CommandNamed(split.positional.front());
    if (spec == nullptr) {
        return UsageError{"unknown command '" + std::string(split.positional.front()) + "'"};
    }
    // Done before any value is read: "--at x" given to range is refused because range does not
    // take --at, not because x is no number.
    for (const GivenOption& given : split.options) {
        if (!TakesOption(*spec, given.spec->name)) {
            return UsageError{std::string(given.spec->name) + " applies only to " +
                              std::string(given.spec->which)};
        }
    }
    CommandLine command;
    // Copied from the table's entry, so CommandNamed finds this name again; ReadSilence relies on
    // that.
    command.name = std::string(spec->name);
    if (auto error = ApplyOptions(split.options, command)) {
        return *error;
    }
    // Has to follow ApplyOptions, because it compares fields that the options have set.
    if (auto error = CheckMarkerOptions(command)) {
        return *error;
    }
    // With the command's name dropped, operands[0] is the source. The span owns nothing: it looks
    // into split.positional, which lives until this function returns.
    const std::span<const std::string_view> operands = std::span(split.positional).subspan(1);
    // These bounds are what lets the readers index without checking. A table entry has to ask for
    // at least one operand, since operands[0] is read next, and for as many as its reader uses:
    // ReadRange goes up to operands[3].
    if (operands.size() < spec->fewestOperands || operands.size() > spec->mostOperands) {
        return UsageOf(*spec);
    }
    command.sourcePath = std::string(operands[0]);
    // By now the command holds its option values, which some readers need: ReadSilence looks at
    // printMarks, CheckedProportional at proportional.
    return spec->read(std::move(command), operands);
}

// For a command with nothing to read beyond the source, whose path ParseCommandLine has already
// stored.
ParseResult ReadSourceOnly(CommandLine command, std::span<const std::string_view> /*operands*/) {
    return command;
}

// Operands are the source, START, END and the output file. Only the spelling of the times is
// judged: START and END are not compared, as "end" has no position until the length of the data is
// known.
ParseResult ReadRange(CommandLine command, std::span<const std::string_view> operands) {
    if (auto error = ReadTimeOperand("START", operands[1], command.start)) {
        return *error;
    }
    if (auto error = ReadTimeOperand("END", operands[2], command.end)) {
        return *error;
    }
    command.outputPath = std::string(operands[3]);
    // Comes last because both times have to be filled in before they can be tested for whole
    // seconds.
    return CheckedProportional(std::move(command), {&CommandLine::start, &CommandLine::end});
}

ParseResult ReadParts(CommandLine command, std::span<const std::string_view> operands) {
    // A count below 1 would make the split do nothing at all, silently: refuse it here.
    NumberError why = NumberError::kNone;
    const auto count = ParseInteger<std::int32_t>(operands[1], why);
    // "0" is answered with "N must be a whole number of 1 or more, not '0'". "3000000000" does not
    // fit 32 bits, so why is kOutOfRange and the answer is "N is out of range".
    if (!count || *count < 1) {
        return NotA("a whole number of 1 or more", "N", operands[1], why);
    }
    command.count = *count;
    command.outputFolder = std::string(operands[2]);
    return command;
}

// A LENGTH of 2.5 is accepted as it stands but refused together with --proportional, by the same
// check that range uses for its two times.
ParseResult ReadEvery(CommandLine command, std::span<const std::string_view> operands) {
    // Zero and negative lengths are times: the split itself refuses them.
    if (auto error = ReadTimeOperand("LENGTH", operands[1], command.length)) {
        return *error;
    }
    command.outputFolder = std::string(operands[2]);
    return CheckedProportional(std::move(command), {&CommandLine::length});
}

// LIST is stored as a path only; which kind of list it is plays no part in reading the arguments.
ParseResult ReadMarks(CommandLine command, std::span<const std::string_view> operands) {
    command.listPath = std::string(operands[1]);
    command.outputFolder = std::string(operands[2]);
    return command;
}

ParseResult ReadSilence(CommandLine command, std::span<const std::string_view> operands) {
    // With --marks the search only prints: it needs no folder.
    if (operands.size() > 1) {
        // A folder given along with --marks is stored all the same, not refused.
        command.outputFolder = std::string(operands[1]);
    } else if (!command.printMarks) {
        // Only the source was given and the cuts are to be written, so a folder is missing. The
        // table's bounds can not catch this, as one operand is enough with --marks. The lookup is
        // never null here, because command.name came from the table.
        return UsageOf(*CommandNamed(command.name));
    }
    return command;
}

// The --channels list, if given, is already in channelList as plain text; it is not taken apart
// here.
ParseResult ReadChannels(CommandLine command, std::span<const std::string_view> operands) {
    command.outputFolder = std::string(operands[1]);
    return command;
}

// The last operand is the output and those before it are the pieces, kept in the order given
// because that is the order they are joined in. The first piece is also the command's sourcePath.
// With a single operand the list would be empty, so the table has to ask for at least two.
ParseResult ReadJoin(CommandLine command, std::span<const std::string_view> operands) {
    command.joinPieces.assign(operands.begin(), operands.end() - 1);
    command.outputPath = std::string(operands.back());
    return command;
}

// Composed on the first call and kept in a function-local static, so the returned view stays valid
// afterwards and later calls do no work. The language makes this first initialisation safe between
// threads.
std::string_view UsageText() {
    static const std::string text = [] {
        std::string composed = "Usage:\n";
        for (const CommandSpec& command : CommandTable()) {
            // The usage lines and, further down, the help texts are joined with nothing between
            // them, so a table entry has to bring its own line ends.
            composed += command.usage;
        }
        composed += kUsageMiddle;
        // A second walk over the table, so that the usage lines stand together at the top and the
        // commands' explanations follow the general text.
        for (const CommandSpec& command : CommandTable()) {
            composed += command.help;
        }
        composed += kUsageRest;
        return composed;
    }();
    return text;
}

}  // namespace korvane::cli
