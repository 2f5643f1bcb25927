// korvane-split --snap: every cut of a command moved to a zero crossing, a CD sector or the
// quietest 10 ms near it, run as a program on files made in a temporary folder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "tests/engine/SampleFixtures.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;
using ::korvane::test::Channels;
using ::korvane::test::MakeBlockFormatWav;
using ::korvane::test::MakeSampleWav;
using ::korvane::test::PcmFormat;

constexpr std::uint32_t kRate = 44100;
constexpr PcmFormat kStereo16{2, kRate, 16, 1};
constexpr std::size_t kThreeSeconds = std::size_t{3} * kRate;

// The fields of each line of a dry run.
std::vector<std::vector<std::string>> PlanFields(const std::string& out) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::vector<std::string> fields;
        std::istringstream row(text);
        for (std::string field; std::getline(row, field, '\t');) {
            fields.push_back(field);
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

// The sum of the channels of each frame of a 16-bit file's data chunk.
std::vector<int> FrameSums(const fs::path& wav, int channels) {
    const Bytes bytes = ReadFile(wav);
    const RawPcmSource data = ::korvane::test::BlocksOf(bytes);
    std::vector<int> sums;
    for (auto p = static_cast<std::size_t>(data.dataStart);
         p + 2 * static_cast<std::size_t>(channels) <= static_cast<std::size_t>(data.dataEnd);) {
        int sum = 0;
        for (int c = 0; c < channels; ++c, p += 2) {
            std::int16_t v = 0;
            std::memcpy(&v, bytes.data() + p, 2);
            sum += v;
        }
        sums.push_back(sum);
    }
    return sums;
}

class SnapTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) const {
        WriteFile(folder_ / name, bytes);
        return (folder_ / name).string();
    }
    std::string Out() const { return (folder_ / "out").string(); }

    TempFolder folder_;
};

// Three seconds of a 37 Hz sine on both channels: it crosses zero every 596 frames.
Bytes SineWav() {
    std::vector<double> sine(kThreeSeconds);
    for (std::size_t n = 0; n < sine.size(); ++n) {
        sine[n] = 0.7 * std::sin(2 * std::numbers::pi * 37.0 * static_cast<double>(n) / kRate);
    }
    return MakeSampleWav(kStereo16, {sine, sine});
}

TEST_F(SnapTest, ZeroMovesEveryCutOntoACrossingAndTheDryRunSaysHowFar) {
    const std::string source = Write("Sine.wav", SineWav());
    const RunResult plain = RunSplitter({"parts", source, "5", Out(), "--dry-run"});
    const RunResult snapped =
        RunSplitter({"parts", source, "5", Out(), "--dry-run", "--snap", "zero"});
    ASSERT_EQ(snapped.exitCode, 0) << snapped.err;
    const auto before = PlanFields(plain.out);
    const auto after = PlanFields(snapped.out);
    ASSERT_EQ(after.size(), 5u);
    bool anyMoved = false;
    for (std::size_t i = 0; i < after.size(); ++i) {
        ASSERT_EQ(after[i].size(), 8u) << snapped.out;  // the plan's six fields and two moves
        const std::int64_t moved = std::stoll(after[i][1]) - std::stoll(before[i][1]);
        EXPECT_EQ(std::stoll(after[i][6]), moved);
        EXPECT_EQ(std::stoll(after[i][7]), std::stoll(after[i][2]) - std::stoll(before[i][2]));
        EXPECT_LE(std::abs(moved), 441);  // within 10 ms
        anyMoved = anyMoved || moved != 0;
    }
    EXPECT_TRUE(anyMoved);
    EXPECT_EQ(after.front()[6], "0");  // the data's ends stay
    EXPECT_EQ(after.back()[7], "0");

    // Written, each piece after the first starts at a sign change of the channels' sum.
    const RunResult cut = RunSplitter({"parts", source, "5", Out(), "--snap", "zero"});
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    for (int i = 1; i < 5; ++i) {
        const std::vector<int> previous =
            FrameSums(fs::path(Out()) / ("Sine_" + std::to_string(i - 1) + ".wav"), 2);
        const std::vector<int> piece =
            FrameSums(fs::path(Out()) / ("Sine_" + std::to_string(i) + ".wav"), 2);
        ASSERT_GE(piece.size(), 2u);
        const bool crossesIn = (previous.back() < 0) != (piece[0] < 0) ||
                               (piece[0] < 0) != (piece[1] < 0) || piece[0] == 0;
        EXPECT_TRUE(crossesIn) << "piece " << i << " starts at " << piece[0];
        EXPECT_LE(std::abs(piece[0]),
                  2 * 0.7 * 32768 * std::sin(std::numbers::pi * 37 / kRate) + 2);
    }
}

TEST_F(SnapTest, CdPutsTheCutsOnSectorsAndRefusesWhatItCanNotPlace) {
    const std::string source = Write("Song.wav", MakeTenSecondWav());
    // 1.51 s is frame 66591, 113.25 sectors; 2.73 s is frame 120393, 204.75 sectors.
    const RunResult range =
        RunSplitter({"range", source, "1.51", "2.73", (folder_ / "r.wav").string(), "--snap", "cd",
                     "--dry-run"});
    ASSERT_EQ(range.exitCode, 0) << range.err;
    const auto fields = PlanFields(range.out);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0][1], std::to_string(113 * 588));
    EXPECT_EQ(fields[0][2], std::to_string(205 * 588));
    EXPECT_EQ(fields[0][6], "-147");
    EXPECT_EQ(fields[0][7], "+147");

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::string at48k = Write("48k.wav", MakeSampleWav({2, 48000, 16, 1}, {{0, 0}, {0, 0}}));
    const std::string gsm = Write("gsm.wav", MakeBlockFormatWav({}, 100, 32'000));
    // Cuts at frames 1 and 2: no sector starts between the data's start and the next cut.
    const std::string close = Write("close.txt", {'1', 's', '\n', '2', 's', '\n'});
    for (const Case& c : {
             Case{{"parts", at48k, "2", Out(), "--snap", "cd"}, "44100 Hz"},
             Case{{"parts", gsm, "2", Out(), "--snap", "zero"}, "block format"},
             Case{{"parts", gsm, "2", Out(), "--snap", "cd"}, "block format"},
             Case{{"marks", source, close, Out(), "--snap", "cd"}, "too close"},
         }) {
        const RunResult run = RunSplitter(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.args[1];
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(Out()));
    }
}

TEST_F(SnapTest, SilenceMovesACutToTheQuietest10MsWithinItsWindow) {
    // Three seconds of a tone of constant level, quiet for 20 ms from 1.3 s.
    std::vector<double> tone(kThreeSeconds);
    for (std::size_t n = 0; n < tone.size(); ++n) {
        const bool quiet = n >= 57'330 && n < 58'212;
        tone[n] = (n % 2 == 0 ? 1 : -1) * (quiet ? 0.001 : 0.5);
    }
    const std::string source = Write("Tone.wav", MakeSampleWav(kStereo16, {tone, tone}));
    const std::string list = Write("cuts.txt", {'1', '\n', '2', '\n'});
    const RunResult run =
        RunSplitter({"marks", source, list, Out(), "--snap", "silence:0.5", "--dry-run", "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 1 s moves to the middle of the first quiet 10 ms (220 frames into it); 2 s is 0.7 s away
    // from it, beyond the window, and stays.
    EXPECT_NE(run.out.find("\"end_frame\": 57550, \"start\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"first_moved\": 0, \"end_moved\": 13450"), std::string::npos);
    EXPECT_NE(run.out.find("\"first_moved\": 13450, \"end_moved\": 0"), std::string::npos);
    EXPECT_NE(run.out.find("\"first_frame\": 88200"), std::string::npos);
    // The default window of 2 s reaches it from 2 s as well; the second cut may not land on the
    // first, so it takes the quietest stretch after it.
    const RunResult wide =
        RunSplitter({"marks", source, list, Out(), "--snap", "silence", "--dry-run"});
    ASSERT_EQ(wide.exitCode, 0) << wide.err;
    const auto fields = PlanFields(wide.out);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0][2], "57550");
    EXPECT_EQ(fields[1][2], std::to_string(58212 - 441 + 220));
}

TEST_F(SnapTest, TheSilenceSearchsPrintedCutsAreSnappedToo) {
    // Sound for 1 s, digital silence to 2.3 s, sound to 3 s: the gap's middle is 1.65 s, frame
    // 72765 (123.75 sectors), which cd moves to 124 sectors, 1.653333 s.
    std::vector<double> sound(kThreeSeconds, 0.0);
    for (std::size_t n = 0; n < sound.size(); ++n) {
        if (n < kRate || n >= 101'430) {
            sound[n] = n % 2 == 0 ? 0.5 : -0.5;
        }
    }
    const std::string source = Write("Side.wav", MakeSampleWav(kStereo16, {sound, sound}));
    const RunResult marks = RunSplitter({"silence", source, "--marks", "--snap", "cd"});
    ASSERT_EQ(marks.exitCode, 0) << marks.err;
    EXPECT_EQ(marks.out, "1.653333\t1.653333\t1\n");
}

TEST_F(SnapTest, ABadRuleOrACommandThatDoesNotCutIsAUsageError) {
    const std::string source = Write("Song.wav", MakeTenSecondWav());
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"parts", source, "2", Out(), "--snap", "sideways"},
             {"parts", source, "2", Out(), "--snap", "silence:soon"},
             {"parts", source, "2", Out(), "--snap", "zero:1"},
             {"info", source, "--snap", "zero"},
             {"channels", source, Out(), "--snap", "zero"}}) {
        const RunResult run = RunSplitter(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args.back();
        EXPECT_NE(run.err.find("--snap"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace korvane::cli::test
