#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"

namespace korvane::cli {
namespace {

struct TimeCase {
    std::string_view text;
    std::optional<std::int64_t> seconds;
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.text; }
};

class ParseTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ParseTimeTest, ReadsSecondsOrHoursMinutesSeconds) {
    EXPECT_EQ(ParseTime(GetParam().text), GetParam().seconds) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseTimeTest,
    ::testing::Values(TimeCase{"75", 75}, TimeCase{"0:0:75", 75}, TimeCase{"0:1:30", 90},
                      TimeCase{"1:02:03", 3723}, TimeCase{"-5", -5}, TimeCase{"-1:0:0", -3600},
                      TimeCase{"0:-1:0", std::nullopt}, TimeCase{"0:-1:61", std::nullopt},
                      TimeCase{"0:1:-5", std::nullopt}, TimeCase{"596523:0:0", 2'147'482'800},
                      TimeCase{"", std::nullopt}, TimeCase{"1:30", std::nullopt},
                      TimeCase{"1:2:3:4", std::nullopt}, TimeCase{"1::3", std::nullopt},
                      TimeCase{"1:x:3", std::nullopt}, TimeCase{" 5", std::nullopt},
                      TimeCase{"5s", std::nullopt}, TimeCase{"+5", std::nullopt},
                      TimeCase{"99999999999:0:0", std::nullopt}));

TEST(ParseCommandLineTest, NegativeNumbersAreOperandsAndOptionsMayStandAnywhere) {
    const std::vector<std::string_view> args{"range", "--overwrite", "a.wav",   "-5",
                                             "0:0:7", "--",          "-out.wav"};
    const ParseResult parsed = ParseCommandLine(args);
    const auto* command = std::get_if<CommandLine>(&parsed);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->kind, CommandKind::Range);
    EXPECT_TRUE(command->overwrite);
    EXPECT_EQ(command->sourcePath, "a.wav");
    EXPECT_EQ(command->startSeconds, -5);
    EXPECT_EQ(command->endSeconds, 7);
    EXPECT_EQ(command->outputPath, "-out.wav");
}

TEST(ParseCommandLineTest, ReflinkAppliesToTheCutsOnly) {
    const std::vector<std::string_view> parts{"parts", "a.wav", "3", "out", "--reflink"};
    const ParseResult parsed = ParseCommandLine(parts);
    const auto* command = std::get_if<CommandLine>(&parsed);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->reflink);
    const std::vector<std::string_view> info{"info", "--reflink", "a.wav"};
    EXPECT_TRUE(std::holds_alternative<UsageError>(ParseCommandLine(info)));
}

}  // namespace
}  // namespace korvane::cli
