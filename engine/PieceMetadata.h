#pragma once

// The chunks of a source that describe it (bext, iXML, LIST/INFO, cue markers) and the header each
// piece gets from them: the same chunks, made true for the piece.
//
// A piece's header holds the source's chunks before the data in their order (an RF64 or BW64
// source's ds64 chunk first), with
// - the bext chunk's TimeReference, and the iXML chunk's copies of it, moved on by the piece's
//   first frame;
// - one LIST/INFO chunk with the source's fields (from before or after the data) and the piece's
//   tags (INAM, IART, IPRD, ITRK);
// - a cue chunk and a LIST/adtl chunk with only the markers inside the piece, on its timeline
//   (regions and notes with their points, a region clipped to the piece), and the smpl chunk
//   with only the loops inside it;
// - no id3 tag: its artist and album go into the INFO chunk where that has none;
// then the data chunk's header. Chunks after the source's data are left out, save the INFO,
// marker and id3 chunks read from there. A source with none of these chunks, cut into pieces
// without tags, gives every piece its own header bytes unchanged.

#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/PieceHeader.h"
#include "engine/Plan.h"
#include "engine/WavLayout.h"
#include "engine/WaveMetadata.h"

namespace korvane {

// The bytes of a piece's header up to its first sample byte (the data chunk's 8-byte header last)
// and its layout: the source's format, with nHeaderSize, nFactOffset and nDs64Offset giving
// offsets inside these bytes. Its size fields are the source's until the writer sets them.
struct HeaderImage {
    std::vector<char> bytes;
    WavLayout layout;
};

// A chunk of the source's header between "WAVE" and the data chunk.
struct HeaderChunk {
    std::uint32_t id = 0;
    std::uint32_t listType = 0;  // a LIST chunk's type ("INFO", "adtl", ...); 0 for the others
    std::size_t offset = 0;      // where its id stands in the header
    std::uint32_t size = 0;      // its size field: the bytes of its body
};

// What a source says about itself, read once per command.
struct SourceMetadata {
    std::vector<char> header;  // the source's bytes before its first sample byte
    WavLayout layout;
    // The header's chunks, in their order. When they can not be told apart (a file that is not
    // RIFF/WAVE, or a header that does not walk to its data chunk) every piece gets the header as
    // it is.
    std::vector<HeaderChunk> chunks;
    bool chunksKnown = false;
    // The INFO fields of every LIST/INFO chunk before and after the data; the first of an id wins.
    std::vector<InfoField> info;
    bool hasInfo = false;
    // The cue points and adtl labels before and after the data, and the last smpl chunk's body.
    std::vector<CuePoint> cuePoints;
    std::vector<CueLabel> cueLabels;
    ChunkBytes smpl;
    bool hasSmpl = false;
    bool hasMarkers = false;
    // The artist and album of an id3 tag before or after the data, for the INFO chunk; the tag
    // itself is left out of the pieces.
    std::vector<InfoField> id3Info;
    // Chunks after the data that were passed over unread: too large for what they can hold, or
    // beyond what a source's trailing chunks are read to.
    std::int32_t trailingChunksSkipped = 0;
};

// A trailing chunk larger than this is passed over (an INFO or marker chunk is far smaller), and
// no more than this many bytes of them are read in all.
inline constexpr std::int64_t kLargestTrailingChunk = std::int64_t{16} << 20;
inline constexpr std::int64_t kMostTrailingBytes = std::int64_t{64} << 20;

// Reads the source's header and, after its data, the INFO and marker chunks that pieces keep (a
// trailing chunk that can not be followed ends the walk, silently). False on a read error
// (source.SystemError() tells why) or when the source is shorter than its header.
bool ReadSourceMetadata(ByteSource& source, const WavLayout& layout, SourceMetadata& metadata);

// The header of the piece planned, its size fields not yet set (the writer sets them). The
// piece's timeline starts at its first frame (for a compressed format: the first frame of the
// block that holds it, where its bytes start).
HeaderImage ComposePieceHeader(const SourceMetadata& metadata, const PlannedPiece& piece);

// The size fields of a piece with image as its header: PieceHeaderFields over the image's layout,
// where dataFrom and dataEnd are offsets in the source, as the piece's bytes give them. (The
// frame count of a fact or ds64 chunk is measured from the source's data start, which differs
// from the image's size once the header has grown or shrunk.)
HeaderFields PieceImageFields(const HeaderImage& image, const SourceMetadata& metadata,
                              std::int64_t junkBytes, std::int64_t dataFrom, std::int64_t dataBytes,
                              std::int64_t dataEnd);

}  // namespace korvane
