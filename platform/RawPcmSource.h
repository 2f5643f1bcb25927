#pragma once

// Uncompressed sample data inside a file, described well enough to play it without parsing the
// file: the bytes [dataStart, dataEnd) are interleaved frames of the given format. The media
// backend plays such a source directly, so its length and seeking do not depend on the size
// fields of the file's header (a 32-bit field, read as signed by some parsers, stops them at
// 2 GiB). The file itself is named beside it (MediaSource::path).

#include <cstdint>

namespace korvane {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;

struct RawPcmSource {
    std::uint64_t dataStart = 0;  // offset of the first sample byte
    std::uint64_t dataEnd = 0;    // one past the last sample byte
    // kWaveFormatPcm (integers, unsigned for 8 bits, else signed little-endian) or
    // kWaveFormatIeeeFloat; an extensible format is given as the tag its sub-format names.
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    // The valid bits; each sample fills blockAlign / channels bytes.
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;  // bytes per frame
};

}  // namespace korvane
