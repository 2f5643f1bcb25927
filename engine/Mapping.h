#pragma once

// Cut points mapped onto the sample data: fractions to byte offsets, offsets to frame boundaries.

#include <cstdint>

#include "engine/WavLayout.h"

namespace korvane {

// One piece's source byte range: [nStart, nEnd). nStart 0 means "from the file's beginning".
struct CutRange {
    std::int64_t nStart = 0;
    std::int64_t nEnd = 0;
};

// (q x (size - H)) + H in double precision, truncated toward zero.
std::int64_t FractionToOffset(double q, std::int64_t size, std::int64_t headerSize);

// The frame boundary at or before offset: the largest a <= offset with (a - H) a multiple of B.
std::int64_t AlignToFrame(std::int64_t offset, std::int64_t headerSize, std::int32_t blockAlign);

// A piece's aligned range from its start and end fractions over sample data ending at size.
CutRange MapRange(double startFraction, double endFraction, std::int64_t size,
                  const WavLayout& layout);

}  // namespace korvane
