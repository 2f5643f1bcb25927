#pragma once

// Where every top-level chunk of a WAVE file lies, the data chunk included, found by walking the
// chunk list from "WAVE" to the end of the RIFF chunk without reading the sample data.

#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/WavLayout.h"

namespace korvane {

struct FileChunk {
    std::uint32_t id = 0;
    std::uint32_t listType = 0;  // a LIST (or list) chunk's type; 0 for the others
    std::int64_t offset = 0;     // where its id stands
    std::int64_t size = 0;       // the bytes of its body (the data chunk's real size)

    std::int64_t BodyOffset() const { return offset + kChunkHeaderBytes; }
};

struct FileChunkMap {
    std::vector<FileChunk> chunks;  // in file order
    // Where the RIFF chunk ends by its size field (the ds64 chunk's for RF64 and BW64); the
    // file's end when the field says less than the sample data holds.
    std::int64_t riffEnd = 0;
    // Where the walk ended: after the last whole chunk (and its pad byte).
    std::int64_t listEnd = 0;
    // The walk reached the RIFF chunk's end (or the end of the file, when the RIFF size is too
    // large) exactly after a whole chunk: nothing in the list is broken or cut short.
    bool whole = false;
};

// The ids of a LIST chunk: most writers use upper case, some lower case.
bool IsListChunkId(std::uint32_t id);

// Where the chunk after one whose body ends at end starts: after its pad byte when the body's
// size is odd, unless the writer left the pad byte out and the next id stands at end. -1 on a
// read error.
std::int64_t NextChunkOffset(ByteSource& source, std::int64_t end, bool odd, std::int64_t fileSize);

// Walks the chunks of the probed source; false on a read error (source.SystemError() tells why).
bool MapFileChunks(ByteSource& source, const WavLayout& layout, FileChunkMap& map);

}  // namespace korvane
