#pragma once

// The markers recorders and editors keep inside a WAV file, read as points and regions: the cue
// points, their labels, notes and lengths from the adtl list (LIST or list), and the loops of a
// smpl chunk. What can not be placed (a marker outside the data, a region past its end, a cue
// point of another chunk, a label of a missing point) is passed over with a note; a file is never
// refused for its markers.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/FileChunks.h"
#include "engine/WavLayout.h"
#include "engine/WaveMetadata.h"

namespace korvane {

inline constexpr std::uint32_t kLablId = FourCc("labl");
inline constexpr std::uint32_t kNoteId = FourCc("note");
inline constexpr std::uint32_t kRegionPurpose = FourCc("rgn ");

// A point (endFrame = firstFrame) or a region [firstFrame, endFrame), in sample frames of the data.
struct WavMarker {
    std::int64_t firstFrame = 0;
    std::int64_t endFrame = 0;
    std::string label;  // UTF-8
    std::string note;   // UTF-8

    bool IsRegion() const { return endFrame > firstFrame; }
    bool operator==(const WavMarker&) const = default;
};

struct WavMarkers {
    std::vector<WavMarker> markers;  // in time order (start, then end)
    std::vector<std::string> notes;  // what was passed over, and why
    FileChunkMap map;
    // The chunks that held the markers read: every cue chunk and adtl list, and the smpl chunk
    // whose loops were read as regions. Replacing the markers turns them into JUNK.
    std::vector<FileChunk> markerChunks;
    // That smpl chunk's body without the loops read, for the chunk that takes its place; empty
    // when no loop was read.
    ChunkBytes smplWithoutLoops;
};

// A chunk that holds markers larger than this is passed over with a note.
inline constexpr std::int64_t kLargestMarkerChunk = std::int64_t{16} << 20;

// Reads the markers of the probed source whose samples end at dataEnd. Where a file holds several
// chunks of a kind (only an interrupted write leaves them so), the last of each kind holds the
// markers. False on a read error (source.SystemError() tells why).
bool ReadWavMarkers(ByteSource& source, const WavLayout& layout, std::int64_t dataEnd,
                    WavMarkers& markers);

// The text of a label or note as stored: up to its first NUL, UTF-8 where valid, else
// Windows-1252.
std::string MarkerText(const char* text, std::size_t size);

// Whether the bytes begin a RIFF, RF64 or BW64 WAVE file.
bool LooksLikeWav(const void* head, std::size_t size);

}  // namespace korvane
