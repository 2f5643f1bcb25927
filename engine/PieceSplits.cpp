// The fraction rules of the window's two multi-piece splits.

#include "engine/PieceSplits.h"

#include <algorithm>
#include <string>

namespace korvane {

std::int64_t HmsToSeconds(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
    return hours * 3600 + minutes * 60 + seconds;
}

CutRange SplitPieceRange(const FractionRule& fractions, std::int32_t i, std::int32_t pieceCount,
                         std::int64_t size, const WavLayout& layout) {
    auto [startFraction, endFraction] = fractions(i);
    // The pieces cover the whole sample data: the last one ends at its end even where the
    // fraction's rounding falls just short of 1.
    if (i == pieceCount - 1) {
        endFraction = std::max(endFraction, 1.0);
    }
    return MapRange(startFraction, endFraction, size, layout);
}

FractionRule EqualPartsFractions(std::int32_t count) {
    const double parts = count;
    return [parts](std::int32_t i) {
        return std::pair{static_cast<double>(i) / parts, static_cast<double>(i + 1) / parts};
    };
}

std::int32_t FixedLengthPieceCount(std::int32_t totalSeconds, std::int32_t pieceSeconds) {
    std::int32_t pieceCount = totalSeconds / pieceSeconds;
    if (pieceCount * pieceSeconds != totalSeconds) {
        ++pieceCount;
    }
    return pieceCount;
}

FractionRule FixedLengthFractions(std::int32_t totalSeconds, std::int32_t pieceSeconds) {
    // Division by T first, then the multiplication by S: the order decides the last bit.
    const double total = totalSeconds;
    const double seconds = pieceSeconds;
    return [total, seconds](std::int32_t i) {
        return std::pair{(static_cast<double>(i) / total) * seconds,
                         (static_cast<double>(i + 1) / total) * seconds};
    };
}

}  // namespace korvane
