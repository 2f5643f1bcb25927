// The time reader on any text (its first byte picks the sample rate from CutListCheck.h's
// kRates): a time it reads becomes the frame an independent computation gives, and the times
// written for names, listings and label files read back to the frame they were written from.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Times.h"
#include "tests/fuzz/CutListCheck.h"

namespace {

using namespace korvane;
__extension__ typedef __int128 Wide;

constexpr std::int64_t kTotal = 123456789;

// round(whole.fraction x rate) with the fraction cut to its first 18 digits, in 128 bits.
Wide ExpectedFrame(const TimeSpelling& spelling, std::uint32_t rate) {
    const std::string digits = spelling.fractionDigits.substr(0, 18);
    Wide fraction = 0;
    Wide scale = 1;
    for (const char c : digits) {
        fraction = fraction * 10 + (c - '0');
        scale *= 10;
    }
    return Wide{spelling.wholeSeconds} * rate + (fraction * rate * 2 + scale) / (scale * 2);
}

std::int64_t ReadBack(const std::string& text, std::uint32_t rate) {
    const Parsed<std::int64_t> frame = ParseFrame(text, rate, kTotal);
    FUZZ_CHECK(static_cast<bool>(frame));
    return *frame;
}

void CheckWrittenTimes(std::int64_t frame, std::uint32_t rate) {
    if (rate == 0 || frame < 0 || frame > (std::int64_t{1} << 50)) {
        return;
    }
    // Rounded to the nearest millisecond: within half a millisecond of the frame.
    const std::int64_t shown = ReadBack(FrameToDisplayTime(frame, rate), rate);
    FUZZ_CHECK(std::abs(shown - frame) <= rate / 2000 + 1);
    std::string name = FrameToNameTime(frame, rate);
    std::replace(name.begin(), name.end(), '-', ':');
    FUZZ_CHECK(ReadBack(name, rate) == shown);
    // Six decimals bring the frame itself back.
    const std::int64_t micros = FrameToMicroseconds(frame, rate);
    const std::string seconds = std::to_string(micros / 1'000'000) + "." +
                                std::to_string(1'000'000 + micros % 1'000'000).substr(1);
    FUZZ_CHECK(ReadBack(seconds, rate) == frame);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::uint32_t rate = fuzz::kRates[data[0] % fuzz::kRates.size()];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Parsed<TimeSpelling> spelling = ParseTime(text);
    if (!spelling) {
        FUZZ_CHECK(!spelling.Error().detail.empty());
        FUZZ_CHECK(!ParseFrame(text, rate, kTotal));
        return 0;
    }
    FUZZ_CHECK(std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == ':' || c == '.' || c == 's' || c == 'e' || c == 'n' ||
               c == 'd' || c == 'E' || c == 'N' || c == 'D';
    }));
    const Parsed<std::int64_t> frame = SpellingToFrame(*spelling, rate, kTotal);
    switch (spelling->kind) {
        case TimeSpelling::Kind::kEnd:
            FUZZ_CHECK(frame && *frame == kTotal);
            break;
        case TimeSpelling::Kind::kFrames:
            FUZZ_CHECK(frame && *frame == spelling->frames && *frame >= 0);
            break;
        case TimeSpelling::Kind::kSeconds: {
            FUZZ_CHECK(spelling->wholeSeconds >= 0);
            if (rate == 0) {
                FUZZ_CHECK(!frame);
                break;
            }
            const Wide expected = ExpectedFrame(*spelling, rate);
            if (!frame) {
                // Refused only when it does not fit in 63 bits.
                FUZZ_CHECK(expected >= (Wide{1} << 63) - 1);
                break;
            }
            // Digits past the 18th can add at most the one frame of a rounding.
            FUZZ_CHECK(*frame == expected ||
                       (spelling->fractionDigits.size() > 18 && *frame == expected + 1));
            CheckWrittenTimes(*frame, rate);
            break;
        }
    }
    return 0;
}
