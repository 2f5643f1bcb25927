#include "engine/PieceMetadata.h"

namespace korvane {

bool ReadSourceMetadata(ByteSource& source, const WavLayout& layout, SourceMetadata& metadata) {
    metadata.layout = layout;
    metadata.header.resize(static_cast<std::size_t>(layout.nHeaderSize));
    const std::int64_t got = source.ReadAt(0, metadata.header.data(), metadata.header.size());
    return got == layout.nHeaderSize;
}

HeaderImage ComposePieceHeader(const SourceMetadata& metadata, const PlannedPiece& piece) {
    (void)piece;
    return {metadata.header, metadata.layout};
}

}  // namespace korvane
