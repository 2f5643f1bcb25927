#include "engine/RiffChunks.h"

#include <cstring>

#include "engine/Files.h"

namespace korvane {

namespace {

constexpr std::int64_t kFirstChunk = 12;
constexpr std::int64_t kChunkHeaderSize = 8;
// Byte rate at body offset 8, block alignment at 12-13: a usable fmt body holds at least 14.
constexpr std::uint32_t kFmtBodyNeeded = 14;
// A guard against a crafted file of endless empty chunks.
constexpr int kMostChunks = 10000;

std::uint32_t LittleEndian32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool ReadExactly(int fd, std::int64_t offset, unsigned char* buffer, std::size_t size) {
    return ReadAt(fd, offset, buffer, size) == static_cast<std::int64_t>(size);
}

bool IsRiffWave(int fd) {
    unsigned char head[12];
    return ReadExactly(fd, 0, head, sizeof head) && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "WAVE", 4) == 0;
}

bool ReadFmtBody(int fd, std::int64_t bodyOffset, WaveChunks& chunks) {
    unsigned char body[kFmtBodyNeeded];
    if (!ReadExactly(fd, bodyOffset, body, sizeof body)) {
        return false;
    }
    chunks.byteRate = LittleEndian32(body + 8);
    chunks.blockAlign = static_cast<std::uint16_t>(body[12] | body[13] << 8);
    return true;
}

}  // namespace

std::optional<WaveChunks> FindWaveChunks(int fd, std::int64_t fileSize) {
    if (!IsRiffWave(fd)) {
        return std::nullopt;
    }
    WaveChunks chunks;
    bool fmtFound = false;
    std::int64_t position = kFirstChunk;
    for (int count = 0; count < kMostChunks && position + kChunkHeaderSize <= fileSize; ++count) {
        unsigned char header[kChunkHeaderSize];
        if (!ReadExactly(fd, position, header, sizeof header)) {
            return std::nullopt;
        }
        const std::uint32_t size = LittleEndian32(header + 4);
        const std::int64_t body = position + kChunkHeaderSize;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (size < kFmtBodyNeeded || !ReadFmtBody(fd, body, chunks)) {
                return std::nullopt;
            }
            chunks.fmtSize = size;
            fmtFound = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!fmtFound) {
                return std::nullopt;
            }
            chunks.dataStart = body;
            chunks.dataSize = size;
            return chunks;
        }
        // Chunks of odd size are followed by one pad byte.
        position = body + size + (size & 1U);
    }
    return std::nullopt;
}

}  // namespace korvane
