#include "engine/PieceMetadata.h"

#include <algorithm>

#include "engine/FileChunks.h"
#include "engine/Id3Tags.h"
#include "engine/Rf64.h"

namespace korvane {

namespace {

constexpr auto kFirstChunk = static_cast<std::size_t>(kFirstChunkOffset);
// Sizes as offsets into a header held in memory.
constexpr auto kChunkHead = static_cast<std::size_t>(kChunkHeaderBytes);
constexpr std::size_t kListTypeBytes = 4;
// A guard against a crafted file of endless empty chunks, as the source's own chunk walk has.
constexpr int kMostChunks = 10000;

// Takes in what a chunk before or after the data says about the source.
void TakeChunk(std::uint32_t id, const char* body, std::size_t size, SourceMetadata& metadata) {
    if (id == kCueId) {
        const std::vector<CuePoint> points = ReadCuePoints(body, size);
        metadata.cuePoints.insert(metadata.cuePoints.end(), points.begin(), points.end());
        metadata.hasMarkers = true;
        return;
    }
    if (id == kSmplId) {
        metadata.smpl.assign(body, body + size);
        metadata.hasSmpl = true;
        metadata.hasMarkers = true;
        return;
    }
    if (IsId3ChunkId(id)) {
        MergeInfoFields(metadata.id3Info, Id3InfoFields(body, size));
        return;
    }
    if (!IsListChunkId(id) || size < kListTypeBytes) {
        return;
    }
    const std::uint32_t type = ReadLe32(body);
    if (type == kInfoType) {
        MergeInfoFields(metadata.info,
                        ReadInfoFields(body + kListTypeBytes, size - kListTypeBytes));
        metadata.hasInfo = true;
    } else if (type == kAdtlType) {
        const std::vector<CueLabel> labels =
            ReadCueLabels(body + kListTypeBytes, size - kListTypeBytes);
        metadata.cueLabels.insert(metadata.cueLabels.end(), labels.begin(), labels.end());
        metadata.hasMarkers = true;
    }
}

// Walks the header's chunks from "WAVE" to the data chunk, which its last 8 bytes hold, as the
// source's probe walked them.
bool WalkHeader(SourceMetadata& metadata) {
    const std::vector<char>& header = metadata.header;
    if (header.size() < kFirstChunk + kChunkHead || !IsRiffFormId(metadata.layout.nFormId)) {
        return false;
    }
    const std::size_t dataChunk = header.size() - kChunkHead;
    if (ReadLe32(header.data() + dataChunk) != kDataId) {
        return false;
    }
    std::size_t at = kFirstChunk;
    for (int count = 0; at < dataChunk && count < kMostChunks; ++count) {
        if (at + kChunkHead > dataChunk) {
            return false;
        }
        HeaderChunk chunk;
        chunk.id = ReadLe32(header.data() + at);
        chunk.offset = at;
        chunk.size = ReadLe32(header.data() + at + 4);
        const std::size_t body = at + kChunkHead;
        if (chunk.id == kDataId || chunk.size > dataChunk - body) {
            return false;
        }
        if (IsListChunkId(chunk.id) && chunk.size >= kListTypeBytes) {
            chunk.listType = ReadLe32(header.data() + body);
        }
        metadata.chunks.push_back(chunk);
        at = NextChunkIn(header.data(), header.size(), body, chunk.size);
    }
    return at == dataChunk;
}

// Reads the chunks after the sample data for the INFO and marker chunks among them; stops,
// keeping what it found, where a chunk can not be followed.
bool ReadTrailingChunks(ByteSource& source, SourceMetadata& metadata) {
    const WavLayout& layout = metadata.layout;
    const std::int64_t fileSize = source.Size();
    if (layout.nDataEnd < 0 || fileSize < 0) {
        return true;  // the samples run to the file's end
    }
    const bool oddData = ((layout.nDataEnd - layout.nHeaderSize) & 1) != 0;
    std::int64_t at = NextChunkOffset(source, layout.nDataEnd, oddData, fileSize);
    std::int64_t bytesRead = 0;
    std::vector<char> body;
    for (int count = 0; count < kMostChunks; ++count) {
        if (at < 0) {
            return false;
        }
        char head[kChunkHead];
        if (at + static_cast<std::int64_t>(sizeof head) > fileSize) {
            return true;
        }
        const std::int64_t got = source.ReadAt(at, head, sizeof head);
        if (got < 0) {
            return false;
        }
        if (got < static_cast<std::int64_t>(sizeof head)) {
            return true;  // the source ended early
        }
        const std::uint32_t id = ReadLe32(head);
        const std::uint32_t size = ReadLe32(head + 4);
        const std::int64_t bodyAt = at + static_cast<std::int64_t>(sizeof head);
        // Not a chunk, or one cut short: nothing after it can be trusted.
        if (!IsPrintableChunkId(head) || size > fileSize - bodyAt) {
            return true;
        }
        const bool wanted = id == kCueId || IsListChunkId(id) || id == kSmplId || IsId3ChunkId(id);
        if (wanted && (size > kLargestTrailingChunk || bytesRead + size > kMostTrailingBytes)) {
            ++metadata.trailingChunksSkipped;
        } else if (wanted) {
            body.resize(size);
            const std::int64_t bodyGot = source.ReadAt(bodyAt, body.data(), size);
            if (bodyGot < 0) {
                return false;
            }
            if (bodyGot < static_cast<std::int64_t>(size)) {
                return true;
            }
            bytesRead += size;
            TakeChunk(id, body.data(), size, metadata);
        }
        at = NextChunkOffset(source, bodyAt + size, (size & 1U) != 0, fileSize);
    }
    return true;
}

bool HasTags(const PieceTags& tags) {
    return !tags.title.empty() || !tags.performer.empty() || !tags.album.empty() ||
           tags.trackNumber > 0;
}

// The piece's first frame as its bytes hold it: a compressed block is never split, so a piece of
// a format of several frames per block starts where the block that holds its first frame starts.
std::int64_t PieceOrigin(const WavLayout& layout, std::int64_t firstFrame) {
    const std::int64_t frame = std::max<std::int64_t>(firstFrame, 0);
    const std::int64_t perBlock = FramesPerBlock(layout);
    return perBlock > 1 ? frame / perBlock * perBlock : frame;
}

bool SaysMoreThanItsFormat(const SourceMetadata& metadata) {
    return metadata.hasInfo || metadata.hasMarkers || !metadata.id3Info.empty() ||
           std::any_of(metadata.chunks.begin(), metadata.chunks.end(), [](const HeaderChunk& c) {
               return c.id == kBextId || c.id == kIxmlId || IsId3ChunkId(c.id);
           });
}

// One past the piece's last frame as its bytes hold it: a piece of a block format ends where the
// block that holds its end frame starts, unless it runs to the end of the data.
std::int64_t PieceEnd(const WavLayout& layout, const PlannedPiece& piece) {
    const std::int64_t perBlock = FramesPerBlock(layout);
    const bool toTheEnd = layout.nDataEnd < 0 || piece.bytes.nEnd >= layout.nDataEnd;
    return perBlock > 1 && !toTheEnd ? piece.endFrame / perBlock * perBlock : piece.endFrame;
}

// Builds a piece's header chunk by chunk, and where its fact count and ds64 chunk land.
class HeaderComposer {
  public:
    HeaderComposer(const SourceMetadata& metadata, const PlannedPiece& piece)
        : metadata_(metadata),
          piece_(piece),
          origin_(PieceOrigin(metadata.layout, piece.firstFrame)),
          end_(PieceEnd(metadata.layout, piece)),
          markers_(MarkersOfPiece(metadata.cuePoints, metadata.cueLabels, origin_, end_)) {}

    // False when the source's fact count or ds64 chunk was not found among its chunks.
    bool Compose(std::vector<char>& out) {
        const std::vector<char>& header = metadata_.header;
        out.assign(header.begin(), header.begin() + kFirstChunk);
        // A reader looks for the ds64 chunk first of all.
        const bool rf64 = metadata_.layout.nDs64Offset >= 0;
        for (const HeaderChunk& chunk : metadata_.chunks) {
            if (rf64 && chunk.offset == static_cast<std::size_t>(metadata_.layout.nDs64Offset)) {
                Put(chunk, out);
            }
        }
        for (const HeaderChunk& chunk : metadata_.chunks) {
            if (!rf64 || chunk.offset != static_cast<std::size_t>(metadata_.layout.nDs64Offset)) {
                Put(chunk, out);
            }
        }
        // What stood after the data, or was not there at all, comes last before it.
        PutInfo(out);
        PutMarkers(out);
        out.insert(out.end(), header.end() - kChunkHead, header.end());
        return (metadata_.layout.nFactOffset < 0 || factOffset_ >= 0) &&
               (!rf64 || ds64Offset_ >= 0);
    }

    std::int64_t FactOffset() const { return factOffset_; }
    std::int64_t Ds64Offset() const { return ds64Offset_; }

  private:
    ChunkBytes BodyOf(const HeaderChunk& chunk) const {
        const auto body =
            metadata_.header.begin() + static_cast<std::ptrdiff_t>(chunk.offset + kChunkHead);
        return ChunkBytes(body, body + chunk.size);
    }

    void Put(const HeaderChunk& chunk, std::vector<char>& out) {
        const auto at = static_cast<std::int64_t>(out.size());
        if (static_cast<std::int64_t>(chunk.offset) == metadata_.layout.nDs64Offset) {
            ds64Offset_ = at;
        }
        if (static_cast<std::int64_t>(chunk.offset + kChunkHead) == metadata_.layout.nFactOffset) {
            factOffset_ = at + static_cast<std::int64_t>(kChunkHead);
        }
        const auto frames = static_cast<std::uint64_t>(origin_);
        if (chunk.id == kBextId) {
            AppendChunk(out, chunk.id, ShiftBextTimeReference(BodyOf(chunk), frames));
        } else if (chunk.id == kIxmlId) {
            AppendChunk(
                out, chunk.id,
                ShiftIxmlTimeReference(BodyOf(chunk), frames, metadata_.layout.nSampleRate));
        } else if (IsListChunkId(chunk.id) && chunk.listType == kInfoType) {
            PutInfo(out);
        } else if (chunk.id == kCueId || chunk.id == kSmplId ||
                   (IsListChunkId(chunk.id) && chunk.listType == kAdtlType)) {
            PutMarkers(out);
        } else if (!IsId3ChunkId(chunk.id)) {
            AppendChunk(out, chunk.id, BodyOf(chunk));
        }
    }

    // The one INFO chunk, where the source's first stood.
    void PutInfo(std::vector<char>& out) {
        const bool tagged = HasTags(piece_.tags);
        if (infoPut_ || (!metadata_.hasInfo && !tagged && metadata_.id3Info.empty())) {
            return;
        }
        infoPut_ = true;
        std::vector<InfoField> info = metadata_.info;
        MergeInfoFields(info, metadata_.id3Info);
        const std::vector<InfoField> fields = TaggedInfoFields(std::move(info), piece_.tags);
        // An INFO list that says nothing is not worth a chunk of its own.
        if (!fields.empty()) {
            AppendChunk(out, kListId, InfoListBody(fields));
        }
    }

    // The cue chunk and the labels of its points, where the source's first marker chunk stood;
    // none when the piece holds no marker.
    void PutMarkers(std::vector<char>& out) {
        if (markersPut_) {
            return;
        }
        markersPut_ = true;
        if (!markers_.points.empty()) {
            AppendChunk(out, kCueId, CueBody(markers_.points));
        }
        if (!markers_.labels.empty()) {
            AppendChunk(out, kListId, AdtlListBody(markers_.labels));
        }
        if (metadata_.hasSmpl) {
            AppendChunk(out, kSmplId, SmplOfPiece(metadata_.smpl, origin_, end_));
        }
    }

    const SourceMetadata& metadata_;
    const PlannedPiece& piece_;
    std::int64_t origin_;
    std::int64_t end_;
    PieceMarkers markers_;
    bool infoPut_ = false;
    bool markersPut_ = false;
    std::int64_t factOffset_ = -1;
    std::int64_t ds64Offset_ = -1;
};

}  // namespace

bool ReadSourceMetadata(ByteSource& source, const WavLayout& layout, SourceMetadata& metadata) {
    metadata = SourceMetadata{};
    metadata.layout = layout;
    metadata.header.resize(static_cast<std::size_t>(std::max<std::int64_t>(layout.nHeaderSize, 0)));
    const std::int64_t got = source.ReadAt(0, metadata.header.data(), metadata.header.size());
    if (got != layout.nHeaderSize) {
        return false;
    }
    metadata.chunksKnown = WalkHeader(metadata);
    if (!metadata.chunksKnown) {
        metadata.chunks.clear();
        return true;
    }
    for (const HeaderChunk& chunk : metadata.chunks) {
        TakeChunk(chunk.id, metadata.header.data() + chunk.offset + kChunkHead, chunk.size,
                  metadata);
    }
    return ReadTrailingChunks(source, metadata);
}

HeaderImage ComposePieceHeader(const SourceMetadata& metadata, const PlannedPiece& piece) {
    HeaderImage image{metadata.header, metadata.layout};
    if (!metadata.chunksKnown || (!SaysMoreThanItsFormat(metadata) && !HasTags(piece.tags))) {
        return image;
    }
    HeaderComposer composer(metadata, piece);
    std::vector<char> bytes;
    if (!composer.Compose(bytes)) {
        return image;
    }
    image.bytes = std::move(bytes);
    image.layout.nHeaderSize = static_cast<std::int64_t>(image.bytes.size());
    image.layout.nFactOffset = composer.FactOffset();
    image.layout.nDs64Offset = composer.Ds64Offset();
    return image;
}

HeaderFields PieceImageFields(const HeaderImage& image, const SourceMetadata& metadata,
                              std::int64_t junkBytes, std::int64_t dataFrom, std::int64_t dataBytes,
                              std::int64_t dataEnd) {
    // PieceHeaderFields counts frames from its layout's header size: the source's offsets move by
    // as much as the header grew.
    const std::int64_t shift = image.layout.nHeaderSize - metadata.layout.nHeaderSize;
    return PieceHeaderFields(image.layout, junkBytes, dataFrom + shift, dataBytes, dataEnd + shift);
}

}  // namespace korvane
