#pragma once

// The chunk list of a RIFF/WAVE file, walked up to its "data" chunk.

#include <cstdint>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/Rf64.h"

namespace korvane {

struct WaveChunks {
    std::uint32_t formId = 0;     // "RIFF", "RF64" or "BW64" as FourCc gives it
    Ds64 ds64;                    // RF64 and BW64 only
    std::uint32_t fmtSize = 0;    // size field of the "fmt " chunk
    std::uint16_t formatTag = 0;  // 1 PCM, 3 float, ...; an extensible format's sub-format
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;         // average bytes per second
    std::uint16_t blockAlign = 0;       // bytes per sample frame (or per compressed block)
    std::uint16_t bitsPerSample = 0;    // 0 when the fmt body is too short to hold it
    std::uint16_t samplesPerBlock = 0;  // compressed formats: frames in one block; 0 unknown
    std::int64_t factOffset = -1;       // offset of the fact chunk's frame count, -1 without one
    std::uint32_t factFrames = 0;       // the frame count it holds
    std::int64_t dataStart = 0;         // offset of the first sample byte
    std::uint32_t dataSizeField = 0;    // size field of the "data" chunk
    // The data chunk's size: its field, or the ds64 chunk's 64-bit size when the field sends
    // there; 0 when the writer never knew it.
    std::int64_t dataSize = 0;
};

// The chunks found, or why not: kNotWav (no "RIFF" ... "WAVE" at the start), kChunkListBroken
// (no usable fmt chunk before a data chunk) or kCanNotReadHead (the source's SystemError tells
// why).
struct ChunkWalkResult {
    Failure failure;
    WaveChunks chunks;
};

// Finds "fmt " and then "data" in source, fileSize bytes long; an RF64 or BW64 file also needs its
// "ds64" chunk before "data". An odd-sized chunk written without
// its pad byte (a common writer fault) is still followed.
ChunkWalkResult FindWaveChunks(ByteSource& source, std::int64_t fileSize);

}  // namespace korvane
