// Time spellings to frames, exactly, and frames back to times.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include "engine/Times.h"

namespace korvane {
namespace {

// These tests check the conversions between time spellings, frame numbers, 100 ns positions and
// microseconds. Two parameterised suites feed ParseFrame spellings that it must accept or refuse.
// Plain tests then look at the steps around it: ParseTime and SpellingToFrame separately, the
// formatters, and round trips in which a formatted time is parsed again. Expected frames are exact
// integers, so a conversion that loses precision shows up as a difference of one frame. kTotal is
// the length that "end" resolves to.
constexpr std::int64_t kTotal = 10'000'000;

struct SpellingCase {
    const char* text;
    std::uint32_t rate;
    std::int64_t frame;
    friend void PrintTo(const SpellingCase& c, std::ostream* os) {
        *os << '"' << c.text << "\" at " << c.rate;
    }
};

class TimeSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(TimeSpellingTest, GivesTheRoundedFrame) {
    // The rate and the total are both passed for each spelling, but a case depends only on what it
    // names: "123s" gives 123 at any rate, and "end" gives kTotal.
    const Parsed<std::int64_t> frame = ParseFrame(GetParam().text, GetParam().rate, kTotal);
    // This has to be an ASSERT, because the next line dereferences the result, which holds a value
    // only on success.
    ASSERT_TRUE(frame) << FailureText(frame.Error());
    EXPECT_EQ(*frame, GetParam().frame);
}

// Fields add up from the right: "100:59:59.999" is 360000 + 3540 + 59 = 363599 whole seconds, and
// at rate 1000 the fraction adds 999 frames, giving 363599999. "2.0000625" at 8000 is exactly
// 16000.5 frames and so becomes 16001.
INSTANTIATE_TEST_SUITE_P(
    Spellings, TimeSpellingTest,
    ::testing::Values(
        SpellingCase{"0", 44100, 0}, SpellingCase{"1", 44100, 44100},
        SpellingCase{"1.5", 44100, 66150}, SpellingCase{"007.25", 48000, 348000},
        // a billionth of a second past 1 s is 0.0000441 of a frame
        SpellingCase{"1.000000001", 44100, 44100}, SpellingCase{"0.999999999", 44100, 44100},
        // halves round up; a hair below a half rounds down, where a double would
        // see the half itself
        SpellingCase{"2.0000625", 8000, 16001}, SpellingCase{"2.00006249999999999999", 8000, 16000},
        SpellingCase{"0.00001", 44100, 0},  // 0.441 of a frame
        SpellingCase{"1:30", 44100, 90LL * 44100},
        SpellingCase{"1:30.25", 48000, 90LL * 48000 + 12000},
        SpellingCase{"1:5", 1000, 65'000},       // one digit is enough
        SpellingCase{"90:00", 1000, 5'400'000},  // the first field is unbounded
        SpellingCase{"1:00:00", 1000, 3'600'000}, SpellingCase{"100:59:59.999", 1000, 363'599'999},
        SpellingCase{"0:00:00.5", 44100, 22050}, SpellingCase{"123s", 44100, 123},
        SpellingCase{"0s", 44100, 0}, SpellingCase{"end", 44100, kTotal},
        SpellingCase{"END", 44100, kTotal},
        // 2^63 - 1 frames are still a position
        SpellingCase{"9223372036854775807s", 44100, INT64_MAX}));

class RefusedSpellingTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedSpellingTest, SaysWhy) {
    const Parsed<std::int64_t> frame = ParseFrame(GetParam(), 44100, kTotal);
    // The message dereferences the result only when the assertion fails, which is just when a
    // value exists.
    ASSERT_FALSE(frame) << *frame;
    EXPECT_FALSE(frame.Error().detail.empty());
    EXPECT_EQ(frame.Error().line, 0);
}

// A field after the first must stay below 60 and have one or two digits, so "1:60" and "1:123" are
// refused although "90:00" is accepted. "9223372036854775808s" is 2^63, one past the largest
// frame. The last case times 44100 is about 4.07e20, far over the 64-bit limit, and must be
// refused rather than wrap.
INSTANTIATE_TEST_SUITE_P(Spellings, RefusedSpellingTest,
                         ::testing::Values("", "-1", "+1", "-0", "0:-1:61", "1:60", "1:00:60",
                                           "1:60:00", "1:123", "1:", ":30", "1::2", "1.", ".5",
                                           "1.5.2", "1.5:30", "1:2:3:4", "1.5s", "s", "-3s", "abc",
                                           "1e3", " 1", "1 ", "1,5", "ends", "99999999999999999999",
                                           "9223372036854775808s",
                                           // fits as seconds, not once times the rate
                                           "9223372036854775"));

// With a rate of 0 there is no way from seconds to frames, so that must be an error and not frame
// 0. GoogleTest registers the parameterised cases as Spellings/TimeSpellingTest, so this plain
// suite of the same name does not collide with them.
TEST(TimeSpellingTest, SecondsNeedARate) {
    EXPECT_FALSE(ParseFrame("1.5", 0, kTotal));
    // Frames and the end do not.
    EXPECT_EQ(*ParseFrame("15s", 0, kTotal), 15);
    EXPECT_EQ(*ParseFrame("end", 0, kTotal), kTotal);
}

TEST(TimeSpellingTest, KeepsTheSpellingApartFromTheRate) {
    // 1:02:03 is 3600 + 120 + 3 = 3723 whole seconds. The digits after the point stay text,
    // because the leading zero carries the value: "0450" means 0.045, whereas the number 450 would
    // lose that.
    const Parsed<TimeSpelling> spelling = ParseTime("1:02:03.0450");
    ASSERT_TRUE(spelling);
    EXPECT_EQ(spelling->kind, TimeSpelling::Kind::kSeconds);
    EXPECT_EQ(spelling->wholeSeconds, 3723);
    EXPECT_EQ(spelling->fractionDigits, "0450");
    // One spelling serves several rates without being parsed again: 0.045 s is 45 frames at 1000
    // and 4320 at 96000. The total of 0 does not limit a spelling in seconds.
    EXPECT_EQ(*SpellingToFrame(*spelling, 1000, 0), 3'723'045);
    EXPECT_EQ(*SpellingToFrame(*spelling, 96000, 0), 3723LL * 96000 + 4320);
}

TEST(TimeFormatTest, RoundsToTheNearestMillisecond) {
    struct Case {
        std::int64_t frame;
        std::uint32_t rate;
        const char* name;
        const char* display;
    };
    // The name form separates with hyphens and pads the hours to two digits, while the display
    // form uses colons and leaves the hours unpadded; neither wraps at 24 or 100 hours. Rounding
    // comes before the split into fields, so 999.98 ms becomes a full second and not ".1000". A
    // rate of 0 or a negative frame gives the zero time.
    const Case cases[] = {
        {0, 44100, "00-00-00.000", "0:00:00.000"},
        {441, 44100, "00-00-00.010", "0:00:00.010"},
        {22, 44100, "00-00-00.000", "0:00:00.000"},     // 0.499 ms rounds down
        {23, 44100, "00-00-00.001", "0:00:00.001"},     // 0.522 ms rounds up
        {44099, 44100, "00-00-01.000", "0:00:01.000"},  // rounding carries into the second
        {(44100 * 60) - 1, 44100, "00-01-00.000", "0:01:00.000"},  // and into the minute
        {(3661LL * 44100) + 22050, 44100, "01-01-01.500", "1:01:01.500"},
        {(48000LL * 3600 * 27) + (48000LL * 61) + 24, 48000, "27-01-01.001", "27:01:01.001"},
        {100LL * 3600 * 48000, 48000, "100-00-00.000", "100:00:00.000"},
        {1, 2000, "00-00-00.001", "0:00:00.001"},  // a half millisecond rounds up
        {12345, 0, "00-00-00.000", "0:00:00.000"},
        {-5, 44100, "00-00-00.000", "0:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FrameToNameTime(c.frame, c.rate), c.name) << c.frame;
        EXPECT_EQ(FrameToDisplayTime(c.frame, c.rate), c.display) << c.frame;
    }
}

// Every frame's shown time reads back to the frame nearest that millisecond: within half a
// millisecond (and half a frame) of the frame.
TEST(TimeFormatTest, AShownTimeReadsBackWithinHalfAMillisecond) {
    for (const std::uint32_t rate : {8000U, 11025U, 44100U, 48000U, 96000U, 192000U}) {
        // The step spreads about 26 frames over two seconds of each rate; at 8000 it is 616, which
        // does not divide the rate, so the milliseconds vary.
        for (std::int64_t frame = 0; frame < 2 * static_cast<std::int64_t>(rate);
             frame += rate / 13 + 1) {
            const std::int64_t back = *ParseFrame(FrameToDisplayTime(frame, rate), rate, 0);
            // This is |back - frame| <= rate / 2000 + 1/2 multiplied by 2000 to stay in integers.
            // At 44100 the bound is 45100 / 2000 = 22.55, so up to 22 frames of difference pass.
            EXPECT_LE(std::abs(back - frame) * 2000, std::int64_t{rate} + 1000)
                << frame << " at " << rate;
        }
    }
}

TEST(PositionTest, AFramesPositionReadsBackToTheFrameAndPositionsRoundToTheNearestFrame) {
    // 9999999 is the tight case: one frame lasts barely more than one 100 ns unit, so neighbouring
    // frames are only just told apart.
    for (const std::uint32_t rate : {8000U, 11025U, 44100U, 48000U, 192000U, 9999999U}) {
        // The last frame lies 30 hours in. At 9999999 frames a second, its number times 10,000,000
        // is about 1.08e19, more than a signed 64-bit integer holds, so the conversion can not
        // rely on that plain product.
        for (const std::int64_t frame :
             {std::int64_t{1}, std::int64_t{rate} - 1, std::int64_t{rate} * 3600 * 30 + 7}) {
            EXPECT_EQ(HundredNsToFrame(FrameToHundredNs(frame, rate), rate), frame) << rate;
        }
    }
    EXPECT_EQ(FrameToHundredNs(1, 44100), 227);    // 226.76
    EXPECT_EQ(HundredNsToFrame(226, 44100), 1);    // 0.9967 of a frame
    EXPECT_EQ(HundredNsToFrame(113, 44100), 0);    // 0.498
    EXPECT_EQ(HundredNsToFrame(114, 44100), 1);    // 0.503
    EXPECT_EQ(HundredNsToFrame(5'000'000, 2), 1);  // halves round up
    EXPECT_EQ(HundredNsToFrame(kHundredNsPerSecond, 0), 0);
}

TEST(TimeFormatTest, MicrosecondsComeBackToTheSameFrame) {
    for (const std::uint32_t rate :
         {8000U, 11025U, 22050U, 44100U, 48000U, 96000U, 192000U, 352800U, 999999U}) {
        for (std::int64_t frame = 0; frame < 3 * static_cast<std::int64_t>(rate);
             frame += rate / 7 + 3) {
            // Rounding to the nearest microsecond matters near a million frames a second. At
            // 999999, frame 857160 lies at 857160.857 microseconds; cut down to 857160, it would
            // read back as frame 857159.
            const std::int64_t micros = FrameToMicroseconds(frame, rate);
            // Adding 1,000,000 and dropping the first digit pads the fraction to six digits:
            // 1000023 microseconds give "1." and "000023". Without the padding the text would be
            // "1.23".
            const std::string text = std::to_string(micros / 1'000'000) + "." +
                                     std::to_string(1'000'000 + micros % 1'000'000).substr(1);
            EXPECT_EQ(*ParseFrame(text, rate, 0), frame) << text << " at " << rate;
        }
    }
}

}  // namespace
}  // namespace korvane
