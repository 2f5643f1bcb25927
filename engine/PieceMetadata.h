#pragma once

// The chunks of a source that describe it (bext, iXML, LIST/INFO, cue markers) and the header each
// piece gets from them: the same chunks, made true for the piece.

#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Engine.h"
#include "engine/Plan.h"

namespace korvane {

// The bytes of a piece's header up to its first sample byte (the data chunk's 8-byte header last)
// and its layout: the source's format, with nHeaderSize, nFactOffset and nDs64Offset giving
// offsets inside these bytes.
struct HeaderImage {
    std::vector<char> bytes;
    WavLayout layout;
};

// What a source says about itself, read once per command.
struct SourceMetadata {
    std::vector<char> header;  // the source's bytes before its first sample byte
    WavLayout layout;
};

// Reads the source's header (and the chunks after its data that pieces keep). False on a read
// error (source.SystemError() tells why).
bool ReadSourceMetadata(ByteSource& source, const WavLayout& layout, SourceMetadata& metadata);

// The header of the piece planned, its size fields not yet set (the writer sets them).
HeaderImage ComposePieceHeader(const SourceMetadata& metadata, const PlannedPiece& piece);

}  // namespace korvane
