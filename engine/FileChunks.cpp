#include "engine/FileChunks.h"

#include <algorithm>

#include "engine/Rf64.h"
#include "engine/WaveMetadata.h"

namespace korvane {

namespace {

constexpr std::int64_t kListTypeBytes = 4;
// A guard against a crafted file of endless empty chunks, as the probe's chunk walk has.
constexpr int kMostChunks = 100000;
constexpr std::int64_t kRiffSizeOffset = 4;

// Where the RIFF chunk ends by its size field; the file's end when the field can not be right
// (it says less than the sample data holds, or the file is RIFF of unknown size).
bool RiffEnd(ByteSource& source, const WavLayout& layout, std::int64_t fileSize,
             std::int64_t& end) {
    unsigned char field[8];
    std::int64_t size = 0;
    if (layout.nDs64Offset >= 0) {
        const std::int64_t at = layout.nDs64Offset + kChunkHeaderBytes + kDs64RiffSize;
        if (source.ReadAt(at, field, 8) != 8) {
            return false;
        }
        size = static_cast<std::int64_t>(ReadLe64(field) & 0x7FFFFFFFFFFFFFFFULL);
    } else {
        if (source.ReadAt(kRiffSizeOffset, field, 4) != 4) {
            return false;
        }
        size = ReadLe32(field);
    }
    // A size past the file's end only says the file was cut short.
    end = kChunkHeaderBytes + std::min(size, fileSize);
    if (end < layout.nDataEnd || layout.nDataEnd < 0) {
        end = fileSize;
    }
    return true;
}

}  // namespace

bool IsListChunkId(std::uint32_t id) {
    return id == kListId || id == FourCc("list");
}

std::int64_t NextChunkOffset(ByteSource& source, std::int64_t end, bool odd,
                             std::int64_t fileSize) {
    if (!odd) {
        return end;
    }
    char id[5];
    if (end + 5 > fileSize) {
        return end + 1;
    }
    const std::int64_t got = source.ReadAt(end, id, sizeof id);
    if (got < 0) {
        return -1;
    }
    if (got < static_cast<std::int64_t>(sizeof id)) {
        return end + 1;  // the source ended early: the walk ends there
    }
    const bool padded = IsPrintableChunkId(id + 1);
    return padded || !IsPrintableChunkId(id) ? end + 1 : end;
}

bool MapFileChunks(ByteSource& source, const WavLayout& layout, FileChunkMap& map) {
    map = FileChunkMap{};
    const std::int64_t fileSize = source.Size();
    if (fileSize < 0 || !RiffEnd(source, layout, fileSize, map.riffEnd)) {
        return false;
    }
    const std::int64_t dataChunk = layout.nHeaderSize - kChunkHeaderBytes;
    const std::int64_t end = std::min(map.riffEnd, fileSize + 1);
    std::int64_t at = kFirstChunkOffset;
    map.listEnd = at;
    for (int count = 0; count < kMostChunks && at + kChunkHeaderBytes <= end; ++count) {
        char head[kChunkHeaderBytes + kListTypeBytes] = {};
        const std::int64_t got = source.ReadAt(at, head, sizeof head);
        if (got < kChunkHeaderBytes) {
            return got >= 0;
        }
        FileChunk chunk{ReadLe32(head), 0, at, ReadLe32(head + 4)};
        if (at == dataChunk) {
            if (layout.nDataEnd < 0) {
                return true;  // the samples run to the file's end: nothing follows them
            }
            chunk.size = layout.nDataEnd - layout.nHeaderSize;
        }
        // A body must lie inside the file; only a last pad byte may be missing.
        if (!IsPrintableChunkId(head) ||
            chunk.BodyOffset() + chunk.size > std::min(map.riffEnd, fileSize)) {
            return true;
        }
        if (IsListChunkId(chunk.id) && chunk.size >= kListTypeBytes && got == sizeof head) {
            chunk.listType = ReadLe32(head + kChunkHeaderBytes);
        }
        map.chunks.push_back(chunk);
        at = NextChunkOffset(source, chunk.BodyOffset() + chunk.size, (chunk.size & 1) != 0,
                             fileSize);
        if (at < 0) {
            return false;
        }
        map.listEnd = at;
    }
    map.whole = at == map.riffEnd || (at == map.riffEnd + 1 && at == fileSize + 1);
    if (map.listEnd > fileSize) {
        map.listEnd = fileSize;  // a last odd chunk without its pad byte
    }
    return true;
}

}  // namespace korvane
