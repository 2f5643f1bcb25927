#pragma once

// Writing a WAV file's markers in place, without rewriting or moving a sample byte. The writes
// are ordered so that at every instant (a crash, a full disk, a kill between any two of them)
// the file is a valid WAV holding the same samples and either its old or its new markers:
//   1. the new cue chunk and adtl list (and a smpl chunk without the loops that were read as
//      regions) are written after the end of the RIFF chunk, where no reader looks;
//   2. the RIFF size (the ds64 chunk's for RF64 and BW64) grows to take them in: one write of
//      one field, after which the new chunks are the last of their kinds, which hold the markers;
//   3. whatever lay after the old RIFF end beyond the new chunks is cut off;
//   4. the old marker chunks are turned into JUNK by their ids.
// The disk is flushed between the steps.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/WavLayout.h"
#include "engine/WavMarkers.h"

namespace korvane {

// A file the markers are written into: read and patched at offsets, flushed, cut short.
class MarkerFile : public ByteSource {
  public:
    virtual bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) = 0;
    virtual bool Sync() = 0;
    virtual bool Truncate(std::int64_t size) = 0;
};

// An open descriptor as a MarkerFile; the descriptor stays the caller's.
class DescriptorMarkerFile final : public MarkerFile {
  public:
    explicit DescriptorMarkerFile(int fd) : fd_(fd) {}

    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override;
    std::int64_t Size() override;
    int SystemError() const override { return error_; }
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override;
    bool Sync() override;
    bool Truncate(std::int64_t size) override;

  private:
    int fd_;
    int error_ = 0;
};

struct MarkerWriteStep {
    enum class Kind { kWrite, kSync, kTruncate };
    Kind kind = Kind::kWrite;
    std::int64_t offset = 0;  // kWrite: where; kTruncate: the new size
    std::vector<char> bytes;  // kWrite
};

struct MarkerWritePlan {
    std::vector<MarkerWriteStep> steps;
    std::string refusal;  // why the file can not take the markers in place; empty when it can
};

// The cue chunk and LIST/adtl chunk of markers (labl for labels, note for notes, ltxt with
// purpose "rgn " and the length for regions), point ids from 1. A block format's markers start
// at the first frame of their block.
ChunkBytes MarkerChunkBytes(const std::vector<WavMarker>& markers, const WavLayout& layout);

// The writes that replace the markers of the probed file (old, as ReadWavMarkers read it, the
// file fileSize bytes long) with markers, each inside the data.
MarkerWritePlan PlanMarkerWrite(const WavLayout& layout, const WavMarkers& old,
                                const std::vector<WavMarker>& markers, std::int64_t fileSize);

// Makes the writes in order and stops at the first that fails: false then, with file's
// SystemError() telling why.
bool ApplyMarkerWrites(MarkerFile& file, const MarkerWritePlan& plan);

// Replaces the markers of the WAV file at path in place. A read-only file, folder or file system
// is refused with the reason before anything is written. Failures carry their text as detail
// (FailureText shows it), or the code's text where that is what the file is told.
Failure WriteMarkersInPlace(const std::string& path, const std::vector<WavMarker>& markers);

// Writes a copy of the WAV file at source to copy (which must not exist yet) with markers in
// place of its own. The copy is made under a hidden name in copy's folder and takes its name
// only when it is complete.
Failure WriteMarkersToCopy(const std::string& source, const std::string& copy,
                           const std::vector<WavMarker>& markers);

}  // namespace korvane
