// Time spellings to frames and frames to times, in integer arithmetic throughout.

#include "engine/Times.h"

#include <array>
#include <cstdio>
#include <limits>
#include <vector>

namespace korvane {

namespace {

// The value FrameToMicroseconds and Rescaled return when the exact result would not fit.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True for empty text as well, so a caller that needs at least one digit tests for emptiness
// first.
bool AllDigits(std::string_view text) {
    for (const char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

// Decimal digits to a number; empty when it does not fit in 63 bits.
std::optional<std::int64_t> DigitsValue(std::string_view digits) {
    // Expects digits only and gives 0 for none. Leading zeros do no harm, and 9223372036854775807
    // is the largest number accepted: one more overflows in the addition.
    std::int64_t value = 0;
    for (const char c : digits) {
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, c - '0', &value)) {
            return std::nullopt;
        }
    }
    return value;
}

// Quotes the typed text in front of the reason, so that the message shows which of several times
// was refused.
Failure Refuse(std::string_view text, const std::string& why) {
    return {ErrorCode::kRefused, {}, 0, "\"" + std::string(text) + "\": " + why};
}

// Folds only A to Z of text; lower is compared as it stands and must already be in lower case.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

// round(0.digits x rate), halves up: the digits times the rate as an exact decimal, whose integer
// part is the frame count and whose first decimal decides the rounding.
std::int64_t RoundedFraction(std::string_view digits, std::uint32_t rate) {
    const std::size_t places = digits.size();
    // Without digits there is no product[places - 1] to round by, so a time without decimals
    // leaves here with 0.
    if (places == 0 || rate == 0) {
        return 0;
    }
    std::vector<std::uint8_t> product;  // least significant digit first
    product.reserve(places + 11);
    std::uint64_t carry = 0;
    // Long multiplication from the last digit. Each step stores one digit and the carry stays
    // below the rate, so the product cannot overflow however many decimals were typed. For "5" at
    // 44100 the product is 220500; with one decimal place that reads 22050.0, so 22050 frames.
    for (std::size_t i = places; i-- > 0;) {
        const std::uint64_t value = static_cast<std::uint64_t>(digits[i] - '0') * rate + carry;
        product.push_back(static_cast<std::uint8_t>(value % 10));
        carry = value / 10;
    }
    while (carry > 0) {
        product.push_back(static_cast<std::uint8_t>(carry % 10));
        carry /= 10;
    }
    // The integer part is below the rate: the fraction is below 1.
    std::int64_t whole = 0;
    for (std::size_t i = product.size(); i-- > places;) {
        whole = whole * 10 + product[i];
    }
    // The loop stored one digit per decimal place, so this index exists. For "0001" at 8000 the
    // product 0.8000 has the first decimal 8 and gives frame 1. Rounding up can reach the rate
    // itself, which is simply the first frame of the next second.
    return product[places - 1] >= 5 ? whole + 1 : whole;
}

// The seconds field of a colon form: one or two digits, 00 to 59.
std::optional<Failure> CheckSexagesimal(std::string_view text, std::string_view field,
                                        const char* name) {
    // Serves the minutes of H:MM:SS too. Two digits at most also mean that DigitsValue below has a
    // value to dereference.
    if (field.empty() || field.size() > 2 || !AllDigits(field)) {
        return Refuse(text, std::string("the ") + name + " need one or two digits");
    }
    if (*DigitsValue(field) > 59) {
        return Refuse(text, std::string("the ") + name + " run from 00 to 59");
    }
    return std::nullopt;
}

}  // namespace

Parsed<TimeSpelling> ParseTime(std::string_view text) {
    if (text.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "an empty time", 0};
    }
    TimeSpelling spelling;
    if (EqualsIgnoringCase(text, "end")) {
        spelling.kind = TimeSpelling::Kind::kEnd;
        return spelling;
    }
    // Caught before the digit checks, so that "-5" gets the reason about signs and not the general
    // one about the form.
    if (text.front() == '-' || text.front() == '+') {
        return Refuse(text, "a position has no sign and is never negative");
    }
    if (text.back() == 's') {
        const std::string_view count = text.substr(0, text.size() - 1);
        if (count.empty() || !AllDigits(count)) {
            return Refuse(text, "a count of sample frames is whole digits followed by \"s\"");
        }
        const auto frames = DigitsValue(count);
        if (!frames) {
            return Refuse(text, "too many sample frames");
        }
        spelling.kind = TimeSpelling::Kind::kFrames;
        spelling.frames = *frames;
        return spelling;
    }

    // The fraction belongs to the last field only.
    std::string_view fields = text;
    // Splits at the first point, so "1.5:30" leaves "5:30" as the fraction and is refused for its
    // colon, as "1.2.3" is for its second point.
    if (const auto point = text.find('.'); point != std::string_view::npos) {
        spelling.fractionDigits = std::string(text.substr(point + 1));
        fields = text.substr(0, point);
        if (spelling.fractionDigits.empty() || !AllDigits(spelling.fractionDigits)) {
            return Refuse(text, "a decimal point needs digits after it, and nothing else");
        }
    }
    std::array<std::string_view, 3> parts;
    std::size_t count = 0;
    while (true) {
        const auto colon = fields.find(':');
        // Tested before the store, so a fourth field is refused and not written past the array. A
        // trailing colon, as in "1:", leaves an empty last field, which CheckSexagesimal refuses.
        if (count == parts.size()) {
            return Refuse(text, "at most hours, minutes and seconds (H:MM:SS)");
        }
        parts[count++] = fields.substr(0, colon);
        if (colon == std::string_view::npos) {
            break;
        }
        fields.remove_prefix(colon + 1);
    }
    // Refuses ".5" as well, whose first field is empty.
    if (parts[0].empty() || !AllDigits(parts[0])) {
        return Refuse(text, "not a time: use SS, SS.fff, M:SS.fff, H:MM:SS.fff, Ns or end");
    }
    const auto first = DigitsValue(parts[0]);
    if (!first) {
        return Refuse(text, "too large a time");
    }
    // The first field has no upper limit, whatever its unit: "90:00" is 5400 seconds. Each later
    // field multiplies the sum so far by 60, so "1:02:03" goes from 1 to 62 to 3723.
    std::int64_t seconds = *first;
    // The fields from the last: seconds, minutes, hours.
    static constexpr std::array<const char*, 3> kNamesFromLast = {"seconds", "minutes", "hours"};
    for (std::size_t i = 1; i < count; ++i) {
        // Counting from the last field gives the right name for both forms: the second of two
        // fields is the seconds, the second of three the minutes.
        if (auto error = CheckSexagesimal(text, parts[i], kNamesFromLast[count - 1 - i])) {
            return *error;
        }
        if (__builtin_mul_overflow(seconds, 60, &seconds) ||
            __builtin_add_overflow(seconds, *DigitsValue(parts[i]), &seconds)) {
            return Refuse(text, "too large a time");
        }
    }
    spelling.wholeSeconds = seconds;
    return spelling;
}

// A frame count and "end" return before the rate is looked at, so both work for a source whose
// rate is 0.
Parsed<std::int64_t> SpellingToFrame(const TimeSpelling& spelling, std::uint32_t sampleRate,
                                     std::int64_t totalFrames) {
    switch (spelling.kind) {
        case TimeSpelling::Kind::kEnd:
            return totalFrames;
        case TimeSpelling::Kind::kFrames:
            return spelling.frames;
        case TimeSpelling::Kind::kSeconds:
            break;
    }
    if (sampleRate == 0) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "a time in seconds needs the sample rate, and the source gives none",
                       0};
    }
    std::int64_t frame = 0;
    // The sum is formed only when the product fitted. Rounding applies to the fraction alone,
    // since whole seconds are whole frames: "1.5" at 44100 is 44100 + 22050 = 66150.
    if (__builtin_mul_overflow(spelling.wholeSeconds, std::int64_t{sampleRate}, &frame) ||
        __builtin_add_overflow(frame, RoundedFraction(spelling.fractionDigits, sampleRate),
                               &frame)) {
        return Failure{ErrorCode::kRefused, {}, 0, "too large a time", 0};
    }
    return frame;
}

Parsed<std::int64_t> ParseFrame(std::string_view text, std::uint32_t sampleRate,
                                std::int64_t totalFrames) {
    const Parsed<TimeSpelling> spelling = ParseTime(text);
    if (!spelling) {
        return spelling.Error();
    }
    Parsed<std::int64_t> frame = SpellingToFrame(*spelling, sampleRate, totalFrames);
    // SpellingToFrame does not know the typed text, so its reason is wrapped again here with the
    // text quoted.
    if (!frame) {
        return Refuse(text, frame.Error().detail);
    }
    return frame;
}

std::int64_t FrameToMicroseconds(std::int64_t frame, std::uint32_t sampleRate) {
    if (sampleRate == 0 || frame <= 0) {
        return 0;
    }
    const std::int64_t rate = sampleRate;
    const std::int64_t seconds = frame / rate;
    const std::int64_t rest = frame % rate;  // below 2^32: times 10^6 fits
    // Adding half the divisor before dividing rounds to the nearest: frame 1 at 44100 lasts 22.68
    // microseconds and gives 2044100 / 88200 = 23.
    const std::int64_t micros = (rest * 2'000'000 + rate) / (2 * rate);
    // Compares by division, because multiplying first could already overflow.
    if (seconds > (kMax - micros) / 1'000'000) {
        return kMax;
    }
    return seconds * 1'000'000 + micros;
}

namespace {

// round(value x to / from), halves up, for value >= 0 and from above 0: whole units first, so that
// nothing overflows while from x to stays below 2^62.
std::int64_t Rescaled(std::int64_t value, std::int64_t from, std::int64_t to) {
    const std::int64_t whole = value / from;
    // One unit of to is held back because the rounded remainder added below can be as large as to.
    if (whole > kMax / to - 1) {
        return kMax;
    }
    // Doubling both sides keeps the half exact when from is odd. Frame 1 at 44100 becomes 20044100
    // / 88200 = 227 units; the way back gives 30021400 / 20000000 = 1.
    return whole * to + (value % from * to * 2 + from) / (2 * from);
}

}  // namespace

std::int64_t FrameToHundredNs(std::int64_t frame, std::uint32_t sampleRate) {
    // The guard also keeps a zero rate out of Rescaled, which divides by both of its factors.
    return sampleRate == 0 || frame <= 0 ? 0 : Rescaled(frame, sampleRate, kHundredNsPerSecond);
}

std::int64_t HundredNsToFrame(std::int64_t position, std::uint32_t sampleRate) {
    return sampleRate == 0 || position <= 0 ? 0
                                            : Rescaled(position, kHundredNsPerSecond, sampleRate);
}

namespace {

// Hours, minutes, seconds and milliseconds of a frame, rounded to the nearest millisecond (halves
// up).
struct Clock {
    // Not wrapped into days, hence wider than the other fields.
    std::int64_t hours = 0;
    int minutes = 0;
    int seconds = 0;
    int millis = 0;
};

Clock ClockOf(std::int64_t frame, std::uint32_t sampleRate) {
    Clock clock;
    if (sampleRate == 0 || frame <= 0) {
        return clock;
    }
    const std::int64_t rate = sampleRate;
    std::int64_t whole = frame / rate;
    std::int64_t millis = (frame % rate * 2000 + rate) / (2 * rate);  // the rest is below 2^32
    // Rounding can fill the second: frame 44099 at 44100 is 999.98 ms and comes out as 1000. The
    // carry must happen before whole is split, so that it also passes on to the minutes and hours.
    if (millis == 1000) {
        ++whole;
        millis = 0;
    }
    clock.millis = static_cast<int>(millis);
    clock.seconds = static_cast<int>(whole % 60);
    clock.minutes = static_cast<int>(whole / 60 % 60);
    clock.hours = whole / 3600;
    return clock;
}

// The pattern must take one long long and three ints, in this order. Hours have at most 16 digits,
// even at a rate of 1, so the text fits the buffer and length is its full size.
std::string Format(const char* pattern, const Clock& clock) {
    std::array<char, 64> buffer{};
    const int length =
        std::snprintf(buffer.data(), buffer.size(), pattern, static_cast<long long>(clock.hours),
                      clock.minutes, clock.seconds, clock.millis);
    return {buffer.data(), static_cast<std::size_t>(length)};
}

}  // namespace

// 3723.5 seconds gives "01-02-03.500" here and "1:02:03.500" in FrameToDisplayTime; more than 99
// hours widen the first field.
std::string FrameToNameTime(std::int64_t frame, std::uint32_t sampleRate) {
    return Format("%02lld-%02d-%02d.%03d", ClockOf(frame, sampleRate));
}

std::string FrameToDisplayTime(std::int64_t frame, std::uint32_t sampleRate) {
    return Format("%lld:%02d:%02d.%03d", ClockOf(frame, sampleRate));
}

}  // namespace korvane
