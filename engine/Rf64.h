#pragma once

// RF64 and BW64: WAVE files past 4 GiB. Their "RIFF" id is "RF64" (or "BW64"), the 32-bit RIFF
// and data sizes hold 0xFFFFFFFF, and a "ds64" chunk (first after "WAVE") holds the 64-bit RIFF
// size, data size and sample count instead.

#include <cstdint>

#include "engine/ByteIo.h"
#include "engine/RiffFormat.h"

namespace korvane {

// Offsets inside the ds64 body of its three 64-bit values.
inline constexpr std::int64_t kDs64RiffSize = 0;
inline constexpr std::int64_t kDs64DataSize = 8;
inline constexpr std::int64_t kDs64SampleCount = 16;
// The three 64-bit values; a table of other chunks' sizes may follow, which pieces keep as it is.
inline constexpr std::uint32_t kDs64BodyNeeded = 24;

bool IsRiffFormId(std::uint32_t id);
bool IsRf64FormId(std::uint32_t id);

struct Ds64 {
    std::int64_t chunkOffset = -1;  // offset of the "ds64" id; -1 without one
    std::uint64_t riffSize = 0;
    std::uint64_t dataSize = 0;
    std::uint64_t sampleCount = 0;
};

// Reads the ds64 body of size bytes at bodyOffset; false when it is too short or can not be read.
bool ReadDs64(ByteSource& source, std::int64_t bodyOffset, std::uint32_t size, Ds64& ds64);

}  // namespace korvane
