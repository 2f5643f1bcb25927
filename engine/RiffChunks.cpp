#include "engine/RiffChunks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace korvane {

namespace {

// Byte rate at body offset 8, block alignment at 12-13: a usable fmt body holds at least 14.
constexpr std::uint32_t kFmtBodyNeeded = 14;
constexpr std::uint32_t kFmtBodyWithBits = 16;
constexpr std::uint32_t kFmtBodyWithSamplesPerBlock = 20;
constexpr std::uint32_t kFmtBodyExtensible = 40;
// Bytes 2-15 of every standard sub-format GUID; its first two bytes are the format tag.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// The same for ambisonic B-format: its PCM and float sub-formats hold plain frames as PCM does.
constexpr unsigned char kAmbisonicSubFormatTail[14] = {0x00, 0x00, 0x21, 0x07, 0xD3, 0x11, 0x86,
                                                       0x44, 0xC8, 0xC1, 0xCA, 0x00, 0x00, 0x00};
// A guard against a crafted file of endless empty chunks.
constexpr int kMostChunks = 10000;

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
    chunks.formatTag = ReadLe16(body);
    chunks.channels = ReadLe16(body + 2);
    chunks.sampleRate = ReadLe32(body + 4);
    chunks.byteRate = ReadLe32(body + 8);
    chunks.blockAlign = ReadLe16(body + 12);
    chunks.bitsPerSample = size >= kFmtBodyWithBits ? ReadLe16(body + 14) : 0;
    if (chunks.formatTag == kFormatExtensible && size >= kFmtBodyExtensible) {
        const std::uint16_t subFormat = ReadLe16(body + 24);
        const bool ambisonicSamples =
            (subFormat == kFormatPcm || subFormat == kFormatFloat) &&
            std::memcmp(body + 26, kAmbisonicSubFormatTail, sizeof kAmbisonicSubFormatTail) == 0;
        if (ambisonicSamples ||
            std::memcmp(body + 26, kSubFormatTail, sizeof kSubFormatTail) == 0) {
            chunks.formatTag = subFormat;
        }
    }
    // A compressed format's extension (cbSize 2 or more) begins with its samples per block (MS and
    // IMA ADPCM, GSM 6.10, ...); MPEG's extension begins with other fields.
    // An extensible format whose sub-format is not a standard one keeps its valid bits there.
    const bool compressed = chunks.formatTag != kFormatPcm && chunks.formatTag != kFormatFloat &&
                            chunks.formatTag != kFormatMpeg &&
                            chunks.formatTag != kFormatMpegLayer3 &&
                            chunks.formatTag != kFormatExtensible;
    const std::uint16_t extensionSize = size >= kFmtBodyWithBits + 2 ? ReadLe16(body + 16) : 0;
    chunks.samplesPerBlock = compressed && size >= kFmtBodyWithSamplesPerBlock && extensionSize >= 2
                                 ? ReadLe16(body + 18)
                                 : 0;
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
    chunks.factFrames = ReadLe32(frames);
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
        result.failure.code = ErrorCode::kCanNotReadHead;
        return result;
    }
    const std::uint32_t formId = ReadLe32(head);
    if (!IsRiffFormId(formId) || std::memcmp(head + 8, "WAVE", 4) != 0) {
        result.failure.code = ErrorCode::kNotWav;
        return result;
    }
    WaveChunks& chunks = result.chunks;
    chunks.formId = formId;
    const bool rf64 = IsRf64FormId(formId);
    bool fmtFound = false;
    result.failure.code = ErrorCode::kChunkListBroken;
    std::int64_t position = kFirstChunkOffset;
    for (int count = 0; count < kMostChunks && position + kChunkHeaderBytes <= fileSize; ++count) {
        unsigned char header[kChunkHeaderBytes];
        if (!ReadExactly(source, position, header, sizeof header)) {
            result.failure.code = ErrorCode::kCanNotReadHead;
            return result;
        }
        const std::uint32_t size = ReadLe32(header + 4);
        const std::int64_t body = position + kChunkHeaderBytes;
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
                result.failure.code = ErrorCode::kNone;
            }
            return result;
        }
        if (!read) {
            result.failure.code =
                body + size > fileSize ? ErrorCode::kChunkListBroken : ErrorCode::kCanNotReadHead;
            return result;
        }
        position = NextChunk(source, body, size, fileSize);
    }
    return result;
}

}  // namespace korvane
