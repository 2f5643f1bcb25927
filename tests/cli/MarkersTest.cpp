// korvane-split markers and marks with a WAV file as the list: a file's own markers printed, cut
// at byte-exact, replaced in place from every kind of cut list, and refused where the file can
// not be written.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "tests/support/MarkerFixtures.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;
using ::korvane::test::AdtlBody;
using ::korvane::test::CueBody;
using ::korvane::test::LablEntry;
using ::korvane::test::LtxtEntry;
using ::korvane::test::PcmFormat;
using ::korvane::test::SmplBody;
using ::korvane::test::WavBuilder;

// Two seconds of 16-bit stereo at 8000 Hz with the markers given after the data.
Bytes WavWith(const Bytes& cue, const Bytes& adtl, const Bytes& smpl = {}) {
    WavBuilder builder;
    builder.Fmt(PcmFormat{2, 8000, 16}).Data(16000);
    // An empty body leaves its chunk out instead of writing one of size zero, so WavWith({}, {})
    // gets no marker chunk at all.
    if (!cue.empty()) {
        builder.Chunk("cue ", cue);
    }
    if (!adtl.empty()) {
        builder.Chunk("list", adtl);
    }
    if (!smpl.empty()) {
        builder.Chunk("smpl", smpl);
    }
    return builder.Build();
}

// Two points, at 4000 / 8000 = 0.5 s and 12000 / 8000 = 1.5 s. Two entries share cue id 2: the
// plain one becomes its label, the "note" one its note.
Bytes PointsWav() {
    return WavWith(
        CueBody({{1, 4000}, {2, 12000}}),
        AdtlBody({LablEntry(1, "Verse"), LablEntry(2, "Chorus"), LablEntry(2, "loud", "note")}));
}

// Cue 1 with its length of 6000 is the region 2000 to 8000, and cue 2, from 3000 to 5000, lies
// inside it. Cue 3 has no length and stays a point, and the sampler loop adds a region without a
// label, 10000 to 14000.
Bytes RegionsWav() {
    return WavWith(CueBody({{1, 2000}, {2, 3000}, {3, 9000}}),
                   AdtlBody({LablEntry(1, "Take 1"), LtxtEntry(1, 6000), LablEntry(2, "Overlap"),
                             LtxtEntry(2, 2000), LablEntry(3, "a point")}),
                   SmplBody({{0, 10000, 14000}}));
}

// Members are initialized in the order they are declared, so folder must stay above wav, whose
// path is built from it.
struct Source {
    TempFolder folder;
    fs::path wav;
    explicit Source(const Bytes& bytes) : wav(folder / "take.wav") { WriteFile(wav, bytes); }
};

TEST(MarkersCommandTest, PrintsTheMarkersAsALabelFileOrAsJson) {
    const Source source(RegionsWav());
    const RunResult labels = RunSplitter({"markers", source.wav.string()});
    ASSERT_EQ(labels.exitCode, 0) << labels.err;
    // Times are frames over 8000 with six decimals, e.g. 3000 / 8000 = 0.375000. A point repeats
    // its time as its end, and the loop without a label still ends in a tab.
    EXPECT_EQ(labels.out,
              "0.250000\t1.000000\tTake 1\n"
              "0.375000\t0.625000\tOverlap\n"
              "1.125000\t1.125000\ta point\n"
              "1.250000\t1.750000\t\n");
    const Source points(PointsWav());
    const RunResult json = RunSplitter({"markers", points.wav.string(), "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out,
              "[\n  {\"start\": 4000, \"end\": 4000, \"label\": \"Verse\", \"note\": \"\"},\n"
              "  {\"start\": 12000, \"end\": 12000, \"label\": \"Chorus\", \"note\": \"loud\"}\n"
              "]\n");
    const Source none(WavWith({}, {}));
    const RunResult empty = RunSplitter({"markers", none.wav.string()});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
    EXPECT_NE(empty.err.find("holds no marker"), std::string::npos) << empty.err;
}

// The sample bytes of a WAV file made by korvane-split or the fixtures (its data chunk's body).
Bytes SamplesOf(const fs::path& wav) {
    const Bytes bytes = ReadFile(wav);
    // Chunks start at byte 12, after the RIFF id, the file's size and the WAVE id. Each has an
    // 8-byte header of id and body size, and the walk stops once fewer than 8 bytes are left.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = ReadLe32(bytes, at + 4);
        if (std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at) + 4) == "data") {
            return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at) + 8,
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
        }
        // Bodies are padded to an even length that the size field leaves out: a body of 5 bytes
        // moves the walk on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return {};
}

// A frame is 4 bytes, two channels of 16 bits, and endFrame is not part of the slice: frames 2000
// to 8000 are bytes 8000 to 32000.
Bytes Slice(const Bytes& samples, std::size_t firstFrame, std::size_t endFrame) {
    return Bytes(samples.begin() + static_cast<std::ptrdiff_t>(firstFrame * 4),
                 samples.begin() + static_cast<std::ptrdiff_t>(endFrame * 4));
}

TEST(MarkersCommandTest, MarksCutsASourceAtItsOwnMarkersByteExact) {
    const Source regions(RegionsWav());
    const Bytes samples = SamplesOf(regions.wav);
    const fs::path out = regions.folder / "regions";
    const RunResult cut = RunSplitter(
        {"marks", regions.wav.string(), regions.wav.string(), out.string(), "--names", "{n}"});
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    // Among regions a lone point has no length to cut, so it is reported and takes no number: the
    // loop that follows it becomes 3.wav and there is no 4.wav.
    EXPECT_NE(cut.err.find("a point) is passed over"), std::string::npos) << cut.err;
    EXPECT_EQ(SamplesOf(out / "1.wav"), Slice(samples, 2000, 8000));
    EXPECT_EQ(SamplesOf(out / "2.wav"), Slice(samples, 3000, 5000));
    EXPECT_EQ(SamplesOf(out / "3.wav"), Slice(samples, 10000, 14000));
    EXPECT_FALSE(fs::exists(out / "4.wav"));

    const Source points(PointsWav());
    const fs::path pieces = points.folder / "points";
    ASSERT_EQ(
        RunSplitter({"marks", points.wav.string(), points.wav.string(), pieces.string()}).exitCode,
        0);
    const Bytes all = SamplesOf(points.wav);
    // With points alone the pieces touch: two points give three pieces, from 0 to the end at
    // 16000. The default name counts from 0, unlike {n} above.
    EXPECT_EQ(SamplesOf(pieces / "take_0.wav"), Slice(all, 0, 4000));
    EXPECT_EQ(SamplesOf(pieces / "take_1.wav"), Slice(all, 4000, 12000));
    EXPECT_EQ(SamplesOf(pieces / "take_2.wav"), Slice(all, 12000, 16000));

    const RunResult json = RunSplitter(
        {"marks", points.wav.string(), points.wav.string(), "out", "--dry-run", "--json"});
    EXPECT_NE(json.out.find("{\"number\": 2, \"first_frame\": 4000, \"end_frame\": 12000, "
                            "\"start\": 0.500000, \"end\": 1.500000, \"output\": "
                            "\"out/take_1.wav\", \"label\": \"Verse\"}"),
              std::string::npos)
        << json.out;
}

struct ListCase {
    const char* name;
    const char* fileName;
    std::string text;  // empty: the list is a WAV file with markers
    friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }
};

class SetMarkersTest : public ::testing::TestWithParam<ListCase> {};

// The source starts with a marker at frame 100 that is in none of the lists. If --set kept it, a
// list of points would come back with one more cut in the second plan.
TEST_P(SetMarkersTest, TheSetMarkersCutAsTheListDoes) {
    const Source source(WavWith(CueBody({{5, 100}}), AdtlBody({LablEntry(5, "old")})));
    const fs::path list = source.folder / GetParam().fileName;
    if (GetParam().text.empty()) {
        WriteFile(list, RegionsWav());
    } else {
        WriteFile(list, Bytes(GetParam().text.begin(), GetParam().text.end()));
    }
    // This plan has to be made before --set, which rewrites the source that both plans cut.
    const RunResult planned =
        RunSplitter({"marks", source.wav.string(), list.string(), "out", "--dry-run"});
    ASSERT_EQ(planned.exitCode, 0) << planned.err;
    const Bytes samples = SamplesOf(source.wav);
    const RunResult set = RunSplitter({"markers", source.wav.string(), "--set", list.string()});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(SamplesOf(source.wav), samples);
    // Now the source is its own list. The plans hold frames, times and names, so equal output
    // means that the stored markers kept their exact positions.
    const RunResult again =
        RunSplitter({"marks", source.wav.string(), source.wav.string(), "out", "--dry-run"});
    EXPECT_EQ(again.out, planned.out);
    if (std::string(GetParam().fileName) == "take.txt") {
        EXPECT_EQ(RunSplitter({"markers", source.wav.string()}).out, GetParam().text);
    }
}

// The cue sheet's 00:01:00 is minutes, seconds and 75ths, so track 2 starts at 1 s, frame 8000.
// The plain list's 0.25 and 1.5 are frames 2000 and 12000.
INSTANTIATE_TEST_SUITE_P(
    Lists, SetMarkersTest,
    ::testing::Values(
        ListCase{"cueSheet", "take.cue",
                 "FILE \"take.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 "
                 "00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n"},
        ListCase{"labelPoints", "take.txt", "0.500000\t0.500000\tA\n1.000000\t1.000000\tB\n"},
        ListCase{"labelRegions", "take.txt", "0.500000\t1.000000\tA\n1.250000\t1.500000\tB\n"},
        ListCase{"plainList", "take.list", "0.25\tfirst\n1.5\n"},
        ListCase{"wavFile", "other.wav", ""}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SetMarkersTest, OtherProgramsStillReadTheFileAndACopyLeavesTheSourceAlone) {
    const Source source(PointsWav());
    const fs::path list = source.folder / "list.txt";
    WriteFile(list, Bytes{'1', '\t', 'X', '\n'});
    const Bytes before = ReadFile(source.wav);
    const fs::path copy = source.folder / "copy.wav";
    const RunResult copied = RunSplitter(
        {"markers", source.wav.string(), "--set", list.string(), "--output", copy.string()});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(ReadFile(source.wav), before);
    EXPECT_EQ(RunSplitter({"markers", copy.string()}).out, "1.000000\t1.000000\tX\n");
    EXPECT_EQ(fs::status(copy).permissions(), fs::status(source.wav).permissions());
    EXPECT_NE(RunSplitter({"markers", source.wav.string(), "--clear", "--output", copy.string()})
                  .exitCode,
              0);
    ASSERT_EQ(RunSplitter({"markers", source.wav.string(), "--set", list.string()}).exitCode, 0);
    // sox --i -s prints samples per channel, and ffprobe's duration_ts counts in sample periods
    // for WAV, so both should say 2 * 8000 = 16000. A tool that is not installed is passed over.
    for (const char* tool : {"sox", "ffprobe"}) {
        if (!ToolAvailable(tool)) {
            continue;
        }
        std::string out;
        const std::vector<std::string> args =
            std::string(tool) == "sox"
                ? std::vector<std::string>{"sox", "--i", "-s", source.wav.string()}
                : std::vector<std::string>{"ffprobe",
                                           "-v",
                                           "error",
                                           "-show_entries",
                                           "stream=duration_ts",
                                           "-of",
                                           "csv=p=0",
                                           source.wav.string()};
        ASSERT_EQ(RunTool(args, &out), 0) << tool;
        EXPECT_EQ(out.substr(0, out.find('\n')), "16000") << tool;
    }
}

TEST(SetMarkersTest, AReadOnlyFileOrFolderIsRefusedWithTheReason) {
    const Source source(PointsWav());
    const Bytes before = ReadFile(source.wav);
    fs::permissions(source.wav, fs::perms::owner_read | fs::perms::group_read);
    RunResult refused = RunSplitter({"markers", source.wav.string(), "--clear"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("read-only"), std::string::npos) << refused.err;
    fs::permissions(source.wav, fs::perms::owner_read | fs::perms::owner_write);
    // Read and execute let the file be reached, while nothing can be created in the folder. The
    // file itself is writable again, so this refusal must come from the folder.
    fs::permissions(source.folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    refused = RunSplitter({"markers", source.wav.string(), "--clear"});
    // Put back before the checks, so that the temporary folder can be emptied whatever they find.
    fs::permissions(source.folder.path(), fs::perms::owner_all);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("folder of the WAV file is read-only"), std::string::npos)
        << refused.err;
    EXPECT_EQ(ReadFile(source.wav), before);
}

}  // namespace
}  // namespace korvane::cli::test
