// The header a piece gets from its source's chunks, on any bytes the probe accepts: the source's
// metadata is read (also after the data) and a header composed for a piece chosen by the input's
// size, with tags; the image must end with a data chunk's header and its layout must point inside
// it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/PieceMetadata.h"
#include "engine/Plan.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvane::MemorySource source(std::vector<std::uint8_t>(data, data + size));
    const auto fileSize = static_cast<std::int64_t>(size);
    korvane::WavLayout layout;
    if (korvane::ProbeLayout(source, fileSize, layout).code != korvane::ErrorCode::kNone) {
        return 0;
    }
    layout.nFileSize = fileSize;
    korvane::SourceMetadata metadata;
    if (!korvane::ReadSourceMetadata(source, layout, metadata)) {
        return 0;
    }
    const std::int64_t dataEnd = korvane::SampleDataEnd(layout, fileSize);
    const std::int64_t total = korvane::TotalFrames(layout, dataEnd);
    if (total <= 0) {
        return 0;
    }
    // A piece somewhere inside the data, its place taken from the input's size.
    const std::int64_t first = fileSize % total;
    const std::int64_t end = first + 1 + (fileSize * 7919) % (total - first);
    korvane::PlannedPiece piece = korvane::PieceOfFrames(layout, dataEnd, first, end);
    piece.tags.title = std::string(reinterpret_cast<const char*>(data),  // NOLINT: bytes as text
                                   std::min<std::size_t>(size, 5));
    piece.tags.trackNumber = static_cast<std::int32_t>(size % 100);
    if (size % 2 == 0) {
        piece.tags.performer = "x";
        piece.tags.album = std::string(size % 7, '\0');
    }

    const korvane::HeaderImage image = korvane::ComposePieceHeader(metadata, piece);
    const auto imageSize = static_cast<std::int64_t>(image.bytes.size());
    FUZZ_CHECK(imageSize >= 8);
    FUZZ_CHECK(std::memcmp(image.bytes.data() + imageSize - 8, "data", 4) == 0);
    FUZZ_CHECK(image.layout.nHeaderSize == imageSize);
    FUZZ_CHECK(image.layout.nBlockAlign == layout.nBlockAlign);
    // The frame count of a fact chunk is 4 bytes inside the image; a ds64 chunk's header and its
    // three 64-bit sizes too.
    if (image.layout.nFactOffset >= 0) {
        FUZZ_CHECK(image.layout.nFactOffset + 4 <= imageSize - 8);
    }
    if (image.layout.nDs64Offset >= 0) {
        FUZZ_CHECK(image.layout.nDs64Offset + 8 + 24 <= imageSize - 8);
        FUZZ_CHECK(std::memcmp(image.bytes.data() + image.layout.nDs64Offset, "ds64", 4) == 0);
    }
    return 0;
}
