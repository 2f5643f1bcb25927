// korvane-split's exact times, cut lists, name templates, dry runs and silence search, run as a
// program on files made in a temporary folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "cli/Arguments.h"
#include "engine/Messages.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;
using ::korvane::test::MakeCanonicalWav;

// The RIFF header of 12 bytes, a fmt chunk of 24 and the data chunk's header of 8. It holds for
// files with no other chunk before the samples; SampleBytes searches for the data chunk instead.
constexpr std::size_t kHeaderSize = 44;
constexpr std::int64_t kTenSecondFrames = 441'000;
constexpr std::int64_t kFrameBytes = 4;

// One line of a dry run.
struct PlanLine {
    // Frame numbers: first belongs to the piece and end does not, so where pieces touch, one's end
    // equals the next one's first.
    std::int64_t first = 0;
    std::int64_t end = 0;
    std::string start;
    std::string stop;
    std::string name;  // the output's file name
    // Compares start and stop too, so a test whose expected lines leave the times out has to clear
    // them first, as MarksTest does.
    bool operator==(const PlanLine&) const = default;
};

std::vector<PlanLine> ReadPlan(const std::string& out) {
    std::vector<PlanLine> lines;
    std::istringstream in(out);
    std::string text;
    // number counts the lines from 1, broken ones included, to match the first column of the plan.
    for (int number = 1; std::getline(in, text); ++number) {
        std::vector<std::string> fields;
        std::istringstream row(text);
        for (std::string field; std::getline(row, field, '\t');) {
            fields.push_back(field);
        }
        EXPECT_EQ(fields.size(), 6u) << text;
        // EXPECT_EQ records the failure and goes on, so a line with too few fields has to be left
        // here, before fields[5] is read.
        if (fields.size() != 6) {
            continue;
        }
        EXPECT_EQ(fields[0], std::to_string(number));
        lines.push_back({std::stoll(fields[1]), std::stoll(fields[2]), fields[3], fields[4],
                         fs::path(fields[5]).filename().string()});
    }
    return lines;
}

// The sample bytes of a WAV file: its data chunk's body (pieces from cut lists carry an INFO chunk
// with their tags before it).
Bytes SampleBytes(const fs::path& wav) {
    const Bytes bytes = ReadFile(wav);
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = ReadLe32(bytes, at + 4);
        if (std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 4), "data")) {
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
            // A size larger than the rest of the file is cut down to what is there, so the copy
            // stays within bytes.
            return {from, from + std::min<std::ptrdiff_t>(size, bytes.end() - from)};
        }
        at += 8 + size + (size & 1);
    }
    ADD_FAILURE() << "no data chunk in " << wav;
    return {};
}

// Each test gets a folder of its own with Song.wav in it, 441,000 frames at 44100 Hz. The out
// folder is named but not made, so its existence tells whether the program wrote anything.
class PlansTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteFile(SourcePath(), MakeTenSecondWav()); }

    std::string SourcePath() const { return (folder_ / "Song.wav").string(); }
    fs::path Out() const { return folder_ / "out"; }

    // The plan a dry run of args prints; it must leave the output folder unmade.
    std::vector<PlanLine> DryRun(std::vector<std::string> args) {
        args.push_back("--dry-run");
        const RunResult run = RunSplitter(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // DryRun has to come before a real run into Out() in the same test, as the folder made by
        // that run would fail this check.
        EXPECT_FALSE(fs::exists(Out())) << "a dry run wrote";
        return ReadPlan(run.out);
    }

    fs::path WriteList(const std::string& name, const std::string& text) const {
        const fs::path path = folder_ / name;
        WriteFile(path, Bytes(text.begin(), text.end()));
        return path;
    }

    TempFolder folder_;
};

struct SpellingCase {
    std::string start;
    std::string end;
    std::int64_t first;
    std::int64_t endFrame;
    friend void PrintTo(const SpellingCase& c, std::ostream* os) {
        *os << c.start << ".." << c.end;
    }
};

// PlansTest already derives from testing::Test, and TestWithParam would bring in a second Test
// base, so just the parameter interface is added.
class TimeSpellingTest : public PlansTest, public ::testing::WithParamInterface<SpellingCase> {};

TEST_P(TimeSpellingTest, RangeCutsAtTheExactFrame) {
    const SpellingCase& c = GetParam();
    const std::vector<PlanLine> plan =
        DryRun({"range", SourcePath(), c.start, c.end, (folder_ / "c.wav").string()});
    ASSERT_EQ(plan.size(), 1u);
    EXPECT_EQ(plan[0].first, c.first);
    EXPECT_EQ(plan[0].end, c.endFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, TimeSpellingTest,
    ::testing::Values(SpellingCase{"3", "7", 132'300, 308'700},
                      SpellingCase{"1.5", "end", 66'150, kTenSecondFrames},
                      SpellingCase{"0:01.25", "0:00:02.0000227", 55'125, 88'201},
                      SpellingCase{"1000s", "2000s", 1'000, 2'000},
                      SpellingCase{"0.0000114", "0:0:9", 1, 396'900},   // 0.503 frames
                      SpellingCase{"0.0000113", "9.99999", 0, 441'000}  // 0.498 frames
                      ));

TEST_F(PlansTest, AnExactRangeHoldsTheBytesOfItsFrames) {
    const fs::path output = folder_ / "clip.wav";
    const RunResult run = RunSplitter({"range", SourcePath(), "1.5", "0:02.25", output.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Bytes source = ReadFile(SourcePath());
    const Bytes piece = ReadFile(output);
    const std::size_t from = kHeaderSize + 66'150 * kFrameBytes;
    const std::size_t to = kHeaderSize + 99'225 * kFrameBytes;
    // 1.5 * 44100 = 66,150 and 2.25 * 44100 = 99,225, so the piece is 33,075 frames or 132,300
    // bytes after its header. This has to be an ASSERT: std::equal below reads that many bytes
    // from piece.
    ASSERT_EQ(piece.size(), kHeaderSize + to - from);
    EXPECT_TRUE(std::equal(source.begin() + static_cast<std::ptrdiff_t>(from),
                           source.begin() + static_cast<std::ptrdiff_t>(to),
                           piece.begin() + static_cast<std::ptrdiff_t>(kHeaderSize)));
}

TEST_F(PlansTest, ADryRunPrintsEveryPieceAndItsName) {
    const RunResult run = RunSplitter({"every", SourcePath(), "4.5", Out().string(), "--names",
                                       "{source} {n:02} {start}", "--dry-run"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string out = Out().string();
    // 4.5 s is 198,450 frames. Two such pieces reach 396,900, and the third takes the 44,100
    // frames that are left. The colons of the printed times become dashes in the file names.
    EXPECT_EQ(run.out,
              "1\t0\t198450\t0:00:00.000\t0:00:04.500\t" + out + "/Song 01 00-00-00.000.wav\n" +
                  "2\t198450\t396900\t0:00:04.500\t0:00:09.000\t" + out +
                  "/Song 02 00-00-04.500.wav\n" + "3\t396900\t441000\t0:00:09.000\t0:00:10.000\t" +
                  out + "/Song 03 00-00-09.000.wav\n");
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(PlansTest, ProportionalKeepsTheWholeSecondRule) {
    // Laid over 10 whole seconds in proportion, the last piece of "every 3" starts a frame early.
    EXPECT_EQ(DryRun({"every", SourcePath(), "3", Out().string(), "--proportional"}).back().first,
              396'899);
    EXPECT_EQ(DryRun({"every", SourcePath(), "3", Out().string()}).back().first, 396'900);
}

struct ListCase {
    std::string name;
    std::string list;
    std::vector<std::string> options;
    std::vector<PlanLine> pieces;  // start and end times left out
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

// Track 2 has a pregap from INDEX 00 at 2 s, frame 88,200, to INDEX 01 at 4 s and 37 75ths, frame
// 4 * 44100 + 37 * 588 = 198,156. It has a performer of its own, while track 1 falls back on the
// album's.
const char* const kCueSheet = R"(PERFORMER "Band"
TITLE "Album"
FILE "Song.wav" WAVE
  TRACK 01 AUDIO
    TITLE "One"
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    TITLE "Two/Three"
    PERFORMER "Guest"
    INDEX 00 00:02:00
    INDEX 01 00:04:37
)";

class MarksTest : public PlansTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MarksTest, CutsAtTheListsPositions) {
    const ListCase& c = GetParam();
    std::vector<std::string> args{"marks", SourcePath(), WriteList("list.txt", c.list).string(),
                                  Out().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::vector<PlanLine> plan = DryRun(args);
    for (PlanLine& line : plan) {
        line.start.clear();
        line.stop.clear();
    }
    EXPECT_EQ(plan, c.pieces);
}

// By default the pregap stays at the end of track 1; prepend gives it to track 2, and split makes
// a piece of it. Points also yield the piece before the first one, which has no label, hence
// 1-.wav. Regions yield just their own spans, so 88,200 to 132,300 is in no piece. {i} counts from
// 0 and {n} from 1. The space before an empty label is dropped, and a .WAV in the template gets no
// second extension.
INSTANTIATE_TEST_SUITE_P(
    Lists, MarksTest,
    ::testing::Values(
        // 4 s and 37/75 s is 198,156 frames.
        ListCase{"CueSheet",
                 kCueSheet,
                 {"--names", "{n:02} {title} ({performer}, {album})"},
                 {{0, 198'156, "", "", "01 One (Band, Album).wav"},
                  {198'156, kTenSecondFrames, "", "", "02 Two-Three (Guest, Album).wav"}}},
        ListCase{
            "CuePregapPrepended",
            kCueSheet,
            {"--pregap", "prepend"},
            {{0, 88'200, "", "", "Song_0.wav"}, {88'200, kTenSecondFrames, "", "", "Song_1.wav"}}},
        ListCase{"CuePregapSplit",
                 kCueSheet,
                 {"--pregap=split"},
                 {{0, 88'200, "", "", "Song_0.wav"},
                  {88'200, 198'156, "", "", "Song_1.wav"},
                  {198'156, kTenSecondFrames, "", "", "Song_2.wav"}}},
        ListCase{"PointLabelsWithCommas",
                 "1,5\t1,5\tA\n4.25\t4.25\tB\n",
                 {"--names", "{n}-{label}"},
                 {{0, 66'150, "", "", "1-.wav"},
                  {66'150, 187'425, "", "", "2-A.wav"},
                  {187'425, kTenSecondFrames, "", "", "3-B.wav"}}},
        ListCase{"RegionLabels",
                 "1\t2\tA\n3\t3.5\tB\n",
                 {"--names", "{label}"},
                 {{44'100, 88'200, "", "", "A.wav"}, {132'300, 154'350, "", "", "B.wav"}}},
        ListCase{"PlainList",
                 "# marks\n2\n0:05.5\tChorus\n",
                 {"--names", "{i} {label}.WAV"},
                 {{0, 88'200, "", "", "0.WAV"},
                  {88'200, 242'550, "", "", "1.WAV"},
                  {242'550, kTenSecondFrames, "", "", "2 Chorus.WAV"}}}),
    [](const auto& test) { return test.param.name; });

struct RefusedCase {
    std::string name;
    std::string list;
    std::vector<std::string> options;
    std::string says;  // the refusal names the list, then this
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedListTest : public PlansTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedListTest, NamesTheCauseAndWritesNothing) {
    const RefusedCase& c = GetParam();
    const fs::path list = WriteList("list.txt", c.list);
    std::vector<std::string> args{"marks", SourcePath(), list.string(), Out().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = RunSplitter(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("korvane-split: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(Out()));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedListTest,
    ::testing::Values(
        RefusedCase{"OutOfOrder", "5\n3\n", {}, "list.txt: line 2: "},
        RefusedCase{"Duplicate", "1\t1\tA\n1\t1\tB\n", {}, "list.txt: line 2: "},
        RefusedCase{"PastTheEnd", "# a list\n2\n\n12\n", {}, "list.txt: line 4: "},
        RefusedCase{"NoTime", "2\nsoon\n", {}, "list.txt: line 2: "},
        // A list that cuts nothing is refused, not taken for the whole file in one piece.
        RefusedCase{"EmptyList", "", {}, "list.txt: the list holds no position"},
        RefusedCase{"OnlyComments", "# to do\n\n", {}, "list.txt: the list holds no position"},
        RefusedCase{"CueIndexPastTheEnd",
                    "FILE \"Song.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                    " TRACK 02 AUDIO\n  INDEX 01 00:11:00\n",
                    {},
                    "list.txt: line 5: "},
        // Two pieces of one name, a name with a folder in it, an empty name: nothing is made.
        RefusedCase{"SameNameTwice", "2\n4\n", {"--names", "take"}, "--names 'take': "},
        RefusedCase{"SlashInTemplate", "2\n", {"--names", "a/{n}"}, "--names 'a/{n}': "},
        RefusedCase{"EmptyName", "2\n", {"--names", "{label}"}, "--names '{label}': "}),
    [](const auto& test) { return test.param.name; });

TEST_F(PlansTest, OnlyTheTracksOfTheSourcesFileAreCutAndTheRestIsNamed) {
    const fs::path list =
        WriteList("two.cue",
                  "FILE \"Other.wav\" WAVE\n TRACK 01 AUDIO\n  INDEX 01 00:00:00\n"
                  "FILE \"song.WAV\" WAVE\n TRACK 02 AUDIO\n  INDEX 01 00:00:00\n"
                  " TRACK 03 AUDIO\n  INDEX 01 00:03:00\n");
    const RunResult run =
        RunSplitter({"marks", SourcePath(), list.string(), Out().string(), "--names", "{n}"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(msg::kSplittingDone) + "\n");
    EXPECT_EQ(run.err.rfind("korvane-split: " + list.string() + ": ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("Other.wav"), std::string::npos) << run.err;
    EXPECT_EQ(SampleBytes(Out() / "1.wav").size(), 132'300 * kFrameBytes);
    EXPECT_EQ(SampleBytes(Out() / "2.wav").size(), 308'700 * kFrameBytes);
}

// --- Silences ----------------------------------------------------------------------------------

constexpr std::uint32_t kRate = 8000;

// Mono 16-bit at 8 kHz: a tone for each span of seconds in sound, silence between.
Bytes WavOfSounds(double seconds, const std::vector<std::pair<double, double>>& sounds) {
    const auto frames = static_cast<std::uint32_t>(seconds * kRate);
    Bytes wav = MakeCanonicalWav({1, kRate, 16, 1}, frames);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double value = 0;
        // Spans are half-open: a sound that ends at 1 s leaves frame 8000 silent.
        for (const auto& [from, to] : sounds) {
            if (t >= from && t < to) {
                value = 0.5 * std::sin(2 * std::numbers::pi * 440 * t);
            }
        }
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
        // WAV samples are little-endian, low byte first: frame 3 goes to bytes 50 and 51 of the
        // file.
        wav[kHeaderSize + std::size_t{2} * i] = static_cast<std::uint8_t>(sample & 0xFF);
        wav[kHeaderSize + std::size_t{2} * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xFF);
    }
    return wav;
}

class SilenceTest : public PlansTest {
  protected:
    // Replaces the SetUp of PlansTest without calling it, so there is no Song.wav in these tests
    // and Side() is the source.
    void SetUp() override {
        // Sound in [0, 1), [2.5, 4.5) and [6.5, 7.5) of 8 seconds: gaps of 1.5 and 2 seconds.
        WriteFile(Side(), WavOfSounds(8, {{0, 1}, {2.5, 4.5}, {6.5, 7.5}}));
    }
    std::string Side() const { return (folder_ / "Side.wav").string(); }
    // Cutting Side.wav with the silence options given into a/, and at the label file into b/,
    // gives the same three pieces.
    void ExpectMarksCutAsSilenceDoes(const fs::path& labels,
                                     const std::vector<std::string>& options) {
        std::vector<std::string> silence = {"silence", Side(), (folder_ / "a").string()};
        silence.insert(silence.end(), options.begin(), options.end());
        const RunResult cut = RunSplitter(silence);
        const RunResult again =
            RunSplitter({"marks", Side(), labels.string(), (folder_ / "b").string()});
        // A failed ASSERT here returns from this helper alone, and the test that called it goes
        // on.
        ASSERT_EQ(cut.exitCode, 0) << cut.err;
        ASSERT_EQ(again.exitCode, 0) << again.err;
        for (const char* name : {"Side_0.wav", "Side_1.wav", "Side_2.wav"}) {
            EXPECT_EQ(SampleBytes(folder_ / "a" / name), SampleBytes(folder_ / "b" / name)) << name;
        }
    }
};

TEST_F(SilenceTest, CutsFallInsideTheGapsAndThePiecesHoldEverySample) {
    const std::vector<PlanLine> plan = DryRun({"silence", Side(), Out().string()});
    ASSERT_EQ(plan.size(), 3u);
    // The exact spot is left open: the first cut has to lie between frames 8,000 and 20,000, the
    // second between 36,000 and 52,000. The silence from 7.5 s to the end has no sound after it
    // and makes no cut, so the last piece ends at 64,000.
    EXPECT_GT(plan[0].end, 1 * kRate);
    EXPECT_LT(plan[0].end, 2.5 * kRate);
    EXPECT_GT(plan[1].end, 4.5 * kRate);
    EXPECT_LT(plan[1].end, 6.5 * kRate);
    EXPECT_EQ(plan[2].end, 8 * kRate);

    const RunResult run = RunSplitter({"silence", Side(), Out().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Bytes joined;
    for (const char* name : {"Side_0.wav", "Side_1.wav", "Side_2.wav"}) {
        const Bytes piece = SampleBytes(Out() / name);
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    EXPECT_TRUE(joined == SampleBytes(Side()));
}

TEST_F(SilenceTest, OptionsChooseTheGapsAndTrimThePieces) {
    // Only the longer gap with two pieces; a gap of 1.5 s is too short at --min-silence 1.75.
    for (const auto& options : {std::vector<std::string>{"--pieces", "2"},
                                std::vector<std::string>{"--min-silence", "1.75"}}) {
        std::vector<std::string> args{"silence", Side(), Out().string()};
        args.insert(args.end(), options.begin(), options.end());
        const std::vector<PlanLine> plan = DryRun(args);
        ASSERT_EQ(plan.size(), 2u) << options[0];
        // Either option leaves just the 2-second gap that starts at 4.5 s, so the one cut has to
        // fall after the second sound.
        EXPECT_GT(plan[0].end, 4.5 * kRate);
    }
    // Each piece trimmed to its sound and 0.1 s on each side.
    const std::vector<PlanLine> trimmed =
        DryRun({"silence", Side(), Out().string(), "--trim", "800s"});
    ASSERT_EQ(trimmed.size(), 3u);
    EXPECT_EQ(trimmed[0].first, 0);
    // 800s is 800 frames, 0.1 s at 8 kHz. The first piece ends at 1.1 * 8000 = 8,800 and the
    // second starts at 2.4 * 8000 = 19,200. The tone at 2.5 s begins on a zero crossing (2.5 * 440
    // = 1100 whole cycles), so its first sample is nearly silent; the tolerance of two frames
    // leaves room for such an edge.
    EXPECT_NEAR(static_cast<double>(trimmed[0].end), 1.1 * kRate, 2);
    EXPECT_NEAR(static_cast<double>(trimmed[1].first), 2.4 * kRate, 2);
    EXPECT_NEAR(static_cast<double>(trimmed[2].end), 7.6 * kRate, 2);
}

TEST_F(SilenceTest, MarksPrintedAreALabelFileThatMarksCutsTheSameWay) {
    const RunResult marks = RunSplitter({"silence", Side(), "--marks"});
    ASSERT_EQ(marks.exitCode, 0) << marks.err;
    const fs::path labels = WriteList("Side.txt", marks.out);
    EXPECT_EQ(std::count(marks.out.begin(), marks.out.end(), '\n'), 2) << marks.out;

    // The six decimals of a label file lose nothing here: a frame at 8 kHz is 0.000125 s, so a
    // time read back gives the same frame.
    ExpectMarksCutAsSilenceDoes(labels, {});
}

TEST_F(SilenceTest, TrimmedMarksAreRegionsThatMarksCutsTheSameWay) {
    const RunResult marks = RunSplitter({"silence", Side(), "--marks", "--trim", "800s"});
    ASSERT_EQ(marks.exitCode, 0) << marks.err;
    // Regions: the first from the start to its sound and 0.1 s more.
    EXPECT_EQ(marks.out.rfind("0.000000\t1.100000\t\n", 0), 0u) << marks.out;
    // Trimmed pieces no longer touch, so one point between two of them would not be enough: each
    // of the three gets a line with its own start and end.
    EXPECT_EQ(std::count(marks.out.begin(), marks.out.end(), '\n'), 3) << marks.out;
    const fs::path labels = WriteList("Side.txt", marks.out);

    ExpectMarksCutAsSilenceDoes(labels, {"--trim", "800s"});
}

TEST_F(SilenceTest, OptionsThatCanNotBeMetSayWhatWasFound) {
    // Ten pieces need nine gaps, and Side.wav has two. That is a notice on stderr, not an error:
    // the exit code stays 0 and the cut uses the gaps there are.
    const RunResult fewer =
        RunSplitter({"silence", Side(), Out().string(), "--pieces", "10", "--dry-run"});
    EXPECT_EQ(fewer.exitCode, 0) << fewer.err;
    EXPECT_EQ(fewer.err, "korvane-split: " + Side() +
                             ": 2 gaps of silence found for --pieces 10, so the WAV file is cut "
                             "into 3 pieces\n");

    // 9 s is more than the 8 s of the whole file, so no cut can leave a piece that is long enough.
    // The run is refused instead of writing the file out uncut.
    const RunResult joined = RunSplitter({"silence", Side(), Out().string(), "--min-piece", "9"});
    EXPECT_EQ(joined.exitCode, 1);
    EXPECT_NE(joined.err.find("Every piece between the gaps of silence is shorter than "
                              "--min-piece"),
              std::string::npos)
        << joined.err;
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(SilenceTest, FilesWithNothingToCutBetweenAreRefusedWithTheReason) {
    struct Case {
        std::string name;
        Bytes wav;
        std::string says;
    };
    // One file without a gap, one without a sound and one in a coding the search does not take:
    // each has to be refused with a reason of its own.
    const Case cases[] = {
        {"tone.wav", WavOfSounds(3, {{0, 3}}), "No gap of silence was found"},
        {"quiet.wav", WavOfSounds(3, {}), "silent throughout"},
        {"mulaw.wav", MakeCanonicalWav({1, kRate, 8, 7}, 8000), "PCM and float samples only"},
    };
    for (const Case& c : cases) {
        WriteFile(folder_ / c.name, c.wav);
        const RunResult run = RunSplitter({"silence", (folder_ / c.name).string(), Out().string()});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.err.rfind("korvane-split: " + (folder_ / c.name).string() + ": ", 0), 0u)
            << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Out()));
    }
}

// --- The documents' examples --------------------------------------------------------------------

std::string ReadText(const fs::path& path) {
    const Bytes bytes = ReadFile(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the very end adds no empty line, but blank lines within the text are kept.
    // DocumentedExamples needs them to see where the examples in the help end.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The command lines of each document's examples, as a user would type them.
std::vector<std::pair<std::string, std::vector<std::string>>> DocumentedExamples() {
    const fs::path root = KORVANE_SOURCE_DIR;
    std::vector<std::string> readme;
    bool inShell = false;
    for (const std::string& line : Lines(ReadText(root / "README.md"))) {
        // Each fence line sets the state anew: the sh fence turns it on, and a closing fence or
        // one for another language turns it off.
        if (line.rfind("```", 0) == 0) {
            inShell = line == "```sh";
        } else if (inShell && line.rfind("korvane-split ", 0) == 0) {
            readme.push_back(line);
        }
    }
    std::vector<std::string> manual;
    bool inExamples = false;
    for (std::string line : Lines(ReadText(root / "packaging" / "korvane-split.1.in"))) {
        if (line.rfind(".SH", 0) == 0) {
            inExamples = line == ".SH EXAMPLES";
        } else if (inExamples && line.rfind("korvane", 0) == 0) {
            // The manual's source writes a hyphen as \- and a user types it bare, so \-\-names has
            // to become --names. Each round erases one backslash, so the search comes to an end.
            for (auto at = line.find("\\-"); at != std::string::npos; at = line.find("\\-")) {
                line.erase(at, 1);
            }
            manual.push_back(line);
        }
    }
    std::vector<std::string> help;
    bool inHelp = false;
    for (const std::string& line : Lines(std::string(UsageText()))) {
        if (line == "Examples:") {
            inHelp = true;
        } else if (inHelp && line.rfind("  korvane-split ", 0) == 0) {
            help.push_back(line.substr(2));
        } else if (inHelp && line.empty()) {
            // A blank line closes the examples, so commands further down in the help are not
            // picked up.
            inHelp = false;
        }
    }
    return {{"README.md", readme}, {"korvane-split.1", manual}, {"--help", help}};
}

TEST(DocumentedExamplesTest, EveryExampleRunsAsWritten) {
    // Absolute, since the examples run after a cd into the temporary folder, where a relative
    // entry in PATH would point elsewhere.
    const fs::path program = fs::absolute(KORVANE_SPLIT_PATH);
    for (const auto& [document, examples] : DocumentedExamples()) {
        SCOPED_TRACE(document);
        // Without this, a changed heading or fence that yields no examples would let the loop
        // below pass without running anything.
        ASSERT_GE(examples.size(), 4u);
        // Each document starts with a fresh folder, and its examples share it in the order
        // written, so one can use files that an earlier one made.
        TempFolder folder;
        // A three-minute song, an album with its cue sheet and a side with gaps of 2.5 seconds.
        WriteFile(folder / "Song.wav", MakeCanonicalWav({1, kRate, 16, 1}, 180 * kRate));
        WriteFile(folder / "Album.wav", MakeCanonicalWav({2, 44100, 16, 1}, 30 * 44100));
        const std::string cue =
            "TITLE \"Album\"\nFILE \"Album.wav\" WAVE\n"
            "  TRACK 01 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:00:00\n"
            "  TRACK 02 AUDIO\n    TITLE \"Song\"\n    INDEX 01 00:10:30\n";
        WriteFile(folder / "Album.cue", Bytes(cue.begin(), cue.end()));
        WriteFile(folder / "Side.wav", WavOfSounds(14, {{0, 3}, {5.5, 9}, {11.5, 14}}));
        // A field recorder's take: three tracks named in its iXML.
        std::string ixml = "<BWFXML><TRACK_LIST><TRACK_COUNT>3</TRACK_COUNT>";
        for (const char* name : {"Boom", "Lav", "Mix"}) {
            ixml += std::string("<TRACK><NAME>") + name + "</NAME></TRACK>";
        }
        ixml += "</TRACK_LIST></BWFXML>";
        WriteFile(folder / "Take.wav", ::korvane::test::WavBuilder()
                                           .Fmt({3, 48000, 24, 1})
                                           .Chunk("iXML", Bytes(ixml.begin(), ixml.end()))
                                           .Data(48000)
                                           .Build());
        for (const std::string& example : examples) {
            std::string output;
            // sh takes the arguments after the script as $0, $1 and $2: the program's folder goes
            // to the front of PATH and the temporary folder becomes the working one. exec 2>&1
            // joins stderr to the captured output. The example comes last, so its exit status is
            // the shell's.
            const int status =
                RunTool({"sh", "-c", "PATH=\"$1:$PATH\"; cd \"$2\" && exec 2>&1; " + example, "sh",
                         program.parent_path().string(), folder.path().string()},
                        &output);
            EXPECT_EQ(status, 0) << example << "\n" << output;
        }
        // These checks run for each document, so each has to hold the examples that make these
        // files. Chorus.wav is 75 s of mono 16-bit sound: 44 + 75 * 8000 * 2 = 1,200,044 bytes.
        EXPECT_EQ(ReadFile(folder / "Chorus.wav").size(),
                  kHeaderSize + std::size_t{75} * kRate * 2);
        EXPECT_TRUE(fs::exists(folder / "pieces" / "Song_3.wav"));
        EXPECT_TRUE(fs::exists(folder / "tracks" / "02 Song.wav"));
        EXPECT_TRUE(fs::exists(folder / "mono" / "Take_Lav.wav"));
        EXPECT_TRUE(fs::exists(folder / "stems" / "1+2 Boom+Lav.wav"));
        EXPECT_EQ(ReadFile(folder / "Whole.wav"), ReadFile(folder / "Album.wav"));
    }
}

}  // namespace
}  // namespace korvane::cli::test
