#pragma once

// Where a WAV source's sample data lies, and its format (its tags are RiffFormat.h's), as the
// probe found them.

#include <cstdint>

#include "engine/RiffFormat.h"

namespace korvane {

// Where a source's sample data lies. Offsets and sizes are 64-bit: RIFF sources up to 4 GiB, RF64
// and BW64 sources beyond.
struct WavLayout {
    std::int32_t nFmtSize = 0;     // size of the fmt chunk body
    std::int64_t nHeaderSize = 0;  // bytes before the first sample byte; 0 before any probe
    std::int32_t nBlockAlign = 4;  // bytes per sample frame; never 0 after a successful probe
    std::int64_t nFileSize = 0;    // size of the file when it was opened (set by the opener)
    std::int64_t nDataEnd =
        -1;  // one past the last sample byte, or -1: samples run to the file's end
    std::uint32_t nByteRate = 0;  // average bytes per second from the fmt chunk; 0 when unknown

    // The format, from the fmt chunk; all 0 for a file that is not RIFF/WAVE. nFormatTag is the
    // sub-format's tag for an extensible format, so 1 always means integer PCM and 3 float PCM.
    std::uint16_t nFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSampleRate = 0;
    std::uint16_t nBitsPerSample = 0;
    std::uint16_t nSamplesPerBlock = 0;  // ADPCM: frames in one block of nBlockAlign bytes
    // The fact chunk of a float or compressed file: where its frame count lies, -1 without one.
    std::int64_t nFactOffset = -1;
    std::int64_t nFactFrames = 0;  // for RF64 the ds64 chunk's count where the fact chunk defers

    // RF64 and BW64: the file's form id ("RF64" or "BW64" as FourCc reads it) and where its ds64
    // chunk starts; -1 for every other file.
    std::uint32_t nFormId = 0;
    std::int64_t nDs64Offset = -1;
};

// True for sample data that is plain frames of nBlockAlign bytes (integer or float PCM).
bool IsPcmLayout(const WavLayout& layout);
// True for an RF64 or BW64 source, whose pieces may hold more than 32-bit size fields can say.
bool IsRf64Layout(const WavLayout& layout);

}  // namespace korvane
