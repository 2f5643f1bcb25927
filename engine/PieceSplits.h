#pragma once

// The window's splits into equal parts and pieces of a fixed length, as fractions of the data.

#include <cstdint>
#include <functional>
#include <utility>

#include "engine/Mapping.h"
#include "engine/WavLayout.h"

namespace korvane {

// Hours, minutes and seconds as given in the window; fields above 59 simply add.
std::int64_t HmsToSeconds(std::int64_t hours, std::int64_t minutes, std::int64_t seconds);

// Start and end fraction of piece i.
using FractionRule = std::function<std::pair<double, double>(std::int32_t i)>;

// The fractions of the equal-parts split into count pieces.
FractionRule EqualPartsFractions(std::int32_t count);
// The fixed-length split of totalSeconds into pieces of pieceSeconds (both above 0): how many
// pieces (the last one takes what is left) and their fractions.
std::int32_t FixedLengthPieceCount(std::int32_t totalSeconds, std::int32_t pieceSeconds);
FractionRule FixedLengthFractions(std::int32_t totalSeconds, std::int32_t pieceSeconds);

// The range of piece i of pieceCount over sample data ending at size; the last piece ends at the
// data's end.
CutRange SplitPieceRange(const FractionRule& fractions, std::int32_t i, std::int32_t pieceCount,
                         std::int64_t size, const WavLayout& layout);

}  // namespace korvane
