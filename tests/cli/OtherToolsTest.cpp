// Pieces of WAV files written by other programs: each piece must decode, and together the pieces
// must hold exactly the source's samples.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;

struct MakerCase {
    std::string name;
    std::vector<std::string> command;  // "OUT" stands for the file to write
    friend void PrintTo(const MakerCase& c, std::ostream* os) { *os << c.name; }
};

// Mono 16-bit, 48,006 bytes or 24,003 frames. i * 7 alone repeats after 256 bytes; i >> 8 raises
// each block by one, so byte 0 is 0 and byte 256 is 1, and samples taken a block off would not
// match. With python3 -c, sys.argv[1] is the first argument after the script.
const char* const kPythonWave = R"(
import sys, wave
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(bytes((i * 7 + (i >> 8)) & 255 for i in range(2 * 8000 * 3 + 6)))
)";

// Works on its own copy, so the test case keeps its "OUT". An argument has to be exactly OUT to be
// replaced; a longer one holding those letters stays.
std::vector<std::string> Substituted(std::vector<std::string> args, const std::string& out) {
    for (std::string& arg : args) {
        if (arg == "OUT") {
            arg = out;
        }
    }
    return args;
}

// The samples of a WAV file as sox decodes them, in the file's own encoding.
Bytes DecodedSamples(const fs::path& wav, const fs::path& raw) {
    // Raw output has no header, so the samples of several pieces can be joined end to end. A
    // function that returns a value can not use ASSERT: a failed sox is recorded and the file is
    // still read.
    EXPECT_EQ(RunTool({"sox", wav.string(), "-t", "raw", raw.string()}), 0) << wav;
    return ReadFile(raw);
}

class OtherToolsTest : public ::testing::TestWithParam<MakerCase> {};

TEST_P(OtherToolsTest, PiecesDecodeAndHoldTheSourceSamples) {
    const MakerCase& c = GetParam();
    if (!ToolAvailable(c.command.front()) || !ToolAvailable("sox")) {
        GTEST_SKIP() << c.command.front() << " or sox is not installed";
    }
    TempFolder folder;
    const fs::path source = folder / "made.wav";
    ASSERT_EQ(RunTool(Substituted(c.command, source.string())), 0);

    const fs::path pieces = folder / "pieces";
    fs::create_directory(pieces);
    const RunResult run = RunSplitter({"parts", source.string(), "3", pieces.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;

    Bytes joined;
    // The pieces take the source's stem and count from 0. piece.raw is written anew in each round,
    // after the last round's bytes have been read into memory.
    for (int i = 0; i < 3; ++i) {
        const fs::path piece = pieces / ("made_" + std::to_string(i) + ".wav");
        const Bytes samples = DecodedSamples(piece, folder / "piece.raw");
        // An empty piece would leave the joined bytes as they are, so the comparison below could
        // not show it.
        EXPECT_FALSE(samples.empty()) << piece;
        joined.insert(joined.end(), samples.begin(), samples.end());
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both buffers; the 16-bit stereo
    // source alone is 3 * 44100 * 4 = 529,200 bytes.
    EXPECT_TRUE(joined == DecodedSamples(source, folder / "source.raw"))
        << "the pieces' samples differ from the source's";
}

// The frame sizes are 4, 8, 3, 32 and 2 bytes in this order, so the pieces have to be cut on a
// different boundary in each case.
INSTANTIATE_TEST_SUITE_P(
    Makers, OtherToolsTest,
    ::testing::Values(MakerCase{"SoxStereo16",
                                {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "OUT", "synth",
                                 "3", "sine", "440"}},
                      MakerCase{"SoxFloatWithFactChunk",
                                {"sox", "-n", "-r", "22050", "-c", "2", "-e", "floating-point",
                                 "-b", "32", "OUT", "synth", "2", "noise"}},
                      MakerCase{"SoxMono24",
                                {"sox", "-n", "-r", "48000", "-c", "1", "-b", "24", "OUT", "synth",
                                 "2", "sine", "300"}},
                      MakerCase{"SoxEightChannel32",
                                {"sox", "-n", "-r", "8000", "-c", "8", "-b", "32", "OUT", "synth",
                                 "2", "noise"}},
                      MakerCase{"PythonWave", {"python3", "-c", kPythonWave, "OUT"}}),
    [](const auto& test) { return test.param.name; });

TEST(AlbumTest, TwentyTracksFromACueSheetHoldTheirLengthsAndTags) {
    if (!ToolAvailable("sox")) {
        GTEST_SKIP() << "sox is not installed";
    }
    TempFolder folder;
    const fs::path album = folder / "Album.wav";
    // 41 seconds of CD audio; track k starts at 2 seconds and k * 7 75ths of a second times k.
    constexpr int kTracks = 20;
    constexpr std::int64_t kFrames = 41 * 44'100;
    WriteFile(album, ::korvane::test::MakeCanonicalWav({2, 44100, 16, 1}, kFrames));
    std::string sheet = "PERFORMER \"The Band\"\nTITLE \"Twenty\"\nFILE \"Album.wav\" WAVE\n";
    std::vector<std::int64_t> starts;
    for (int k = 0; k < kTracks; ++k) {
        // Track 20 (k = 19) starts at 2850 + 133 % 75 = 2908 75ths, which the sheet writes as
        // 00:38:58. One 75th is 44100 / 75 = 588 frames, so each start is a whole frame, here
        // 1,709,904.
        const int at = k * 150 + (k * 7) % 75;  // in 75ths of a second
        starts.push_back(std::int64_t{at} * 588);
        char line[128];
        (void)std::snprintf(
            line, sizeof line,
            "  TRACK %02d AUDIO\n    TITLE \"Song %d\"\n    INDEX 01 %02d:%02d:%02d\n", k + 1,
            k + 1, at / 75 / 60, at / 75 % 60, at % 75);
        sheet += line;
    }
    // The album's end closes the list, so starts[k + 1] - starts[k] is the length of the last
    // track too: 1,808,100 - 1,709,904 = 98,196.
    starts.push_back(kFrames);
    WriteFile(folder / "Album.cue", Bytes(sheet.begin(), sheet.end()));

    const fs::path tracks = folder / "tracks";
    const RunResult run = RunSplitter({"marks", album.string(), (folder / "Album.cue").string(),
                                       tracks.string(), "--names", "{n:02} {title}"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int k = 0; k < kTracks; ++k) {
        const fs::path track = tracks / ((k < 9 ? "0" : "") + std::to_string(k + 1) + " Song " +
                                         std::to_string(k + 1) + ".wav");
        std::string samples;
        ASSERT_EQ(RunTool({"sox", "--i", "-s", track.string()}, &samples), 0) << track;
        EXPECT_EQ(std::stoll(samples),
                  starts[static_cast<std::size_t>(k) + 1] - starts[static_cast<std::size_t>(k)])
            << track;
    }
    // mediainfo shows INAM as the title, ITRK under its own id and IART as the "Director".
    if (ToolAvailable("mediainfo")) {
        std::string tags;
        ASSERT_EQ(RunTool({"mediainfo", "--Inform=General;%Title%|%ITRK%|%Director%",
                           (tracks / "03 Song 3.wav").string()},
                          &tags),
                  0);
        // The sheet names a performer for the album alone, and track 3 still carries it. The track
        // number is stored without the leading zero of the file name.
        EXPECT_EQ(tags, "Song 3|3|The Band\n");
    }
}

}  // namespace
}  // namespace korvane::cli::test
