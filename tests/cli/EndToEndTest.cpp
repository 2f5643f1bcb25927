// korvane-split run as a program on WAV files made in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CliTestSupport.h"
#include "engine/Messages.h"
#include "korvane/Version.h"
#include "tests/support/Faults.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kHeaderSize = 44;
// Header plus ten seconds at 176,400 bytes a second: 44 + 1,764,000. The offsets in the case
// tables below count from the start of this file, header included.
constexpr std::size_t kTenSecondSize = 1'764'044;

std::string Line(const char* text) {
    return std::string(text) + "\n";
}

// Gives each test its own temporary folder holding Song.wav, and keeps the same bytes in source_
// so that pieces, and the source itself, can be compared with what was there before the run.
class SplitterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source_ = MakeTenSecondWav();
        // The expected offsets hold only for this size. A fatal failure in SetUp keeps the test
        // body from running.
        ASSERT_EQ(source_.size(), kTenSecondSize);
        WriteFile(SourcePath(), source_);
    }

    std::string SourcePath() const { return (folder_ / "Song.wav").string(); }

    // The piece must be the source's header with size fields describing it, followed by the
    // source's bytes [start, end).
    void ExpectPiece(const fs::path& piecePath, std::size_t start, std::size_t end) const {
        SCOPED_TRACE(piecePath.string());
        const Bytes piece = ReadFile(piecePath);
        const std::size_t dataSize = end - start;
        // Fatal, because the lines below read header fields and sample bytes that a shorter piece
        // would not have. It leaves only this helper, and the calling test goes on.
        ASSERT_EQ(piece.size(), kHeaderSize + dataSize);
        // The RIFF size at offset 4 leaves out the first 8 bytes of the file, the tag and the size
        // field itself. The data size is at offset 40, the last field of a 44-byte header.
        EXPECT_EQ(ReadLe32(piece, 4), piece.size() - 8);
        EXPECT_EQ(ReadLe32(piece, 40), dataSize);
        Bytes expectedHeader(source_.begin(), source_.begin() + kHeaderSize);
        // Both size fields were checked above, so they are copied from the piece and the
        // comparison covers the header's other 36 bytes, which must be the source's own.
        WriteLe32(expectedHeader, 4, ReadLe32(piece, 4));
        WriteLe32(expectedHeader, 40, ReadLe32(piece, 40));
        EXPECT_TRUE(std::equal(expectedHeader.begin(), expectedHeader.end(), piece.begin()));
        const auto from = source_.begin() + static_cast<std::ptrdiff_t>(start);
        const auto to = source_.begin() + static_cast<std::ptrdiff_t>(end);
        EXPECT_TRUE(std::equal(from, to, piece.begin() + static_cast<std::ptrdiff_t>(kHeaderSize)))
            << "sample bytes differ from the source's [" << start << ", " << end << ")";
    }

    TempFolder folder_;
    Bytes source_;
};

// One range as typed on the command line and the source bytes it must select, the end offset not
// included. Second 3 begins at 44 + 3 x 176,400 = 529,244.
struct RangeCase {
    std::string start;
    std::string end;
    std::size_t sourceStart;
    std::size_t sourceEnd;
    // GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter.
    friend void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.start << ".." << c.end; }
};

class RangeCutTest : public SplitterTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeCutTest, WritesTheFrameAlignedRange) {
    const RangeCase& c = GetParam();
    const fs::path output = folder_ / "clip.wav";
    const RunResult run = RunSplitter({"range", SourcePath(), c.start, c.end, output.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Line(msg::kSplittingDone));
    // stderr is a file here, so the progress line must not appear in it.
    EXPECT_EQ(run.err, "");
    ExpectPiece(output, c.sourceStart, c.sourceEnd);
}

// The same time in different forms must give the same bytes: "7" and "0:0:07" both end at 44 + 7 x
// 176,400 = 1,234,844. The third case ends exactly at the source's length, which is still allowed.
INSTANTIATE_TEST_SUITE_P(
    Times, RangeCutTest,
    ::testing::Values(RangeCase{"3", "7", 529'244, 1'234'844},           // 705,644-byte file
                      RangeCase{"0:0:3", "0:0:07", 529'244, 1'234'844},  // H:M:S form
                      RangeCase{"0", "0:0:10", 44, kTenSecondSize},      // the whole file
                      RangeCase{"0:0:2", "0:00:5", 352'844, 882'044}));

// A command that cuts the source into several pieces, with the offsets where they meet. The list
// has one more entry than there are pieces, and since neighbours share an entry, the pieces can
// neither overlap nor leave a gap.
struct PiecesCase {
    std::vector<std::string> command;  // the command and its number; source and folder follow
    bool folderEndsWithSlash;
    std::vector<std::size_t> boundaries;  // source offsets: piece i is [b[i], b[i + 1])
    friend void PrintTo(const PiecesCase& c, std::ostream* os) {
        *os << c.command[0] << " " << c.command[1];
    }
};

class PiecesTest : public SplitterTest, public ::testing::WithParamInterface<PiecesCase> {};

TEST_P(PiecesTest, WritesContiguousPiecesNamedAfterTheSource) {
    const PiecesCase& c = GetParam();
    const fs::path outDir = folder_ / "out";
    fs::create_directory(outDir);
    const std::string folderArg = outDir.string() + (c.folderEndsWithSlash ? "/" : "");
    // The source goes between the command and its number, and the folder after them. Entries of
    // command from the third on, such as --proportional, are added as options at the end.
    std::vector<std::string> args{c.command[0], SourcePath(), c.command[1], folderArg};
    args.insert(args.end(), c.command.begin() + 2, c.command.end());
    const RunResult run = RunSplitter(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, Line(msg::kSplittingDone));
    EXPECT_EQ(run.err, "");

    const std::size_t pieceCount = c.boundaries.size() - 1;
    // Counting the folder's entries catches an extra piece or a leftover temporary file, which the
    // loop over the expected names would miss.
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(outDir), fs::directory_iterator())),
              pieceCount);
    for (std::size_t i = 0; i < pieceCount; ++i) {
        ExpectPiece(outDir / ("Song_" + std::to_string(i) + ".wav"), c.boundaries[i],
                    c.boundaries[i + 1]);
    }
}

// Three parts take 1,764,000 / 3 = 588,000 bytes each, so the second begins at 588,044. Pieces of
// 2.5 seconds take 441,000 bytes, and a length beyond the source's gives a single piece with all
// of it.
INSTANTIATE_TEST_SUITE_P(
    Splits, PiecesTest,
    ::testing::Values(
        // Three pieces of 588,000 data bytes.
        PiecesCase{{"parts", "3"}, true, {44, 588'044, 1'176'044, kTenSecondSize}},
        PiecesCase{{"parts", "1"}, false, {44, kTenSecondSize}},
        // Four pieces of exactly 3 seconds, the last one the second left.
        PiecesCase{{"every", "3"}, false, {44, 529'244, 1'058'444, 1'587'644, kTenSecondSize}},
        // Laid over the whole seconds in proportion: the last starts a frame earlier.
        PiecesCase{{"every", "3", "--proportional"},
                   false,
                   {44, 529'244, 1'058'444, 1'587'640, kTenSecondSize}},
        PiecesCase{{"every", "2.5"}, false, {44, 441'044, 882'044, 1'323'044, kTenSecondSize}},
        PiecesCase{{"every", "5"}, true, {44, 882'044, kTenSecondSize}},
        PiecesCase{{"every", "100000"}, true, {44, kTenSecondSize}}));

// A command that is understood but refused, with text its message must contain. Unlike the usage
// errors further down, which exit with 2, these exit with 1.
struct RefusalCase {
    std::string name;
    std::vector<std::string> args;  // "SRC" stands for the ten-second source, "OUT" for the output
    std::string err;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class RefusalTest : public SplitterTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, ReportsOnStderrAndWritesNothing) {
    const RefusalCase& c = GetParam();
    const fs::path outDir = folder_ / "out";
    fs::create_directory(outDir);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        // The comparison is with the whole argument: "SRC" and "OUT" alone are replaced, while one
        // such as "OUT/c.wav" is passed on as written.
        args.push_back(arg == "SRC" ? SourcePath() : arg == "OUT" ? outDir.string() : arg);
    }
    const RunResult run = RunSplitter(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // One line: the program's name, the file it is about, the reason.
    EXPECT_EQ(run.err.rfind("korvane-split: ", 0), 0u) << run.err;
    // The prefix "korvane-split: " is 15 characters long, so the search starts behind it and needs
    // a second ": " in the line.
    EXPECT_NE(run.err.find(": ", 15), std::string::npos) << "names no file: " << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(fs::is_empty(outDir));
    // Matters most for the case that names the source as its own output: the refusal has to come
    // before the file is changed.
    EXPECT_EQ(ReadFile(SourcePath()), source_);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, RefusalTest,
    ::testing::Values(
        RefusalCase{
            "StartAfterEnd", {"range", "SRC", "7", "3", "OUT/c.wav"}, Line(msg::kStartBeyondEnd)},
        RefusalCase{"StartEqualsEnd",
                    {"range", "SRC", "4", "0:0:4", "OUT/c.wav"},
                    Line(msg::kStartEqualsEnd)},
        RefusalCase{
            "StartAtTotal", {"range", "SRC", "10", "10", "OUT/c.wav"}, Line(msg::kStartAtEnd)},
        RefusalCase{
            "StartAtTheEnd", {"range", "SRC", "end", "end", "OUT/c.wav"}, Line(msg::kStartAtEnd)},
        RefusalCase{"StartBeyondTotal",
                    {"range", "SRC", "10.001", "end", "OUT/c.wav"},
                    Line(msg::kStartBeyondTotal)},
        RefusalCase{"EndBeyondTotal",
                    {"range", "SRC", "0", "0:0:11", "OUT/c.wav"},
                    Line(msg::kEndBeyondTotal)},
        RefusalCase{
            "NegativeStart", {"range", "SRC", "-1", "5", "OUT/c.wav"}, Line(msg::kNegativeTime)},
        RefusalCase{"TimeTooLarge",
                    {"range", "SRC", "0", "99999999999:0:0", "OUT/c.wav"},
                    "END '99999999999:0:0': too large a time"},
        RefusalCase{
            "OutputIsSource", {"range", "SRC", "1", "5", "SRC"}, Line(msg::kOutputIsSource)},
        RefusalCase{"OutputFolderMissing",
                    {"range", "SRC", "1", "5", "OUT/no/c.wav"},
                    "/no/c.wav: " + Line(msg::kOutputFolderMissing)},
        RefusalCase{"OutputFolderMissingWithSlash",
                    {"range", "SRC", "1", "5", "OUT/nodir/"},
                    "/nodir/: " + Line(msg::kOutputFolderMissing)},
        RefusalCase{"EmptyOutputFolder", {"parts", "SRC", "2", ""}, Line(msg::kOutputFolderEmpty)},
        RefusalCase{
            "ZeroPieceLength", {"every", "SRC", "0", "OUT"}, Line(msg::kPieceLengthNotPositive)},
        RefusalCase{"NegativePieceLength",
                    {"every", "SRC", "-3", "OUT"},
                    Line(msg::kPieceLengthNotPositive)},
        RefusalCase{
            "MorePiecesThanFrames", {"parts", "SRC", "441001", "OUT"}, Line(msg::kTooManyPieces)},
        RefusalCase{
            "MissingSource",
            {"info", "OUT/none.wav"},
            "/none.wav: " + std::string(msg::kCanNotOpenWav) + " (No such file or directory)\n"},
        RefusalCase{"SourceIsAFolder", {"info", "OUT"}, Line(msg::kSourceIsFolder)},
        RefusalCase{
            "OutputIsAFolder", {"range", "SRC", "1", "5", "OUT"}, Line(msg::kOutputNotRegular)}),
    [](const auto& test) { return test.param.name; });

TEST_F(SplitterTest, RefusesSourcesThatCannotBeOpenedAsTheWindowWould) {
    // Eight bytes hold the RIFF tag and its size and nothing more, so the file ends inside the
    // header.
    Bytes tooShort(source_.begin(), source_.begin() + 8);
    WriteFile(folder_ / "short.wav", tooShort);
    Bytes empty(source_.begin(), source_.begin() + 44);
    // A complete header whose data chunk says it holds no bytes, which matches the file: it ends
    // right after the header.
    WriteLe32(empty, 40, 0);
    WriteFile(folder_ / "empty.wav", empty);
    Bytes mp3{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
    // Padded well past 44 bytes, so that the file is refused for what it contains and not for
    // being short.
    mp3.resize(4000, 0xFF);
    WriteFile(folder_ / "song.mp3.wav", mp3);
    for (const auto& [name, text] :
         {std::pair{"empty.wav", msg::kNoSamples}, std::pair{"song.mp3.wav", msg::kNotWav}}) {
        const RunResult run =
            RunSplitter({"parts", (folder_ / name).string(), "2", folder_.path().string()});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "korvane-split: " + (folder_ / name).string() + ": " + Line(text));
    }
    Bytes noByteRate = source_;
    // Offset 28 is the byte rate. The length in seconds is the data size divided by it, so with
    // zero there is no total time to work with.
    WriteLe32(noByteRate, 28, 0);
    WriteFile(folder_ / "norate.wav", noByteRate);

    const RunResult shortRun = RunSplitter({"info", (folder_ / "short.wav").string()});
    EXPECT_EQ(shortRun.exitCode, 1);
    EXPECT_EQ(shortRun.err, "korvane-split: " + (folder_ / "short.wav").string() + ": " +
                                Line(msg::kWavSizeNotRight));

    const RunResult noRateRun =
        RunSplitter({"parts", (folder_ / "norate.wav").string(), "2", folder_.path().string()});
    EXPECT_EQ(noRateRun.exitCode, 1);
    EXPECT_EQ(noRateRun.err, "korvane-split: " + (folder_ / "norate.wav").string() + ": " +
                                 Line(msg::kCanNotOpenTotalTime));
    // The output folder is the one that holds the sources, so a first piece would have appeared
    // here.
    EXPECT_FALSE(fs::exists(folder_ / "norate_0.wav"));
}

// The same command runs twice over an existing file: first without the option, where the file must
// survive, then with it, where the file must become the requested piece.
TEST_F(SplitterTest, ExistingOutputIsReplacedOnlyWithOverwriteWhenNoTerminalCanAnswer) {
    const fs::path output = folder_ / "clip.wav";
    const Bytes old{'o', 'l', 'd'};
    WriteFile(output, old);
    const std::vector<std::string> args{"range", SourcePath(), "3", "7", output.string()};

    // stdin is a file, not a terminal: "yes" on it is no answer.
    const RunResult refused = RunSplitter(args, "y\n");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");
    // The question is printed without the "[y/N]" that a terminal gets, since no answer is read.
    // The message must also name the option that allows the replacement.
    EXPECT_EQ(refused.err.rfind(output.string() + " exists. Do you want to replace it?\n", 0), 0u)
        << refused.err;
    EXPECT_NE(refused.err.find("--overwrite"), std::string::npos);
    EXPECT_EQ(ReadFile(output), old);

    std::vector<std::string> overwriting = args;
    // Inserted right after the command name, which also shows that an option may stand before the
    // operands.
    overwriting.insert(overwriting.begin() + 1, "--overwrite");
    const RunResult replaced = RunSplitter(overwriting);
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(replaced.out, Line(msg::kSplittingDone));
    ExpectPiece(output, 529'244, 1'234'844);
}

// The whole text is compared, so a change in the wording, the order or the set of lines fails
// here. The numbers fit together: 2 channels of 16 bits make a 4-byte frame, and 44,100 frames of
// 4 bytes make 176,400 bytes a second.
TEST_F(SplitterTest, InfoPrintsTheLayoutAndLength) {
    const RunResult run = RunSplitter({"info", SourcePath()});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "fmt size: 16\n"
              "header size: 44\n"
              "block alignment: 4\n"
              "file size: 1764044\n"
              "sample data end: 1764044\n"
              "byte rate: 176400\n"
              "format tag: 1\n"
              "channels: 2\n"
              "sample rate: 44100\n"
              "bits per sample: 16\n"
              "length in seconds: 10\n");
}

TEST_F(SplitterTest, InfoShowsWhereTheSamplesLieAmongOtherChunks) {
    // A LIST chunk before the samples and a trailing chunk after them.
    Bytes wav(source_.begin(), source_.begin() + 36);
    const Bytes list{'L', 'I', 'S', 'T', 6, 0, 0, 0, 'I', 'N', 'F', 'O', 'a', 'b'};
    wav.insert(wav.end(), list.begin(), list.end());
    // Copies the 8-byte data chunk header from offset 36 and then two seconds of samples, 352,800
    // bytes.
    wav.insert(wav.end(), source_.begin() + 36, source_.begin() + 44 + std::ptrdiff_t{176'400} * 2);
    // The data chunk now starts at 36 + 14 = 50. Its size field is 4 bytes further, at 54, and its
    // samples begin at 58, which is the header size expected below.
    WriteLe32(wav, 36 + list.size() + 4, 176'400 * 2);
    const Bytes trailer{'j', 'u', 'n', 'k', 2, 0, 0, 0, 1, 2};
    wav.insert(wav.end(), trailer.begin(), trailer.end());
    // Set after the trailer is added, because the RIFF size covers every chunk. The file is 58 +
    // 352,800 + 10 = 352,868 bytes, but the sample data ends at 352,858, so the two lines of the
    // output must differ.
    WriteLe32(wav, 4, static_cast<std::uint32_t>(wav.size() - 8));
    WriteFile(folder_ / "tagged.wav", wav);

    const RunResult run = RunSplitter({"info", (folder_ / "tagged.wav").string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "fmt size: 16\n"
              "header size: 58\n"
              "block alignment: 4\n"
              "file size: " +
                  std::to_string(wav.size()) +
                  "\n"
                  "sample data end: " +
                  std::to_string(58 + 352'800) +
                  "\n"
                  "byte rate: 176400\n"
                  "format tag: 1\n"
                  "channels: 2\n"
                  "sample rate: 44100\n"
                  "bits per sample: 16\n"
                  "length in seconds: 2\n");
}

// A command line that cannot be understood, with text that the error must contain where the case
// gives one.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string says = "";
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageErrorTest : public SplitterTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageErrorTest, ExitsWithTwoAndOneLineAndAHint) {
    std::vector<std::string> args;
    for (const std::string& arg : GetParam().args) {
        args.push_back(arg == "SRC" ? SourcePath() : arg);
    }
    const RunResult run = RunSplitter(args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("korvane-split: ", 0), 0u) << run.err;
    // The hint must be everything after the first line break, so stderr holds exactly two lines.
    // Without a line break, npos + 1 wraps to 0, the whole text is compared and the check fails.
    const auto hint = run.err.find('\n') + 1;
    EXPECT_EQ(run.err.substr(hint), "Try 'korvane-split --help' for more information.\n");
    EXPECT_NE(run.err.find(GetParam().says), std::string::npos) << run.err;
    // The one entry is Song.wav, which SetUp wrote: nothing was added to the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

// These cases mark the border with the refusals above. Zero parts is a usage error, but a piece
// length of 0 or -3 is understood and refused with 1. A length too large to be read as a number is
// a usage error again, even when negative. In "0:75" the seconds field is past 59, although 75
// alone would be a plain number of seconds.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"cut", "SRC"}},
        UsageCase{"MissingOperand", {"range", "SRC", "1", "2"}},
        UsageCase{"ExtraOperand", {"info", "SRC", "SRC"}},
        UsageCase{"TextTime", {"range", "SRC", "one", "2", "c.wav"}},
        UsageCase{"SecondsFieldPast59", {"range", "SRC", "1", "0:75", "c.wav"}},
        UsageCase{"TextCount", {"parts", "SRC", "three", "."}},
        UsageCase{"ZeroCount", {"parts", "SRC", "0", "."}},
        UsageCase{"ProportionalFraction", {"every", "SRC", "1.5", ".", "--proportional"}},
        UsageCase{"ProportionalFrames", {"range", "SRC", "1s", "2", "c.wav", "--proportional"}},
        UsageCase{"CountOutOfRange", {"parts", "SRC", "99999999999", "."}, "N is out of range"},
        UsageCase{"LengthOutOfRange",
                  {"every", "SRC", "-99999999999999999999", "."},
                  "LENGTH is out of range"},
        UsageCase{"NamesOutsideCuts", {"range", "SRC", "1", "2", "c.wav", "--names", "x"}},
        UsageCase{"UnknownPregap", {"marks", "SRC", "l.cue", ".", "--pregap", "x"}},
        UsageCase{"UnknownOption", {"info", "SRC", "--force"}},
        UsageCase{"OverwriteOutsideRange", {"parts", "SRC", "2", ".", "--overwrite"}}),
    [](const auto& test) { return test.param.name; });

// Looks for fragments and not the full text, so the help can be reworded around them. The run of
// spaces after "every" is part of the fragment, so the alignment of the usage lines counts.
TEST(SplitterHelpTest, HelpStatesTheExitCodesTheTimesAndTheReplacing) {
    const RunResult run = RunSplitter({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage:", 0), 0u);
    for (const char* says :
         {"korvane-split every   SOURCE LENGTH OUTDIR", "Exit status:", "2  a usage error",
          "round(seconds x sample rate)", "--proportional", "in proportion to its length",
          "replaced without asking", "--names TEMPLATE", "{n:02}", "--pregap", "--threshold DB",
          "--marks", "--dry-run"}) {
        EXPECT_NE(run.out.find(says), std::string::npos) << says;
    }
}

TEST(SplitterHelpTest, VersionPrintsTheProjectVersionOnStdout) {
    const RunResult run = RunSplitter({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("korvane-split ") + KORVANE_VERSION + "\n");
}

TEST_F(SplitterTest, EveryRefusalSaysWhy) {
    // Half a second: no whole second to lay pieces of seconds over.
    Bytes half = MakeTenSecondWav();
    // 88,200 bytes are half of the 176,400 that make up a second. The data size field is set to
    // match, so the file is refused for its length and not for a header that disagrees with it.
    half.resize(44 + 88'200);
    WriteLe32(half, 40, 88'200);
    WriteFile(folder_ / "half.wav", half);
    // --proportional lays the pieces over the whole seconds of the source, and here there are
    // none.
    const RunResult run = RunSplitter(
        {"every", (folder_ / "half.wav").string(), "1", folder_.path().string(), "--proportional"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "korvane-split: " + (folder_ / "half.wav").string() + ": " +
                           Line(msg::kTooShortForPieces));
}

TEST_F(SplitterTest, AnOutputThatCanNotBeWrittenToStandardOutputFailsTheCommand) {
    // No file of the program may grow: what it prints can not be written.
    const korvane::test::ScopedFileSizeLimit nothingFits(0);
    const RunResult run = RunSplitter({"info", SourcePath()});
    EXPECT_EQ(run.exitCode, 1);
}

// Interrupts a running cut with each of several signals. The program has to clean up first and
// still end by that signal, not by an ordinary exit.
TEST_F(SplitterTest, AnInterruptedCutLeavesOnlyWholePiecesAndEndsByTheSignal) {
    // One gibibyte of sparse silence: long enough to interrupt, quick to make.
    const fs::path big = folder_ / "big.wav";
    // 1,073,741,824 bytes, which still fits the 32-bit size fields with the 36 added for the RIFF
    // size. Two parts take 536,870,912 bytes each.
    const std::uint32_t dataSize = 1U << 30;
    Bytes header = source_;
    header.resize(kHeaderSize);
    WriteLe32(header, 4, dataSize + 36);
    WriteLe32(header, 40, dataSize);
    WriteFile(big, header);
    // Growing the file fills it with zero bytes without writing them, so on a file system with
    // sparse files it takes almost no time or space.
    fs::resize_file(big, kHeaderSize + dataSize);
    const fs::path outDir = folder_ / "out";
    fs::create_directory(outDir);
    // An existing piece that is replaced: a stop keeps it as it was.
    const Bytes old{'o', 'l', 'd'};

    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(signal);
        // Written again in each round, because the folder is emptied at the end of the last one.
        WriteFile(outDir / "big_0.wav", old);
        RunningSplitter cut({"parts", big.string(), "2", outDir.string()});
        // Gives the program time to start and get into the cut. The signal has to arrive before
        // the cut is done: a program that has already exited leaves run.signal at 0, and the check
        // below fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cut.Signal(signal);
        const RunResult run = cut.Finish();
        EXPECT_EQ(run.signal, signal) << run.err;
        // Whatever is left is whole or untouched: no unfinished piece and no temporary stays.
        for (const auto& entry : fs::directory_iterator(outDir)) {
            // The first piece may be finished or not when the signal arrives, and both are
            // accepted. Its size tells which: 3 bytes mean the old file, which must then be
            // unchanged, and otherwise it must be a whole piece.
            if (entry.path().filename() == "big_0.wav" && entry.file_size() == old.size()) {
                EXPECT_EQ(ReadFile(entry.path()), old);
                continue;
            }
            EXPECT_EQ(entry.file_size(), kHeaderSize + dataSize / 2) << entry.path();
        }
        fs::remove_all(outDir);
        fs::create_directory(outDir);
    }
}

TEST_F(SplitterTest, AFileSizeLimitEndsInTheWriteErrorsMessage) {
    const fs::path outDir = folder_ / "out";
    std::string output;
    // 400 blocks of 512 bytes: the first piece (882,044 bytes) can not be written.
    const int status = RunTool({"sh", "-c", "ulimit -f 400; exec \"$@\" 2>&1", "sh",
                                KORVANE_SPLIT_PATH, "parts", SourcePath(), "2", outDir.string()},
                               &output);
    // 400 x 512 = 204,800 bytes are allowed. The status also shows that the program handles the
    // failed write itself: had the limit's signal, SIGXFSZ, ended it, RunTool would return -1.
    EXPECT_EQ(status, 1) << output;
    EXPECT_EQ(output, "korvane-split: " + (outDir / "Song_0.wav").string() + ": " +
                          msg::kCanNotWriteOutput + " (File too large)\n");
    EXPECT_TRUE(fs::is_empty(outDir)) << "nothing unfinished under a piece's name";
}

TEST_F(SplitterTest, AMissingOutdirIsCreatedAsMkdirPWould) {
    // Neither "a" nor "b" exists yet, so creating just the last folder would not be enough.
    const fs::path outDir = folder_ / "a" / "b";
    const RunResult run = RunSplitter({"parts", SourcePath(), "2", outDir.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(outDir / "Song_0.wav"));
    EXPECT_TRUE(fs::exists(outDir / "Song_1.wav"));
}

TEST_F(SplitterTest, APathThroughALinkAndDotDotIsNeverTakenApartByText) {
    // w/lnk points at real/sub: "w/lnk/../A.wav" is real/A.wav to the system, not w/A.wav.
    const fs::path real = folder_ / "real";
    fs::create_directories(real / "sub");
    fs::create_directories(folder_ / "w");
    fs::create_directory_symlink(real / "sub", folder_ / "w" / "lnk");
    WriteFile(real / "A.wav", source_);
    const Bytes decoy{'d', 'e', 'c', 'o', 'y'};
    // Stands where the path leads if "lnk/.." is simply struck out. A program that did so would
    // read this file and not notice that its source and output are the same.
    WriteFile(folder_ / "w" / "A.wav", decoy);
    const std::string source = (folder_ / "w").string() + "/lnk/../A.wav";
    const RunResult run =
        RunSplitter({"range", source, "1", "2", (real / "A.wav").string(), "--overwrite"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(msg::kOutputIsSource), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(real / "A.wav"), source_);
    EXPECT_EQ(ReadFile(folder_ / "w" / "A.wav"), decoy);

    // The other way round: the output through the link is real/A.wav, the source.
    const RunResult back = RunSplitter({"range", (real / "A.wav").string(), "1", "2",
                                        (folder_ / "w").string() + "/lnk/../A.wav", "--overwrite"});
    EXPECT_EQ(back.exitCode, 1);
    EXPECT_NE(back.err.find(msg::kOutputIsSource), std::string::npos) << back.err;
    // Cutting from second 1 to 2 would have left a much shorter file here, so equal bytes show
    // that nothing was written through the link.
    EXPECT_EQ(ReadFile(real / "A.wav"), source_);
}

TEST(SplitterHelpTest, VersionFailsWhenStandardOutputIsClosed) {
    // ">&-" closes stdout before the program starts, and "$0" is the program's path, the first
    // argument after the script. Text that cannot be printed has to turn into exit status 1, even
    // for commands that do nothing but print.
    EXPECT_EQ(RunTool({"sh", "-c", "exec \"$0\" --version >&-", KORVANE_SPLIT_PATH}), 1);
    EXPECT_EQ(RunTool({"sh", "-c", "exec \"$0\" --help >&-", KORVANE_SPLIT_PATH}), 1);
}

}  // namespace
}  // namespace korvane::cli::test
