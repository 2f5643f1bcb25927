// Pieces of WAV files written by other programs: each piece must decode, and together the pieces
// must hold exactly the source's samples.

#include <gtest/gtest.h>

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

const char* const kPythonWave = R"(
import sys, wave
with wave.open(sys.argv[1], 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
    w.writeframes(bytes((i * 7 + (i >> 8)) & 255 for i in range(2 * 8000 * 3 + 6)))
)";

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
    for (int i = 0; i < 3; ++i) {
        const fs::path piece = pieces / ("made_" + std::to_string(i) + ".wav");
        const Bytes samples = DecodedSamples(piece, folder / "piece.raw");
        EXPECT_FALSE(samples.empty()) << piece;
        joined.insert(joined.end(), samples.begin(), samples.end());
    }
    EXPECT_TRUE(joined == DecodedSamples(source, folder / "source.raw"))
        << "the pieces' samples differ from the source's";
}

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

}  // namespace
}  // namespace korvane::cli::test
