#pragma once

// What the benchmarks share: a source WAV of noise.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::bench {

// A canonical WAV of 16-bit stereo at 44,100 Hz with dataSize bytes of noise (nothing a file
// system could compress or deduplicate). Throws std::runtime_error when it can not be written.
void MakeNoiseWav(const std::filesystem::path& path, std::uint32_t dataSize);

}  // namespace korvane::bench
