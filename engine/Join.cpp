// Pieces joined back into one WAV file.

#include "engine/Join.h"

#include <algorithm>
#include <limits>

#include "engine/PieceHeader.h"
#include "engine/PieceMetadata.h"
#include "engine/Rf64.h"
#include "engine/WaveMetadata.h"

namespace korvane {

namespace {

// Builds one WAV file from several opened ones by writing a single header and copying each one's
// sample bytes behind it in blocks. CheckJoinFormats compares the formats, which ExecuteJoin does
// not do, so a caller runs it first. ExecuteJoin adds up the sizes, has JoinedHeader derive the
// header from the first piece, writes it with zero sizes, lets CopySamples append the data and
// writes the real sizes last. The image's layout links these steps, since the header fields are
// computed from it both times.
constexpr std::size_t kCopyBytes = std::size_t{1} << 20;
// Three 64-bit sizes and a 32-bit table length: 3 * 8 + 4 = 28 bytes.
constexpr std::uint32_t kDs64ChunkBody = 28;  // the three sizes and an empty table

constexpr const char* kFormatsDiffer =
    "The piece's format differs from the first piece's, the pieces can not be joined!";

// The fmt chunk's body, or the layout's fields where the chunks can not be told apart.
std::vector<char> FormatOf(OpenedWav& piece) {
    SourceMetadata metadata;
    if (ReadSourceMetadata(*piece.source, piece.layout, metadata)) {
        for (const HeaderChunk& chunk : metadata.chunks) {
            if (chunk.id == kFmtId) {
                // The chunk's offset points at its id and size, so the body starts
                // kChunkHeaderBytes further on.
                const auto body = metadata.header.begin() +
                                  static_cast<std::ptrdiff_t>(chunk.offset + kChunkHeaderBytes);
                return {body, body + chunk.size};
            }
        }
    }
    const WavLayout& l = piece.layout;
    // The commas keep neighbouring numbers apart: without them 1 and 16 would read the same as 11
    // and 6.
    const std::string fields =
        std::to_string(l.nFormatTag) + "," + std::to_string(l.nChannels) + "," +
        std::to_string(l.nSampleRate) + "," + std::to_string(l.nBitsPerSample) + "," +
        std::to_string(l.nBlockAlign) + "," + std::to_string(l.nSamplesPerBlock);
    return {fields.begin(), fields.end()};
}

// The first piece's header for the whole: an RF64 form where the sizes need 64 bits.
bool JoinedHeader(OpenedWav& first, std::int64_t dataBytes, HeaderImage& image) {
    SourceMetadata metadata;
    if (!ReadSourceMetadata(*first.source, first.layout, metadata)) {
        return false;
    }
    PlannedPiece whole;
    whole.endFrame = std::numeric_limits<std::int64_t>::max();
    image = ComposePieceHeader(metadata, whole);
    // The RIFF size leaves out the file's first bytes, up to and including the size field itself,
    // hence the subtraction.
    const bool fits = static_cast<std::uint64_t>(image.layout.nHeaderSize + dataBytes -
                                                 kRiffHeadBytes) <= kLargestSizeField;
    if (fits || IsRf64Layout(image.layout)) {
        return true;
    }
    // An RF64 source's piece that fitted 32 bits holds a JUNK chunk where its ds64 chunk stood.
    const std::vector<char>& bytes = image.bytes;
    const auto first12 = static_cast<std::size_t>(kFirstChunkOffset);
    // The length is tested first, so neither read leaves the image. A JUNK body under 28 bytes is
    // passed over because a ds64 body would not fit in it.
    if (bytes.size() >= first12 + kChunkHeaderBytes + kDs64ChunkBody &&
        ReadLe32(bytes.data() + first12) == kJunkId &&
        ReadLe32(bytes.data() + first12 + 4) >= kDs64ChunkBody) {
        // Only the layout changes here; ExecuteJoin computes the header fields from it and patches
        // them into the bytes.
        image.layout.nDs64Offset = kFirstChunkOffset;
        image.layout.nFormId = kRf64Id;
    }
    // Also true for a whole that is too large and has no room for 64-bit sizes: ExecuteJoin tests
    // again and refuses it.
    return true;
}

Failure CopySamples(std::vector<OpenedWav>& pieces, ByteSink& output, const std::string& outputPath,
                    const CutHooks& hooks, std::int64_t total) {
    std::vector<char> buffer(kCopyBytes);
    std::int64_t done = 0;
    for (OpenedWav& piece : pieces) {
        for (std::int64_t at = piece.layout.nHeaderSize; at < piece.dataEnd;) {
            const auto wanted =
                static_cast<std::size_t>(std::min<std::int64_t>(piece.dataEnd - at, kCopyBytes));
            if (piece.source->ReadAt(at, buffer.data(), wanted) !=
                static_cast<std::int64_t>(wanted)) {
                return {ErrorCode::kCanNotReadSource, piece.path, piece.source->SystemError()};
            }
            if (!output.Write(buffer.data(), wanted)) {
                return {ErrorCode::kCanNotWriteOutput, outputPath, output.SystemError()};
            }
            at += static_cast<std::int64_t>(wanted);
            done += static_cast<std::int64_t>(wanted);
            if (hooks.progress) {
                hooks.progress(done, total);
            }
            // Asked after each block, so a stop request waits for the block in hand, and one made
            // during the last block still ends the join.
            if (hooks.stopRequested && hooks.stopRequested()) {
                return {ErrorCode::kStopped};
            }
        }
    }
    return {};
}

}  // namespace

Failure CheckJoinFormats(std::vector<OpenedWav>& pieces) {
    // An empty list passes here, but ExecuteJoin fails on it.
    if (pieces.empty()) {
        return {};
    }
    const std::vector<char> format = FormatOf(pieces.front());
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (FormatOf(pieces[i]) != format) {
            return {ErrorCode::kRefused, pieces[i].path, 0, kFormatsDiffer};
        }
    }
    return {};
}

CutResult ExecuteJoin(std::vector<OpenedWav>& pieces, const std::string& outputPath,
                      bool askBeforeReplacing, const CutHooks& hooks) {
    CutResult result;
    result.pieceCount = 1;
    std::int64_t dataBytes = 0;
    std::int64_t frames = 0;
    OutputsRequest request{{}, {outputPath}, askBeforeReplacing};
    for (OpenedWav& piece : pieces) {
        dataBytes += piece.dataEnd - piece.layout.nHeaderSize;
        frames += piece.totalFrames;
        // The request keeps pointers into pieces, so the vector must not grow or move its elements
        // until ExecuteOutputs returns.
        request.sources.push_back(&piece);
    }
    HeaderImage image;
    if (pieces.empty() || !JoinedHeader(pieces.front(), dataBytes, image)) {
        result.failure = {ErrorCode::kCanNotReadSource, pieces.empty() ? "" : pieces[0].path, 0};
        return result;
    }
    const bool fits = static_cast<std::uint64_t>(image.layout.nHeaderSize + dataBytes -
                                                 kRiffHeadBytes) <= kLargestSizeField;
    if (!fits && !IsRf64Layout(image.layout)) {
        result.failure = {ErrorCode::kPieceTooLarge, outputPath, 0};
        return result;
    }
    return ExecuteOutputs(request, hooks, [&](std::span<ByteSink* const> outputs) -> Failure {
        ByteSink& output = *outputs.front();
        std::vector<char> header = image.bytes;
        PatchFields(PieceHeaderFields(image.layout, 0, 0, 0), 0, header.data(),
                    static_cast<std::int64_t>(header.size()));
        if (!output.Write(header.data(), header.size())) {
            return {ErrorCode::kCanNotWriteOutput, outputPath, output.SystemError()};
        }
        if (Failure failure = CopySamples(pieces, output, outputPath, hooks, dataBytes)) {
            return failure;
        }
        // The pad follows the total and not each piece: two pieces of 3 bytes make 6 and need
        // none, while 3 and 4 make 7 and need one. The real sizes come after all samples, so a
        // join that fails midway never gets them.
        if (!WritePadByte(output, dataBytes) ||
            !WriteHeaderFields(output, PieceHeaderFields(image.layout, 0, dataBytes, frames))) {
            return {ErrorCode::kCanNotWriteOutput, outputPath, output.SystemError()};
        }
        return {};
    });
}

}  // namespace korvane
