#include "engine/RiffChunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

constexpr std::int64_t kFirstChunk = 12;
constexpr std::int64_t kChunkHeaderSize = 8;
// Byte rate at body offset 8, block alignment at 12-13: a usable fmt body holds at least 14.
constexpr std::uint32_t kFmtBodyNeeded = 14;
constexpr std::uint32_t kFmtBodyWithBits = 16;
constexpr std::uint32_t kFmtBodyWithSamplesPerBlock = 20;
constexpr std::uint32_t kFmtBodyExtensible = 40;
constexpr std::uint16_t kFormatMsAdpcm = 0x0002;
constexpr std::uint16_t kFormatImaAdpcm = 0x0011;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// Bytes 2-15 of every standard sub-format GUID; its first two bytes are the format tag.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// A guard against a crafted file of endless empty chunks.
constexpr int kMostChunks = 10000;

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::uint16_t LittleEndian16(const unsigned char* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

bool ReadExactly(ByteSource& source, std::int64_t offset, unsigned char* buffer, std::size_t size) {
    return source.ReadAt(offset, buffer, size) == static_cast<std::int64_t>(size);
}

// Chunk ids are four printable ASCII characters.
bool LooksLikeChunkId(const unsigned char* id) {
    for (int i = 0; i < 4; ++i) {
        if (id[i] < 0x20 || id[i] > 0x7E) {
            return false;
        }
    }
    return true;
}

bool ReadFmtBody(ByteSource& source, std::int64_t bodyOffset, std::uint32_t size,
                 WaveChunks& chunks) {
    unsigned char body[kFmtBodyExtensible] = {};
    const std::size_t wanted = size < sizeof body ? size : sizeof body;
    if (!ReadExactly(source, bodyOffset, body, wanted)) {
        return false;
    }
    chunks.fmtSize = size;
    chunks.formatTag = LittleEndian16(body);
    chunks.channels = LittleEndian16(body + 2);
    chunks.sampleRate = LittleEndian32(body + 4);
    chunks.byteRate = LittleEndian32(body + 8);
    chunks.blockAlign = LittleEndian16(body + 12);
    chunks.bitsPerSample = size >= kFmtBodyWithBits ? LittleEndian16(body + 14) : 0;
    const bool adpcm = chunks.formatTag == kFormatMsAdpcm || chunks.formatTag == kFormatImaAdpcm;
    chunks.samplesPerBlock =
        adpcm && size >= kFmtBodyWithSamplesPerBlock ? LittleEndian16(body + 18) : 0;
    if (chunks.formatTag == kFormatExtensible && size >= kFmtBodyExtensible &&
        std::memcmp(body + 26, kSubFormatTail, sizeof kSubFormatTail) == 0) {
        chunks.formatTag = LittleEndian16(body + 24);
    }
    return true;
}

bool ReadFact(ByteSource& source, std::int64_t bodyOffset, std::uint32_t size, WaveChunks& chunks) {
    unsigned char frames[4];
    if (size < sizeof frames) {
        return true;  // too short to hold a count: left as it is
    }
    if (!ReadExactly(source, bodyOffset, frames, sizeof frames)) {
        return false;
    }
    chunks.factOffset = bodyOffset;
    chunks.factFrames = LittleEndian32(frames);
    return true;
}

// Where the chunk after one of size bytes at body starts: after its pad byte, unless the writer
// left the pad byte out and the next chunk's id stands one byte earlier.
std::int64_t NextChunk(ByteSource& source, std::int64_t body, std::uint32_t size,
                       std::int64_t fileSize) {
    const std::int64_t unpadded = body + size;
    if ((size & 1U) == 0) {
        return unpadded;
    }
    unsigned char id[5];
    if (unpadded + 5 > fileSize || !ReadExactly(source, unpadded, id, sizeof id)) {
        return unpadded + 1;
    }
    const bool padded = LooksLikeChunkId(id + 1);
    return padded || !LooksLikeChunkId(id) ? unpadded + 1 : unpadded;
}

}  // namespace

ChunkWalkResult FindWaveChunks(ByteSource& source, std::int64_t fileSize) {
    ChunkWalkResult result;
    unsigned char head[12];
    if (!ReadExactly(source, 0, head, sizeof head)) {
        result.walk = ChunkWalk::kReadError;
        return result;
    }
    const std::uint32_t formId = LittleEndian32(head);
    if (!IsRiffFormId(formId) || std::memcmp(head + 8, "WAVE", 4) != 0) {
        result.walk = ChunkWalk::kNotRiffWave;
        return result;
    }
    WaveChunks& chunks = result.chunks;
    chunks.formId = formId;
    const bool rf64 = IsRf64FormId(formId);
    bool fmtFound = false;
    result.walk = ChunkWalk::kBroken;
    std::int64_t position = kFirstChunk;
    for (int count = 0; count < kMostChunks && position + kChunkHeaderSize <= fileSize; ++count) {
        unsigned char header[kChunkHeaderSize];
        if (!ReadExactly(source, position, header, sizeof header)) {
            result.walk = ChunkWalk::kReadError;
            return result;
        }
        const std::uint32_t size = LittleEndian32(header + 4);
        const std::int64_t body = position + kChunkHeaderSize;
        bool read = true;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < kFmtBodyNeeded) {
                return result;
            }
            read = ReadFmtBody(source, body, size, chunks);
            fmtFound = read;
        } else if (std::memcmp(header, "fact", 4) == 0) {
            read = ReadFact(source, body, size, chunks);
        } else if (rf64 && std::memcmp(header, "ds64", 4) == 0) {
            if (size < kDs64BodyNeeded) {
                return result;
            }
            read = ReadDs64(source, body, size, chunks.ds64);
        } else if (std::memcmp(header, "data", 4) == 0) {
            // Without its ds64 chunk an RF64 file's sizes are unknown.
            if (fmtFound && (!rf64 || chunks.ds64.chunkOffset >= 0)) {
                chunks.dataStart = body;
                chunks.dataSizeField = size;
                const bool sizeInDs64 = rf64 && size == kSizeInDs64;
                chunks.dataSize = sizeInDs64 ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                                   chunks.ds64.dataSize, INT64_MAX))
                                             : std::int64_t{size};
                result.walk = ChunkWalk::kFound;
            }
            return result;
        }
        if (!read) {
            result.walk = body + size > fileSize ? ChunkWalk::kBroken : ChunkWalk::kReadError;
            return result;
        }
        position = NextChunk(source, body, size, fileSize);
    }
    return result;
}

}  // namespace korvane
