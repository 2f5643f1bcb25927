#pragma once

// What the benchmarks share: a source WAV of noise.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace korvane::bench {

// A canonical WAV of 16-bit stereo at 44,100 Hz (or the format given) with dataSize bytes of noise
// (nothing a file system could compress or deduplicate). Throws std::runtime_error when it can
// not be written.
struct NoiseFormat {
    std::uint16_t channels = 2;
    std::uint16_t bitsPerSample = 16;
    std::uint32_t sampleRate = 44'100;
};
void MakeNoiseWav(const std::filesystem::path& path, std::uint32_t dataSize,
                  const NoiseFormat& format = {});

}  // namespace korvane::bench
