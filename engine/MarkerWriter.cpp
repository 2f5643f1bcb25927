/*
 * Writes markers into a WAV file by adding new chunks at the end of its chunk list and then
 * turning the old marker chunks into junk. PlanMarkerWrite decides everything in memory and yields
 * either a refusal or an ordered list of steps; ApplyMarkerWrites carries the steps out on a
 * MarkerFile. Syncs between the steps keep the order on disk too, and the sample data is not
 * moved. DescriptorMarkerFile is the MarkerFile over an open descriptor and remembers the last
 * system error for the caller's message.
 */
#include "engine/MarkerWriter.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"
#include "engine/Rf64.h"

namespace korvane {

namespace {

// The size field follows the four bytes of the chunk's id.
constexpr std::int64_t kRiffSizeOffset = 4;
constexpr std::uint32_t kLargestRiffSize = 0xFFFFFFFFU;
// An ltxt entry without text: the point's id, the length, the purpose, then country, language,
// dialect and code page.
constexpr std::size_t kLtxtCodes = 8;
constexpr std::int64_t kEmptyCueBody = 4;  // its count of points

// The body is the cue point's id, the text and a closing zero byte; the id is what ties the text
// to its point.
void AppendLabel(ChunkBytes& adtl, std::uint32_t kind, std::uint32_t id, const std::string& text) {
    ChunkBytes body;
    AppendLe32(body, id);
    body.insert(body.end(), text.begin(), text.end());
    body.push_back('\0');
    AppendChunk(adtl, kind, body);
}

MarkerWriteStep Write(std::int64_t offset, ChunkBytes bytes) {
    return {MarkerWriteStep::Kind::kWrite, offset, std::move(bytes)};
}

MarkerWriteStep Sync() {
    return {MarkerWriteStep::Kind::kSync, 0, {}};
}

// RIFF fields are little-endian: the value 258 in 4 bytes is 2, 1, 0, 0.
ChunkBytes Le(std::uint64_t value, int length) {
    ChunkBytes bytes(static_cast<std::size_t>(length));
    WriteLe(reinterpret_cast<unsigned char*>(bytes.data()), value, length);
    return bytes;
}

// The write that sets the RIFF chunk's size to end - 8; empty when it does not fit.
std::optional<MarkerWriteStep> RiffSizeWrite(const WavLayout& layout, std::int64_t end) {
    const auto size = static_cast<std::uint64_t>(end - kChunkHeaderBytes);
    // With a ds64 chunk the size goes into its 8-byte field, and the 4-byte one at the start is
    // left as it stands.
    if (layout.nDs64Offset >= 0) {
        return Write(layout.nDs64Offset + kChunkHeaderBytes + kDs64RiffSize, Le(size, 8));
    }
    // An end of 4294967303 gives the size 4294967295, the last that fits; one byte more yields no
    // write, and the planner refuses.
    if (size > kLargestRiffSize) {
        return std::nullopt;
    }
    return Write(kRiffSizeOffset, Le(size, 4));
}

// An empty text means no objection. Both cases would leave the place for new chunks in doubt.
std::string RefusalOf(const WavLayout& layout, const WavMarkers& old) {
    if (layout.nDataEnd < 0) {
        return "The size of the WAV file's sample data is not known, markers can not be written "
               "after it!";
    }
    if (!old.map.whole) {
        return "The chunks of the WAV file do not reach the end of its RIFF chunk, markers can "
               "not be written into it!";
    }
    return {};
}

}  // namespace

// --- The descriptor ------------------------------------------------------------------------------

std::int64_t DescriptorMarkerFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    const std::int64_t got = ReadFileAt(fd_, offset, buffer, size);
    // A success does not clear error_, so it is meaningful only right after a call that failed.
    if (got < 0) {
        error_ = errno;
    }
    return got;
}

std::int64_t DescriptorMarkerFile::Size() {
    const std::int64_t size = FileSizeOf(fd_);
    if (size < 0) {
        error_ = errno;
    }
    return size;
}

bool DescriptorMarkerFile::WriteAt(std::int64_t offset, const void* buffer, std::size_t size) {
    // This helper returns the error number itself, zero for success, so errno is not consulted.
    const int error = WriteFileAt(fd_, offset, buffer, size);
    if (error != 0) {
        error_ = error;
    }
    return error == 0;
}

bool DescriptorMarkerFile::Sync() {
    // Data and a changed file length reach the disk before this returns, which the order of the
    // plan's steps relies on.
    if (fdatasync(fd_) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool DescriptorMarkerFile::Truncate(std::int64_t size) {
    if (ftruncate(fd_, size) != 0) {
        error_ = errno;
        return false;
    }
    return true;
}

// --- The plan ------------------------------------------------------------------------------------

ChunkBytes MarkerChunkBytes(const std::vector<WavMarker>& markers, const WavLayout& layout) {
    // At least 1, because the frame is divided by it below.
    const std::int64_t perBlock = std::max<std::int64_t>(FramesPerBlock(layout), 1);
    std::vector<CuePoint> points;
    ChunkBytes adtl;
    AppendLe32(adtl, kAdtlType);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const WavMarker& marker = markers[i];
        // Ids count from 1 in the order of the markers and are shared by a point and its label,
        // note and length.
        const auto id = static_cast<std::uint32_t>(i + 1);
        // The point is moved back to the start of its block. With 505 frames per block, frame 1200
        // becomes 1010.
        const auto frame = static_cast<std::uint32_t>(marker.firstFrame / perBlock * perBlock);
        points.push_back({id, frame, kDataId, 0, 0, frame});
        if (!marker.label.empty()) {
            AppendLabel(adtl, kLablId, id, marker.label);
        }
        if (!marker.note.empty()) {
            AppendLabel(adtl, kNoteId, id, marker.note);
        }
        if (marker.IsRegion()) {
            ChunkBytes ltxt;
            AppendLe32(ltxt, id);
            // Counted from the moved start, so the region's end stays put: from 1010 to an end of
            // 2000 it is 990 frames.
            AppendLe32(ltxt, static_cast<std::uint32_t>(marker.endFrame - frame));
            AppendLe32(ltxt, kRegionPurpose);
            ltxt.insert(ltxt.end(), kLtxtCodes, '\0');
            AppendChunk(adtl, kLtxtId, ltxt);
        }
    }
    ChunkBytes bytes;
    // The cue chunk stands first and the list second; PlanMarkerWrite works out offsets from this
    // order.
    AppendChunk(bytes, kCueId, CueBody(points));
    AppendChunk(bytes, kListId, adtl);
    return bytes;
}

MarkerWritePlan PlanMarkerWrite(const WavLayout& layout, const WavMarkers& old,
                                const std::vector<WavMarker>& markers, std::int64_t fileSize) {
    MarkerWritePlan plan;
    plan.refusal = RefusalOf(layout, old);
    // No new markers and nothing old to remove means a plan without steps, which is a success and
    // leaves the file alone.
    const bool nothingToClear = old.markerChunks.empty() && old.smplWithoutLoops.empty();
    if (!plan.refusal.empty() || (markers.empty() && nothingToClear)) {
        return plan;
    }
    // A last odd chunk written without its pad byte gets it now. (Chunks may stand at odd
    // offsets after such a chunk earlier in the file: the end of the list decides nothing.)
    const std::int64_t listEnd = old.map.listEnd;
    const bool unpadded =
        !old.map.chunks.empty() && (old.map.chunks.back().size & 1) != 0 &&
        old.map.chunks.back().BodyOffset() + old.map.chunks.back().size == listEnd;
    // If the last chunk's body starts at 996 with size 5, the list ends at 1001; a zero byte goes
    // there and the new chunks begin at 1002.
    ChunkBytes added(unpadded ? 1 : 0, '\0');
    const std::int64_t newChunks = listEnd + static_cast<std::int64_t>(added.size());
    const ChunkBytes chunks = MarkerChunkBytes(markers, layout);
    added.insert(added.end(), chunks.begin(), chunks.end());
    // The smpl chunk is written again without its loops, so its other contents are kept.
    if (!old.smplWithoutLoops.empty()) {
        AppendChunk(added, kSmplId, old.smplWithoutLoops);
    }
    const std::int64_t newEnd = listEnd + static_cast<std::int64_t>(added.size());
    const std::optional<MarkerWriteStep> riffSize = RiffSizeWrite(layout, newEnd);
    if (!riffSize) {
        plan.refusal = "The markers do not fit into the WAV file: it would pass 4 GiB!";
        return plan;
    }
    // New chunks must be on disk before the RIFF size takes them in, and that size before any old
    // chunk is given up. Junking the old ones first could leave an interrupted write with neither
    // set of markers.
    plan.steps = {Write(listEnd, std::move(added)), Sync(), *riffSize, Sync()};
    // Bytes left beyond the new end belong to no chunk and are cut off.
    if (fileSize > newEnd) {
        plan.steps.push_back({MarkerWriteStep::Kind::kTruncate, newEnd, {}});
    }
    std::vector<std::int64_t> junked;
    for (const FileChunk& chunk : old.markerChunks) {
        junked.push_back(chunk.offset);
    }
    // Cleared markers leave no empty chunks behind once the old ones are gone.
    if (markers.empty()) {
        // Without markers the chunks just added are an empty cue and an empty list. With newChunks
        // at 2000 the cue's id is at 2000 and the list's at 2000 + 8 + 4 = 2012.
        junked.push_back(newChunks);
        junked.push_back(newChunks + kChunkHeaderBytes + kEmptyCueBody);
    }
    for (const std::int64_t offset : junked) {
        // Just the four id bytes change. The size stays, so a reader steps over the chunk and
        // finds the next one where it was.
        plan.steps.push_back(Write(offset, Le(kJunkId, 4)));
    }
    plan.steps.push_back(Sync());
    return plan;
}

bool ApplyMarkerWrites(MarkerFile& file, const MarkerWritePlan& plan) {
    for (const MarkerWriteStep& step : plan.steps) {
        // Stays false for a kind not handled below, which ends the run as a failure.
        bool done = false;
        switch (step.kind) {
            case MarkerWriteStep::Kind::kWrite:
                done = file.WriteAt(step.offset, step.bytes.data(), step.bytes.size());
                break;
            case MarkerWriteStep::Kind::kSync:
                done = file.Sync();
                break;
            case MarkerWriteStep::Kind::kTruncate:
                done = file.Truncate(step.offset);
                break;
        }
        if (!done) {
            // Later steps depend on earlier ones, so nothing more is tried; what was already
            // written is not undone.
            return false;
        }
    }
    return true;
}

}  // namespace korvane
