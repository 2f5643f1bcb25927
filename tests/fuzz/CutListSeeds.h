#pragma once

// The seed inputs of the time, cue sheet and label fuzzers.

#include <filesystem>

namespace korvane::fuzz {

// Writes FOLDER/times, FOLDER/cuesheet and FOLDER/labels.
void WriteCutListSeeds(const std::filesystem::path& folder);

}  // namespace korvane::fuzz
