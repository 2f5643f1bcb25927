#pragma once

// The fields of a piece's header that describe the piece rather than the source: its sizes, its
// frame count and, for an RF64 source, which form the piece takes.

#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/WavLayout.h"

namespace korvane {

// A little-endian field of the piece's header, at an offset of the piece, and the value it gets.
struct HeaderField {
    std::int64_t offset = -1;
    int length = 4;  // 4 or 8 bytes
    std::uint64_t value = 0;
};
using HeaderFields = std::vector<HeaderField>;

// The fields of a piece whose header is the source's with junkBytes of JUNK chunk inserted before
// the data chunk, holding dataBytes of sample data from the source's dataFrom on; dataEnd is where
// the source's sample data ends; the RIFF size counts the pad byte that follows odd-sized data. A
// piece of an RF64 source whose sizes and fact frame count fit
// 32 bits becomes plain RIFF/WAVE (its ds64 chunk a JUNK chunk of the same size); one that does not
// stays RF64 with its ds64 sizes set and 0xFFFFFFFF in the 32-bit fields.
HeaderFields PieceHeaderFields(const WavLayout& layout, std::int64_t junkBytes,
                               std::int64_t dataFrom, std::int64_t dataBytes, std::int64_t dataEnd);
// The same with the piece's frame count given: layout is the piece header's (offsets of fields
// inside it), as a HeaderImage gives it; padWritten false: odd-sized data lacks its pad byte (a
// write failed), which the RIFF size then does not count.
HeaderFields PieceHeaderFields(const WavLayout& layout, std::int64_t junkBytes,
                               std::int64_t dataBytes, std::int64_t frames, bool padWritten = true);

// Puts into buffer, which holds the piece's bytes from at on, the parts of the fields it covers.
void PatchFields(const HeaderFields& fields, std::int64_t at, char* buffer, std::int64_t size);

// The bytes of a JUNK chunk to insert before the data chunk so that the piece's first sample byte
// lies at the same offset within a block of blockSize bytes as the source's byte dataFrom: 0 when
// it already does, when the source's chunks are not known, or when no chunk can (an odd shift).
std::int64_t JunkBytesToAlign(const WavLayout& layout, std::int64_t dataFrom,
                              std::int64_t blockSize);

// Writes each field into output at its offset; false on a write error.
bool WriteHeaderFields(ByteSink& output, const HeaderFields& fields);
// Ends sample data of dataBytes with its pad byte where the count is odd, as RIFF chunks take an
// even number of bytes; false on a write error.
bool WritePadByte(ByteSink& output, std::int64_t dataBytes);

// A JUNK chunk of bytes bytes in all (8 or more): its id, its size and zeros.
std::vector<char> JunkChunk(std::int64_t bytes);

}  // namespace korvane
