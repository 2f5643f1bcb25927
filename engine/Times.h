#pragma once

// Positions typed as text: seconds in the spellings people use (SS, SS.fff, M:SS.fff,
// H:MM:SS.fff), a count of sample frames (Ns) or the end of the data; and times written back for
// names and listings. Seconds become frames exactly: the decimal is kept as digits and multiplied
// by the sample rate in integer arithmetic, so no binary fraction ever shifts a cut by a frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/Failure.h"

namespace korvane {

// Playback positions count 100-ns units: this many make a second.
inline constexpr std::int64_t kHundredNsPerSecond = 10'000'000;

// A value read from text, or why it could not be: a refusal (kRefused) with the reason as its
// detail and, in a list read from a file, its line.
template <typename T>
class Parsed {
  public:
    Parsed(T value) : value_(std::move(value)) {}        // NOLINT(google-explicit-constructor)
    Parsed(Failure error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    explicit operator bool() const { return value_.has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }
    T* operator->() { return &*value_; }
    // Set only when there is no value.
    const Failure& Error() const { return error_; }

  private:
    std::optional<T> value_;
    Failure error_;
};

// A position as spelled, before a sample rate gives it a frame.
struct TimeSpelling {
    enum class Kind { kSeconds, kFrames, kEnd };
    Kind kind = Kind::kSeconds;
    std::int64_t wholeSeconds = 0;  // kSeconds: the seconds before the decimal point
    std::string fractionDigits;     // kSeconds: the digits after it, as typed (maybe none)
    std::int64_t frames = 0;        // kFrames: the N of "Ns"
};

// Reads one position, with no space around it:
//   SS[.f...]            seconds, any number of them
//   M:SS[.f...]          minutes (any number) and seconds 00-59
//   H:MM:SS[.f...]       hours (any number), minutes 00-59, seconds 00-59
//   Ns                   N sample frames
//   end                  the end of the sample data (any letter case)
// The fields after the first have one or two digits; any number of decimals may follow the last
// field, with at least one digit before the point. Signs are refused: no position is negative.
Parsed<TimeSpelling> ParseTime(std::string_view text);

// The frame of a spelled position: round(seconds x sampleRate) with halves rounded up, N for "Ns",
// totalFrames for "end". Refused when seconds are given and the rate is 0, or when the frame does
// not fit in 63 bits. Whether the frame lies inside the data is for the caller to judge.
Parsed<std::int64_t> SpellingToFrame(const TimeSpelling& spelling, std::uint32_t sampleRate,
                                     std::int64_t totalFrames);

// ParseTime then SpellingToFrame.
Parsed<std::int64_t> ParseFrame(std::string_view text, std::uint32_t sampleRate,
                                std::int64_t totalFrames);

// The time of a frame, rounded to the nearest millisecond (halves up), for a rate above 0 (0 and
// negative frames print as time 0): "HH-MM-SS.mmm" for file names (hours at least two digits) and
// "H:MM:SS.mmm" for reading, wherever the program shows a time. Read back by ParseFrame (which
// rounds to the nearest frame) a shown time gives the frame again whenever that frame is the one
// nearest a millisecond, as every frame placed by a time in milliseconds is at 1 kHz and above.
std::string FrameToNameTime(std::int64_t frame, std::uint32_t sampleRate);
std::string FrameToDisplayTime(std::int64_t frame, std::uint32_t sampleRate);

// A frame's time in whole microseconds, rounded to the nearest (halves up), exact in integer
// arithmetic; 0 for a rate of 0. Six decimals bring every frame back to itself at rates below
// 1 MHz.
std::int64_t FrameToMicroseconds(std::int64_t frame, std::uint32_t sampleRate);

// A frame's playback position in 100-ns units, and the frame of a position, each rounded to the
// nearest (halves up) as every time read is: a frame's position reads back to that frame at every
// rate below 10 MHz. 0 for a rate of 0 or a position or frame of 0 or less.
std::int64_t FrameToHundredNs(std::int64_t frame, std::uint32_t sampleRate);
std::int64_t HundredNsToFrame(std::int64_t position, std::uint32_t sampleRate);

}  // namespace korvane
