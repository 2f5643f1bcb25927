/*
 * Gathers the markers of a WAV source from its cue points, the adtl entries that name them and the
 * loops of its smpl chunk, and lists the chunks to replace when markers are written anew.
 * ReadWavMarkers maps the file's chunks, reads the last of each kind and hands the bodies to one
 * MarkerAssembler in the order cue, adtl, smpl. That order matters: the cue points fill a table by
 * id, the adtl entries add texts and lengths to it, and the loops then take their names out of it.
 * Finish turns what remains into sorted markers. Entries that cannot be used mostly leave a note,
 * while a failed read ends the whole reading.
 */
#include "engine/WavMarkers.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "engine/CutLists.h"
#include "engine/Plan.h"
#include "engine/Rf64.h"

namespace korvane {

namespace {

// The list type stands in front of the entries of a LIST body and is skipped to reach them.
constexpr std::size_t kListTypeBytes = 4;
constexpr std::size_t kCueIdBytes = 4;
// An ltxt entry: the point's id, the region's length, purpose, country, language, dialect and
// code page, then its text.
constexpr std::size_t kLtxtLength = 4;
// The id, length and purpose take 4 bytes each and the other four fields 2 each, so the text
// starts at 20.
constexpr std::size_t kLtxtText = 20;

// Takes the low byte first, the order in which a little-endian id stands in the file. Bytes
// outside printable ASCII become '?', so that a damaged id cannot garble a note.
std::string IdText(std::uint32_t id) {
    std::string text(4, ' ');
    for (std::size_t i = 0; i < 4; ++i) {
        const auto c = static_cast<char>(id >> (8 * i));
        text[i] = c >= 0x20 && c <= 0x7E ? c : '?';
    }
    return text;
}

// The chunks of the markers, the last of each kind, and every one of them for replacing.
struct FoundChunks {
    std::vector<FileChunk> cue;
    std::vector<FileChunk> adtl;
    std::vector<FileChunk> smpl;
};

// Keeps the order of the map, which is what makes back() the last chunk of a kind.
FoundChunks FindMarkerChunks(const FileChunkMap& map) {
    FoundChunks found;
    for (const FileChunk& chunk : map.chunks) {
        if (chunk.id == kCueId) {
            found.cue.push_back(chunk);
        } else if (IsListChunkId(chunk.id) && chunk.listType == kAdtlType) {
            found.adtl.push_back(chunk);
        } else if (chunk.id == kSmplId) {
            found.smpl.push_back(chunk);
        }
    }
    return found;
}

// The body of chunk; empty with a note when it is too large to be markers.
bool ReadBody(ByteSource& source, const FileChunk& chunk, ChunkBytes& body,
              std::vector<std::string>& notes) {
    body.clear();
    // Tested before the resize, so that a huge size in the file does not claim that much memory.
    // The result is still true: the empty body yields no markers and the reading goes on.
    if (chunk.size > kLargestMarkerChunk) {
        notes.push_back("the '" + IdText(chunk.id) + "' chunk of " + std::to_string(chunk.size) +
                        " bytes is too large to hold markers: passed over");
        return true;
    }
    body.resize(static_cast<std::size_t>(chunk.size));
    if (body.empty()) {
        return true;
    }
    const std::int64_t got = source.ReadAt(chunk.BodyOffset(), body.data(), body.size());
    if (got < 0) {
        return false;
    }
    // A file that ends early leaves a shorter body, which the Take methods then bound by its real
    // size.
    body.resize(static_cast<std::size_t>(got));
    return true;
}

// A marker being assembled from a cue point and the entries that name it.
struct PointEntry {
    std::int64_t frame = 0;
    std::int64_t length = 0;  // from ltxt; 0 for a point
    // Separate from the texts because the first entry of a kind wins even when its text is empty.
    bool hasLabel = false;
    bool hasNote = false;
    bool hasLength = false;
    std::string label;
    std::string ltxtText;
    std::string note;
};

// Holds the points between the steps. TakeCue comes first, then TakeAdtl, TakeSmpl and Finish once
// at the end; an entry or loop taken before the cue points would find no point to join.
class MarkerAssembler {
  public:
    MarkerAssembler(const WavLayout& layout, std::int64_t totalFrames, WavMarkers& out)
        : perBlock_(std::max<std::int64_t>(FramesPerBlock(layout), 1)),
          total_(totalFrames),
          out_(out) {}

    void TakeCue(const ChunkBytes& body) {
        for (const CuePoint& point : ReadCuePoints(body.data(), body.size())) {
            const std::string name = "cue point " + std::to_string(point.id);
            // A point whose chunk id is 0 is accepted as one in the sample data.
            if (point.chunkId != kDataId && point.chunkId != 0) {
                Note(name + " names the chunk '" + IdText(point.chunkId) +
                     "', not the sample data: passed over");
                continue;
            }
            const std::int64_t frame = BlockStart(point.sampleOffset);
            // Judged after rounding down to the block. A point exactly at the end of the data is
            // kept.
            if (frame > total_) {
                Note(name + " at frame " + std::to_string(frame) +
                     " lies outside the data, which holds " + std::to_string(total_) +
                     " frames: passed over");
                continue;
            }
            PointEntry entry;
            entry.frame = frame;
            // emplace leaves an existing point as it is, so the first of two with the same id
            // stays.
            if (!points_.emplace(point.id, std::move(entry)).second) {
                Note(name + " stands twice in the cue chunk: the second is passed over");
            }
        }
    }

    void TakeAdtl(const ChunkBytes& body) {
        if (body.size() < kListTypeBytes) {
            return;
        }
        const auto entries =
            ReadCueLabels(body.data() + kListTypeBytes, body.size() - kListTypeBytes);
        for (const CueLabel& entry : entries) {
            TakeEntry(entry);
        }
    }

    // The loops of a smpl body; the body without the loops read is kept for replacing it.
    void TakeSmpl(const ChunkBytes& body);

    void Finish();

  private:
    // With 505 frames to a block, frame 1200 moves down to 1010, so that a marker starts where a
    // block does.
    std::int64_t BlockStart(std::int64_t frame) const { return frame / perBlock_ * perBlock_; }
    void Note(std::string text) { out_.notes.push_back(std::move(text)); }

    void TakeEntry(const CueLabel& entry) {
        const auto point = points_.find(entry.CueId());
        // Entries of other kinds are dropped without a note; only a label, note or ltxt that names
        // an absent point is reported.
        if (entry.id != kLablId && entry.id != kNoteId && entry.id != kLtxtId) {
            return;
        }
        if (point == points_.end()) {
            Note("a '" + IdText(entry.id) + "' names cue point " + std::to_string(entry.CueId()) +
                 ", which the file does not hold: passed over");
            return;
        }
        PointEntry& into = point->second;
        const char* text = entry.body.data() + kCueIdBytes;
        const std::size_t size = entry.body.size() - kCueIdBytes;
        if (entry.id == kLablId && !into.hasLabel) {
            into.hasLabel = true;
            into.label = MarkerText(text, size);
        } else if (entry.id == kNoteId && !into.hasNote) {
            into.hasNote = true;
            // The text follows the cue id that opens the entry.
            into.note = MarkerText(text, size);
        } else if (entry.id == kLtxtId && !into.hasLength && entry.body.size() >= kLtxtText) {
            into.hasLength = true;
            into.length = ReadLe32(entry.body.data() + kLtxtLength);
            into.ltxtText =
                MarkerText(entry.body.data() + kLtxtText, entry.body.size() - kLtxtText);
        }
    }

    const std::int64_t perBlock_;
    const std::int64_t total_;
    WavMarkers& out_;
    std::map<std::uint32_t, PointEntry> points_;
    std::vector<WavMarker> loops_;
};

void MarkerAssembler::TakeSmpl(const ChunkBytes& body) {
    if (body.size() < kSmplHeader) {
        return;
    }
    const std::size_t room = (body.size() - kSmplHeader) / kSmplLoopBytes;
    // The count in the chunk is limited by the bytes that are there, so a wrong count cannot lead
    // past the body.
    const std::size_t count = std::min<std::size_t>(ReadLe32(body.data() + kSmplLoopCount), room);
    // The copy starts with the header; loops that are passed over are added to it, so that
    // replacing the chunk does not lose them.
    ChunkBytes kept(body.begin(), body.begin() + kSmplHeader);
    std::uint32_t keptLoops = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* loop = body.data() + kSmplHeader + i * kSmplLoopBytes;
        const std::uint32_t cueId = ReadLe32(loop);
        const std::int64_t start = BlockStart(ReadLe32(loop + 8));
        const std::int64_t end = ReadLe32(loop + 12);
        // The start is already rounded down to its block here, the end is not.
        if (start >= end || end > total_) {
            Note("loop " + std::to_string(i + 1) + " of the smpl chunk (" + std::to_string(start) +
                 " to " + std::to_string(end) + ") does not lie inside the data: passed over");
            kept.insert(kept.end(), loop, loop + kSmplLoopBytes);
            ++keptLoops;
            continue;
        }
        WavMarker region{start, end, {}, {}};
        const auto point = points_.find(cueId);
        // A plain point that the loop names lends it label and note and is erased, or Finish would
        // list the same place twice. A second loop with that id then stays unnamed. A point with a
        // length of its own is a region already and remains beside the loop.
        if (point != points_.end() && point->second.length == 0) {
            region.label = point->second.hasLabel ? point->second.label : point->second.ltxtText;
            region.note = point->second.note;
            points_.erase(point);
        }
        loops_.push_back(std::move(region));
    }
    // With no loop taken, smplWithoutLoops stays empty, which tells ReadWavMarkers to leave the
    // chunk alone. Otherwise the count is set to the loops kept, 1 when two of three were taken,
    // and the bytes behind the loops are carried over.
    if (!loops_.empty()) {
        PutLe32(kept.data() + kSmplLoopCount, keptLoops);
        const auto after =
            body.begin() + static_cast<std::ptrdiff_t>(kSmplHeader + count * kSmplLoopBytes);
        kept.insert(kept.end(), after, body.end());
        out_.smplWithoutLoops = std::move(kept);
    }
}

void MarkerAssembler::Finish() {
    for (const auto& [id, entry] : points_) {
        // The text of an ltxt stands in only when there was no label at all; an empty label still
        // counts as one.
        WavMarker marker{entry.frame, entry.frame, entry.hasLabel ? entry.label : entry.ltxtText,
                         entry.note};
        if (entry.length > 0) {
            marker.endFrame = entry.frame + entry.length;
            // A region may end exactly at the end of the data. One from frame 900 with length 200
            // in 1000 frames would end at 1100 and is dropped whole, not shortened.
            if (marker.endFrame > total_) {
                Note("the region of cue point " + std::to_string(id) + " (" +
                     std::to_string(entry.frame) + " to " + std::to_string(marker.endFrame) +
                     ") runs past the end of the data: passed over");
                continue;
            }
        }
        out_.markers.push_back(std::move(marker));
    }
    out_.markers.insert(out_.markers.end(), loops_.begin(), loops_.end());
    // Equal spans keep the order they were added in: cue points by rising id, then loops as the
    // chunk holds them.
    std::stable_sort(out_.markers.begin(), out_.markers.end(),
                     [](const WavMarker& a, const WavMarker& b) {
                         return a.firstFrame != b.firstFrame ? a.firstFrame < b.firstFrame
                                                             : a.endFrame < b.endFrame;
                     });
}

void NoteEarlierChunks(const std::vector<FileChunk>& chunks, const std::string& kind,
                       std::vector<std::string>& notes) {
    if (chunks.size() > 1) {
        notes.push_back("the file holds " + std::to_string(chunks.size()) + " " + kind +
                        ": only the last one is read");
    }
}

}  // namespace

std::string MarkerText(const char* text, std::size_t size) {
    // The search is bounded by size because a text that fills its entry may have no closing zero.
    const auto* end = static_cast<const char*>(std::memchr(text, '\0', size));
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - text) : size;
    return DecodeListText(std::string_view(text, length));
}

bool LooksLikeWav(const void* head, std::size_t size) {
    // Must come before the reads, which reach up to byte 11. The size field between the two ids is
    // not looked at.
    if (size < kFirstChunkOffset) {
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(head);
    return IsRiffFormId(ReadLe32(bytes)) && ReadLe32(bytes + 8) == kWaveId;
}

bool ReadWavMarkers(ByteSource& source, const WavLayout& layout, std::int64_t dataEnd,
                    WavMarkers& markers) {
    // Starts from an empty result, so nothing of an earlier reading remains. After a false return
    // it may be partly filled.
    markers = WavMarkers{};
    if (!MapFileChunks(source, layout, markers.map)) {
        return false;
    }
    const FoundChunks found = FindMarkerChunks(markers.map);
    NoteEarlierChunks(found.cue, "cue chunks", markers.notes);
    NoteEarlierChunks(found.adtl, "adtl lists", markers.notes);
    NoteEarlierChunks(found.smpl, "smpl chunks", markers.notes);
    MarkerAssembler assembler(layout, TotalFrames(layout, dataEnd), markers);
    ChunkBytes body;
    // The table fixes the order the assembler depends on; a kind the file lacks is skipped.
    const std::pair<const std::vector<FileChunk>*, void (MarkerAssembler::*)(const ChunkBytes&)>
        kinds[] = {{&found.cue, &MarkerAssembler::TakeCue},
                   {&found.adtl, &MarkerAssembler::TakeAdtl},
                   {&found.smpl, &MarkerAssembler::TakeSmpl}};
    for (const auto& [chunks, take] : kinds) {
        if (chunks->empty()) {
            continue;
        }
        if (!ReadBody(source, chunks->back(), body, markers.notes)) {
            return false;
        }
        (assembler.*take)(body);
    }
    assembler.Finish();
    // Includes the earlier cue and adtl chunks that were not read, so that none of them is left
    // beside the new ones. Of the smpl chunks only the last is listed, and only when loops were
    // taken from it.
    markers.markerChunks.insert(markers.markerChunks.end(), found.cue.begin(), found.cue.end());
    markers.markerChunks.insert(markers.markerChunks.end(), found.adtl.begin(), found.adtl.end());
    if (!markers.smplWithoutLoops.empty()) {
        markers.markerChunks.push_back(found.smpl.back());
    }
    return true;
}

}  // namespace korvane
