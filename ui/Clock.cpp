/*
 * Splits seconds into clock parts and prints them through one shared helper, the two formats
 * differing only in their pattern.
 */
#include "ui/Clock.h"

#include <cstdio>

namespace korvane {

Clock ClockOfSeconds(std::int64_t totalSeconds) {
    Clock clock;
    // 3725 seconds give 1 hour; the remaining 125 give 2 minutes, and 3725 % 60 gives 5 seconds.
    clock.hours = static_cast<int>(totalSeconds / 3600);
    clock.minutes = static_cast<int>((totalSeconds % 3600) / 60);
    clock.seconds = static_cast<int>(totalSeconds % 60);
    return clock;
}

namespace {

std::string Formatted(const char* pattern, const Clock& clock) {
    char text[48];
    (void)std::snprintf(text, sizeof text, pattern, clock.hours, clock.minutes, clock.seconds);
    return text;
}

}  // namespace

std::string FormatClock(const Clock& clock) {
    return Formatted("%02d:%02d:%02d", clock);
}

std::string FormatReadClock(const Clock& clock) {
    return Formatted("%d:%02d:%02d", clock);
}

}  // namespace korvane
