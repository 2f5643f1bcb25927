#pragma once

// The chunk list of a RIFF/WAVE file, walked up to its "data" chunk.

#include <cstdint>
#include <optional>

namespace korvane {

struct WaveChunks {
    std::uint32_t fmtSize = 0;     // size field of the "fmt " chunk
    std::uint32_t byteRate = 0;    // average bytes per second
    std::uint16_t blockAlign = 0;  // bytes per sample frame
    std::int64_t dataStart = 0;    // offset of the first sample byte
    std::uint32_t dataSize = 0;    // size field of the "data" chunk
};

// Finds "fmt " and then "data" in the file open as fd, fileSize bytes long. Empty when the file
// is not RIFF/WAVE, when its fmt chunk is missing, too short or after the data chunk, or when the
// chunk list can not be followed up to a data chunk.
std::optional<WaveChunks> FindWaveChunks(int fd, std::int64_t fileSize);

}  // namespace korvane
