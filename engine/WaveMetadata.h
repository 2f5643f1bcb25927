#pragma once

// The chunks that describe a WAVE file's sound rather than its format, read into values and written
// back for one piece: the bext chunk's and the iXML chunk's time reference, the LIST/INFO text
// fields, and the cue points with their LIST/adtl labels. Chunk bodies here never hold their
// 8-byte chunk header nor their pad byte.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Plan.h"
#include "engine/RiffFormat.h"

namespace korvane {

using ChunkBytes = std::vector<char>;

// --- Chunk ids ----------------------------------------------------------------------------------

inline constexpr std::uint32_t kBextId = FourCc("bext");
inline constexpr std::uint32_t kIxmlId = FourCc("iXML");
inline constexpr std::uint32_t kListId = FourCc("LIST");
inline constexpr std::uint32_t kInfoType = FourCc("INFO");  // a LIST chunk's type
inline constexpr std::uint32_t kAdtlType = FourCc("adtl");  // a LIST chunk's type
inline constexpr std::uint32_t kCueId = FourCc("cue ");
inline constexpr std::uint32_t kLtxtId = FourCc("ltxt");  // an adtl entry with a length
inline constexpr std::uint32_t kSmplId = FourCc("smpl");
// A smpl body: nine 32-bit fields (the loop count the eighth), then loops of six 32-bit fields
// (the cue point's id, the type, the first frame, the end frame, ...).
inline constexpr std::size_t kSmplHeader = 36;
inline constexpr std::size_t kSmplLoopCount = 28;
inline constexpr std::size_t kSmplLoopBytes = 24;

// Appends a little-endian number to a body.
void AppendLe32(ChunkBytes& bytes, std::uint32_t value);

// Where the chunk after the one whose body of size bytes starts at body lies in bytes (total
// bytes long): after its pad byte, unless the writer left the pad byte out and the next chunk's id
// stands one byte earlier (the rule the chunk walk of a source follows).
std::size_t NextChunkIn(const char* bytes, std::size_t total, std::size_t body, std::uint32_t size);
// Four printable ASCII characters.
bool IsPrintableChunkId(const char* id);

// Appends a chunk: its id, its size, its body and a pad byte after an odd-sized body.
void AppendChunk(ChunkBytes& out, std::uint32_t id, const ChunkBytes& body);

// --- bext and iXML ------------------------------------------------------------------------------

// Where the bext body keeps its 64-bit TimeReference (low 32 bits, then high 32 bits): the first
// sample's count of sample frames since midnight.
inline constexpr std::size_t kBextTimeReference = 338;

// The bext body with its TimeReference moved on by frames (unchanged when it is too short to
// hold one).
ChunkBytes ShiftBextTimeReference(ChunkBytes body, std::uint64_t frames);

// The iXML text with its copies of the time reference moved on by frames: BWF_TIME_REFERENCE_LOW
// and _HIGH (the bext value, in frames of sampleRate) and TIMESTAMP_SAMPLES_SINCE_MIDNIGHT (as
// _HI and _LO, or whole) counted at its TIMESTAMP_SAMPLE_RATE where that is given and differs.
// A field whose text is not a decimal number is left as it is.
ChunkBytes ShiftIxmlTimeReference(const ChunkBytes& body, std::uint64_t frames,
                                  std::uint32_t sampleRate);

// --- LIST/INFO ----------------------------------------------------------------------------------

// One INFO field: its id (INAM, IART, ...) and its text as stored, NUL terminator included when
// the writer put one.
struct InfoField {
    std::uint32_t id = 0;
    std::string text;
};

// The fields of an INFO list body (after its "INFO" type); a field that runs past the body ends
// the list.
std::vector<InfoField> ReadInfoFields(const char* body, std::size_t size);

// Adds the fields of more to fields where fields has none of that id yet.
void MergeInfoFields(std::vector<InfoField>& fields, const std::vector<InfoField>& more);

// The fields with the piece's tags put in: INAM, IART, IPRD and ITRK (as a decimal number)
// replace the field of that id where there is one and are added after the others where not.
std::vector<InfoField> TaggedInfoFields(std::vector<InfoField> fields, const PieceTags& tags);

// A LIST chunk body of type INFO: every field NUL-terminated and padded to an even size.
ChunkBytes InfoListBody(const std::vector<InfoField>& fields);

// --- Cue points and their labels ----------------------------------------------------------------

// One point of a cue chunk, its six 32-bit fields as stored.
struct CuePoint {
    std::uint32_t id = 0;
    std::uint32_t position = 0;  // its place in play order, in sample frames
    std::uint32_t chunkId = 0;   // "data" for a plain file
    std::uint32_t chunkStart = 0;
    std::uint32_t blockStart = 0;
    std::uint32_t sampleOffset = 0;  // its sample frame in the data
};

// One entry of a LIST/adtl body (labl, note, ltxt, ...): its id and body, which starts with the
// id of the cue point it describes.
struct CueLabel {
    std::uint32_t id = 0;
    ChunkBytes body;

    std::uint32_t CueId() const;
};

std::vector<CuePoint> ReadCuePoints(const char* body, std::size_t size);
// The entries of an adtl list body (after its "adtl" type); ones too short to name a cue point
// are left out.
std::vector<CueLabel> ReadCueLabels(const char* body, std::size_t size);

// The cue points and labels of the piece of frames [firstFrame, endFrame): the points inside it,
// moved to its timeline (firstFrame becomes 0, ids kept), and the labels and notes of the points
// kept. A region (a point with an ltxt length) is clipped to the piece: one that starts before
// the piece and reaches into it starts at the piece's first frame.
struct PieceMarkers {
    std::vector<CuePoint> points;
    std::vector<CueLabel> labels;
};
PieceMarkers MarkersOfPiece(const std::vector<CuePoint>& points,
                            const std::vector<CueLabel>& labels, std::int64_t firstFrame,
                            std::int64_t endFrame);

// A smpl body for the piece of frames [firstFrame, endFrame): its loops moved to the piece's
// timeline, those that do not lie wholly inside it left out; the sampler's fields kept.
ChunkBytes SmplOfPiece(const ChunkBytes& body, std::int64_t firstFrame, std::int64_t endFrame);

ChunkBytes CueBody(const std::vector<CuePoint>& points);
ChunkBytes AdtlListBody(const std::vector<CueLabel>& labels);

}  // namespace korvane
