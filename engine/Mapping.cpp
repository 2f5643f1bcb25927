// Times and piece numbers to frame-aligned byte ranges.

#include "engine/Mapping.h"

#include <cmath>

namespace korvane {

namespace {

// Offsets are held well inside 64 bits so that later sums and differences can not overflow; any
// value beyond is far past every file and is limited to the file's size by MapRange.
constexpr double kOffsetLimit = 0x1p62;

}  // namespace

std::int64_t FractionToOffset(double q, std::int64_t size, std::int64_t headerSize) {
    const std::int64_t sampleBytes = size - headerSize;
    // Each operation rounded on its own, in this order.
    const double scaled = q * static_cast<double>(sampleBytes);
    const double offset = scaled + static_cast<double>(headerSize);
    if (std::isnan(offset)) {
        return 0;
    }
    if (offset >= kOffsetLimit) {
        return static_cast<std::int64_t>(kOffsetLimit);
    }
    if (offset <= -kOffsetLimit) {
        return -static_cast<std::int64_t>(kOffsetLimit);
    }
    return static_cast<std::int64_t>(offset);  // truncates toward zero
}

std::int64_t AlignToFrame(std::int64_t offset, std::int64_t headerSize, std::int32_t blockAlign) {
    if (blockAlign <= 0) {
        return offset;
    }
    std::int64_t intoFrame = (offset - headerSize) % blockAlign;
    if (intoFrame < 0) {
        intoFrame += blockAlign;
    }
    return offset - intoFrame;
}

CutRange MapRange(double startFraction, double endFraction, std::int64_t size,
                  const WavLayout& layout) {
    const std::int64_t headerSize = layout.nHeaderSize;
    CutRange range;
    range.nStart = FractionToOffset(startFraction, size, headerSize);
    range.nEnd = FractionToOffset(endFraction, size, headerSize);
    if (range.nEnd > size) {
        range.nEnd = size;
    }
    range.nStart = AlignToFrame(range.nStart, headerSize, layout.nBlockAlign);
    range.nEnd = AlignToFrame(range.nEnd, headerSize, layout.nBlockAlign);
    return range;
}

}  // namespace korvane
