#pragma once

// The RIFF/WAVE format's ids and fixed sizes, and its little-endian numbers, in one place.

#include <cstdint>

namespace korvane {

// The four id bytes read as a little-endian number, as the header fields are written.
constexpr std::uint32_t FourCc(const char (&id)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(id[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(id[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(id[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(id[3])) << 24;
}

inline constexpr std::uint32_t kRiffId = FourCc("RIFF");
inline constexpr std::uint32_t kRf64Id = FourCc("RF64");
inline constexpr std::uint32_t kBw64Id = FourCc("BW64");
inline constexpr std::uint32_t kRifxId = FourCc("RIFX");
inline constexpr std::uint32_t kWave64Id = FourCc("riff");  // the first bytes of Wave64's GUID
inline constexpr std::uint32_t kWaveId = FourCc("WAVE");
inline constexpr std::uint32_t kFmtId = FourCc("fmt ");
inline constexpr std::uint32_t kFactId = FourCc("fact");
inline constexpr std::uint32_t kDataId = FourCc("data");
inline constexpr std::uint32_t kDs64Id = FourCc("ds64");
inline constexpr std::uint32_t kJunkId = FourCc("JUNK");

// The form id and the RIFF size field; the first chunk follows the form type at 12.
inline constexpr std::int64_t kRiffSizeOffset = 4;
inline constexpr std::int64_t kRiffHeadBytes = 8;
inline constexpr std::int64_t kFirstChunkOffset = 12;
// A chunk's id and size field.
inline constexpr std::int64_t kChunkHeaderBytes = 8;
// The largest value of a 32-bit size field.
inline constexpr std::uint64_t kLargestSizeField = 0xFFFFFFFFU;
// The 32-bit size field's value that sends a reader to the ds64 chunk (RF64, BW64).
inline constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFFU;

inline constexpr std::uint16_t kFormatPcm = 1;
inline constexpr std::uint16_t kFormatMsAdpcm = 0x0002;
inline constexpr std::uint16_t kFormatFloat = 3;
inline constexpr std::uint16_t kFormatAlaw = 6;
inline constexpr std::uint16_t kFormatMulaw = 7;
inline constexpr std::uint16_t kFormatImaAdpcm = 0x0011;
inline constexpr std::uint16_t kFormatGsm610 = 0x0031;
inline constexpr std::uint16_t kFormatMpeg = 0x0050;
inline constexpr std::uint16_t kFormatMpegLayer3 = 0x0055;
inline constexpr std::uint16_t kFormatExtensible = 0xFFFE;

inline std::uint16_t ReadLe16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline std::uint32_t ReadLe32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline std::uint64_t ReadLe64(const unsigned char* bytes) {
    return static_cast<std::uint64_t>(ReadLe32(bytes)) |
           static_cast<std::uint64_t>(ReadLe32(bytes + 4)) << 32;
}

// The same over the signed bytes of a chunk body; the caller checks that the bytes are there.
inline std::uint32_t ReadLe32(const char* bytes) {
    return ReadLe32(reinterpret_cast<const unsigned char*>(bytes));
}

inline void PutLe32(char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>(value >> (8 * i));
    }
}

// Puts the length low bytes of value at bytes, least significant first.
inline void WriteLe(unsigned char* bytes, std::uint64_t value, int length) {
    for (int i = 0; i < length; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

}  // namespace korvane
