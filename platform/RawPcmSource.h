#pragma once

// Sample data inside a file, described well enough to play it without parsing the file: the bytes
// [dataStart, dataEnd) are interleaved frames of the given format, or blocks of a block-coded
// format (IMA or Microsoft ADPCM) that each decode to framesPerBlock frames. The media backend
// plays such a source directly, so its length, timing and seeking come from the data's own layout
// and not from the file's header: the size fields (a 32-bit field, read as signed by some parsers,
// stops them at 2 GiB) nor a byte rate that parsers misread for block-coded formats (a mono IMA
// ADPCM file then plays for half its length). The file itself is named beside it
// (MediaSource::path).

#include <cstdint>

namespace korvane {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatMsAdpcm = 2;
inline constexpr std::uint16_t kWaveFormatImaAdpcm = 0x11;

struct RawPcmSource {
    std::uint64_t dataStart = 0;  // offset of the first sample byte
    std::uint64_t dataEnd = 0;    // one past the last sample byte
    // kWaveFormatPcm (integers, unsigned for 8 bits, else signed little-endian),
    // kWaveFormatIeeeFloat, kWaveFormatImaAdpcm or kWaveFormatMsAdpcm; an extensible format is
    // given as the tag its sub-format names.
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    // The valid bits; each sample fills blockAlign / channels bytes.
    std::uint16_t bitsPerSample = 0;
    std::uint16_t blockAlign = 0;  // bytes per frame, or per block of a block-coded format
    // Block-coded formats: the frames one block decodes to (1 for PCM), and the frames that count
    // (the fact chunk's; 0 when every frame of the whole blocks does). A count above what the
    // whole blocks hold is ignored.
    std::uint32_t framesPerBlock = 1;
    std::uint64_t frames = 0;
};

}  // namespace korvane
