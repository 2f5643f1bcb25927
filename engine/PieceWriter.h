#pragma once

// Writing one piece: the source's header with its size fields describing the piece, then one byte
// range of the source's sample data.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/CutHooks.h"
#include "engine/Failure.h"
#include "engine/Mapping.h"
#include "engine/PieceMetadata.h"
#include "engine/WavLayout.h"

namespace korvane {

// What one cut carries from piece to piece: the hooks, the copy buffer and the progress over the
// cut's sample bytes.
class CutSession {
  public:
    CutSession(CutHooks hooks, std::int64_t totalSampleBytes, bool shareExtents = false);
    CutSession(const CutSession&) = delete;
    CutSession& operator=(const CutSession&) = delete;

    void AddCopiedSampleBytes(std::int64_t bytes);
    bool StopRequested();
    std::vector<char>& CopyBuffer();
    // Whether pieces are laid out so that their sample data can share the source's disk blocks.
    bool ShareExtents() const { return shareExtents_; }
    const CutHooks& Hooks() const { return hooks_; }

  private:
    CutHooks hooks_;
    std::int64_t totalSampleBytes_;
    std::int64_t copiedSampleBytes_ = 0;
    std::int64_t lastReported_ = 0;
    std::vector<char> copyBuffer_;
    bool shareExtents_;
};

// How a piece departs from the source's header layout to share the source's disk blocks.
struct PieceShape {
    std::int64_t junkBytes = 0;   // a JUNK chunk of this many bytes before the data chunk
    std::int64_t shareBlock = 0;  // the output's block size when sharing is tried; 0: copy only
};

// The block size that pieces written into outputPath's folder align to for sharing: the file
// system's block size, or 4096 where that is not a power of two from 512 to 64 KiB; 0 when the
// folder can not be asked.
std::int64_t SharingBlockSize(const std::string& outputPath);
// The same for the open folder descriptor folder.
std::int64_t SharingBlockSizeOf(int folder);

// The shape of a piece that shares what it can, written with blocks of blockSize bytes.
PieceShape SharingShape(const CutRange& range, const WavLayout& layout, std::int64_t blockSize);

// Whether a piece's sizes can be written: always in an RF64 layout; in any other, whether the
// piece's RIFF size (its length - 8) fits the 32-bit size fields. pieceLayout is the piece's own
// header's, junkBytes its JUNK chunk's and sampleBytes the sample bytes it holds.
bool PieceFitsSizeFields(const WavLayout& pieceLayout, std::int64_t junkBytes,
                         std::int64_t sampleBytes);

// Renames from to to inside the open folder, never over a file of that name: 0, or the system's
// error number (EEXIST when the name is taken). Where the file system can not promise it (FAT
// through FUSE refuses the flag with EINVAL), the name is looked up right before the rename.
int RenameWithoutReplacing(int folder, const std::string& from, const std::string& to);

// Sample frames in the source's sample bytes [from, to), as a fact chunk counts them; dataEnd is
// where the source's sample data ends. Pieces that follow each other add up to the source's count:
// bytes / block alignment for one-frame formats, whole blocks times the samples per block where
// the format gives them (the last block's share from the fact count), else a share of the count.
std::int64_t FramesInRange(const WavLayout& layout, std::int64_t from, std::int64_t to,
                           std::int64_t dataEnd);

// Writes one piece into output and leaves it open: image's bytes (with shape.junkBytes of JUNK
// chunk inserted before its last 8 bytes, the data chunk's header), then the source's sample bytes
// of range; image's size fields are set with PieceHeaderFields(image.layout, ...). Whatever
// happens, what the output holds is described by its size fields: they claim no sample byte before
// the data is copied, and are set to the bytes actually written at the end, also after a failure or
// a stop. With a shape from SharingShape, the data's whole blocks are shared with the source where
// the output allows it and copied where it does not. sourceLayout and dataEnd are the source's,
// for counting frames. Reports nothing. Returns empty when the piece was written whole, else
// kStopped, kCanNotReadSource (with the system's reason) or kSourceEndedEarly when the source
// could not give every byte planned, or kCanNotWriteOutput when the output took not every byte;
// the path is the caller's to fill in.
Failure WritePieceImage(ByteSource& source, ByteSink& output, const HeaderImage& image,
                        const CutRange& range, const WavLayout& sourceLayout, std::int64_t dataEnd,
                        CutSession& session, const PieceShape& shape = {});

// The same with the source's own header bytes as the image.
Failure WritePiece(ByteSource& source, ByteSink& output, const CutRange& range,
                   const WavLayout& layout, CutSession& session, const PieceShape& shape = {});

}  // namespace korvane
