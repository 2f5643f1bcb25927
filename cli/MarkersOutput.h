#pragma once

// What korvane-split prints of markers and plans: label files and JSON.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Plan.h"
#include "engine/Snap.h"
#include "engine/WavMarkers.h"

namespace korvane::cli {

// text as a JSON string, quotes included.
std::string JsonString(std::string_view text);

// The markers as a label file: start TAB end TAB label, seconds with six decimals; a point's
// start and end are the same.
std::string MarkersLabelText(const std::vector<WavMarker>& markers, std::uint32_t sampleRate);

// The markers as a JSON list of objects with start and end frames, label and note.
std::string MarkersJson(const std::vector<WavMarker>& markers);

// A dry run's plan as a JSON list: each piece's number, first and end frame, start and end time
// (seconds with six decimals), output path and label; with shifts (one per piece), how many
// frames its first and end frame moved (first_moved, end_moved).
std::string DryRunJson(const CutPlan& plan, std::uint32_t sampleRate,
                       const std::vector<SnapShift>* shifts = nullptr);

}  // namespace korvane::cli
