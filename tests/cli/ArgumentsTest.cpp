/*
 * Checks the command-line reader on plain text, with no audio file opened. One parameterized suite
 * feeds single time texts to ParseTimeArgument and compares the whole seconds read, or the
 * refusal. The other tests hand complete argument lists to ParseCommandLine, whose result holds a
 * CommandLine only when the list was accepted; they look into that variant first and then at the
 * fields it filled. Options, operands and the rules that tie an option to its command are covered
 * together, since one pass over the list settles them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"

namespace korvane::cli {
namespace {

// The engine reads its own spellings (its tests hold their table); here the older H:M:S form
// that korvane-split still takes, and what it refuses.
struct TimeCase {
    std::string_view text;
    std::optional<std::int64_t> seconds;  // the whole seconds read; empty: refused
    // GoogleTest finds this by argument-dependent lookup and prints the text in failure messages;
    // without it a case would show as raw bytes.
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.text; }
};

class ParseTimeArgumentTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ParseTimeArgumentTest, ReadsTheOlderFormBesideTheExactSpellings) {
    const auto time = ParseTimeArgument(GetParam().text);
    // Must stay an ASSERT: if a text due to be refused were read after all, the body below would
    // dereference an empty seconds.
    ASSERT_EQ(time.has_value(), GetParam().seconds.has_value()) << GetParam().text;
    if (time) {
        EXPECT_EQ(time->spelling.kind, TimeSpelling::Kind::kSeconds);
        EXPECT_EQ(time->spelling.wholeSeconds, *GetParam().seconds);
    }
}

// Worked values: 1:02:03 is 3600 + 120 + 3 = 3723, and a leading minus covers the whole time, so
// -1:0:0 is -3600. A minus on a later part is refused. 596523 hours make 2,147,482,800 seconds,
// 847 below the largest signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTimeArgumentTest,
    ::testing::Values(TimeCase{"75", 75}, TimeCase{"0:0:75", 75}, TimeCase{"0:1:30", 90},
                      TimeCase{"1:30", 90}, TimeCase{"1:02:03", 3723}, TimeCase{"-5", -5},
                      TimeCase{"-1:0:0", -3600}, TimeCase{"0:-1:0", std::nullopt},
                      TimeCase{"0:-1:61", std::nullopt}, TimeCase{"0:1:-5", std::nullopt},
                      TimeCase{"596523:0:0", 2'147'482'800}, TimeCase{"", std::nullopt},
                      TimeCase{"1:75", std::nullopt}, TimeCase{"1:2:3:4", std::nullopt},
                      TimeCase{"1::3", std::nullopt}, TimeCase{"1:x:3", std::nullopt},
                      TimeCase{" 5", std::nullopt}, TimeCase{"+5", std::nullopt},
                      TimeCase{"-1.5", std::nullopt}, TimeCase{"-99999999999:0:0", std::nullopt}));

TEST(ParseCommandLineTest, NegativeNumbersAreOperandsAndOptionsMayStandAnywhere) {
    // The -5 is read as a time although it starts with a dash, while -out.wav needs the bare --
    // before it to count as an operand.
    const std::vector<std::string_view> args{"range", "--overwrite", "a.wav",   "-5",
                                             "0:0:7", "--",          "-out.wav"};
    const ParseResult parsed = ParseCommandLine(args);
    const auto* command = std::get_if<CommandLine>(&parsed);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->name, "range");
    EXPECT_TRUE(command->overwrite);
    EXPECT_EQ(command->sourcePath, "a.wav");
    EXPECT_TRUE(command->start.Negative());
    EXPECT_EQ(command->end.spelling.wholeSeconds, 7);
    EXPECT_EQ(command->outputPath, "-out.wav");
}

TEST(ParseCommandLineTest, OptionValuesFollowTheOptionOrAnEqualsSign) {
    // The -60 after --threshold is taken as its value despite the dash. --rms takes none, so
    // --trim right behind it is still read as an option.
    const std::vector<std::string_view> args{
        "silence", "a.wav", "out",    "--threshold", "-60",      "--at=0.25", "--min-silence",
        "1:30.5",  "--rms", "--trim", "4410s",       "--pieces", "3",         "--names=x {n}"};
    const ParseResult parsed = ParseCommandLine(args);
    const auto* command = std::get_if<CommandLine>(&parsed);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->outputFolder, "out");
    EXPECT_EQ(command->silence.thresholdDb, -60.0);
    EXPECT_EQ(command->silence.cutAt, 0.25);
    EXPECT_EQ(command->silence.measure, LevelMeasure::kRms);
    EXPECT_EQ(command->silence.expectedPieces, 3);
    ASSERT_TRUE(command->minSilence);
    // 1:30.5 has 90 whole seconds; the half second is not looked at here.
    EXPECT_EQ(command->minSilence->wholeSeconds, 90);
    ASSERT_TRUE(command->trim);
    EXPECT_EQ(command->trim->frames, 4410);
    EXPECT_EQ(command->names, "x {n}");
}

TEST(ParseCommandLineTest, OptionsApplyOnlyToTheirCommands) {
    struct Case {
        std::vector<std::string_view> args;
        bool accepted;
    };
    // Neighbouring rows differ in little, so that each shows one rule: --proportional goes with
    // 2.000 but not with 2.5, and silence needs either an output folder or --marks.
    const Case cases[] = {
        {{"parts", "a.wav", "3", "out", "--reflink"}, true},
        {{"info", "--reflink", "a.wav"}, false},
        {{"range", "a.wav", "1", "2", "o.wav", "--names", "x"}, false},
        {{"marks", "a.wav", "l.cue", "out", "--pregap", "split"}, true},
        {{"marks", "a.wav", "l.cue", "out", "--pregap", "middle"}, false},
        {{"parts", "a.wav", "3", "out", "--pregap", "split"}, false},
        {{"every", "a.wav", "2.5", "out", "--proportional"}, false},
        {{"every", "a.wav", "2.000", "out", "--proportional"}, true},
        {{"range", "a.wav", "44100s", "end", "o.wav", "--proportional"}, false},
        {{"silence", "a.wav", "--marks"}, true},
        {{"silence", "a.wav"}, false},
        {{"silence", "a.wav", "out", "--at", "1.5"}, false},
        {{"silence", "a.wav", "out", "--threshold", "6"}, false},
        {{"silence", "a.wav", "out", "--pieces", "1"}, false},
        {{"silence", "a.wav", "out", "--min-piece", "-1"}, false},
        {{"silence", "a.wav", "out", "--threshold"}, false},
        {{"parts", "a.wav", "3", "out", "--dry-run=yes"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = ParseCommandLine(c.args);
        // Only acceptance is compared, not the reason for a refusal.
        EXPECT_EQ(std::holds_alternative<CommandLine>(parsed), c.accepted)
            << c.args[0] << " " << c.args.back();
    }
}

}  // namespace
}  // namespace korvane::cli
