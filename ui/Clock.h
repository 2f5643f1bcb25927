#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// A count of seconds as whole hours, minutes and seconds.
struct Clock {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// Hours take whatever they need; minutes and seconds stay below 60.
Clock ClockOfSeconds(std::int64_t totalSeconds);

// "hh:mm:ss", each part at least two digits; hours of 100 or more take the digits they need.
std::string FormatClock(const Clock& clock);

// "h:mm:ss", as a time is read out: hours without leading zeros, minutes and seconds two digits.
std::string FormatReadClock(const Clock& clock);

}  // namespace korvane
