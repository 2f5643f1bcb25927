#pragma once

// Plan builders for range, parts and every: the window's rules (whole seconds laid over the data
// in proportion to its length in whole seconds) and exact ones in sample frames. Each either gives
// a plan or says why not; nothing is written here.

#include <cstdint>
#include <string>

#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"

namespace korvane {

struct BuiltPlan {
    CutPlan plan;
    Failure failure;  // set when there is no plan
};

// Where piece i of a multi-piece plan goes by default: folder joined with MakePieceName.
std::string DefaultPiecePath(const std::string& folder, const std::string& sourcePath,
                             std::int32_t i);

// The checks of a range's start and end against total, in the order the user meets them:
// negative, start at or past total, end past it, equal, start after end; kNone when they pass.
ErrorCode CheckRangeTimes(std::int64_t start, std::int64_t end, std::int64_t total);

// --- The window's proportional rules ------------------------------------------------------------

// One piece from startSeconds to endSeconds of totalSeconds; asks before replacing. Refused:
// negative times, a start at or past the total, an end past it, equal times, a start after the
// end, and a range that holds no whole frame.
BuiltPlan BuildRangePlan(const OpenedWav& wav, std::int32_t totalSeconds, std::int64_t startSeconds,
                         std::int64_t endSeconds, const std::string& outputPath);

// count pieces of equal share of the sample bytes, each on a frame (block) boundary, named into
// folder. Every count up to the number of frames (compressed: blocks) gives that many non-empty
// pieces; a larger count, a count below 1 and an empty folder are refused.
BuiltPlan BuildPartsPlan(const OpenedWav& wav, std::int32_t count, const std::string& folder);

// Pieces of pieceSeconds whole seconds of totalSeconds, laid over the data in proportion; the last
// takes what is left and ends at the data's end.
BuiltPlan BuildEveryPlan(const OpenedWav& wav, std::int32_t totalSeconds, std::int32_t pieceSeconds,
                         const std::string& folder);

// --- Exact positions in sample frames -----------------------------------------------------------

// One piece of frames [firstFrame, endFrame); asks before replacing. Refused as BuildRangePlan
// refuses, against the total frames.
BuiltPlan BuildRangePlanFrames(const OpenedWav& wav, std::int64_t firstFrame, std::int64_t endFrame,
                               const std::string& outputPath);

// Pieces of pieceFrames frames each; the last one takes what is left.
BuiltPlan BuildEveryPlanFrames(const OpenedWav& wav, std::int64_t pieceFrames,
                               const std::string& folder);

// count pieces of equal share in frames: piece i starts at frame floor(i x frames / count).
BuiltPlan BuildPartsPlanFrames(const OpenedWav& wav, std::int32_t count, const std::string& folder);

}  // namespace korvane
