// Sample frames and the source bytes that hold them.

#include "engine/Plan.h"

#include <algorithm>

#include "engine/PieceWriter.h"

namespace korvane {

namespace {

std::int64_t SampleBytes(const WavLayout& layout, std::int64_t dataEnd) {
    return std::max<std::int64_t>(dataEnd - layout.nHeaderSize, 0);
}

std::int64_t BlockBytes(const WavLayout& layout) {
    return std::max<std::int64_t>(layout.nBlockAlign, 1);
}

}  // namespace

bool IsOneFrameFormat(const WavLayout& layout) {
    return IsPcmLayout(layout) || layout.nFormatTag == kFormatAlaw ||
           layout.nFormatTag == kFormatMulaw;
}

std::int64_t FramesPerBlock(const WavLayout& layout) {
    return IsOneFrameFormat(layout) ? 1 : layout.nSamplesPerBlock;  // 0: the format does not say
}

std::int64_t TotalFrames(const WavLayout& layout, std::int64_t dataEnd) {
    const std::int64_t blocks = SampleBytes(layout, dataEnd) / BlockBytes(layout);
    const std::int64_t perBlock = FramesPerBlock(layout);
    const bool hasFact = layout.nFactOffset >= 0 || layout.nFactFrames > 0;
    if (IsOneFrameFormat(layout) || (!hasFact && perBlock > 0)) {
        return blocks * perBlock;
    }
    // The last block of a compressed format may be only partly used: the fact count tells.
    return hasFact ? layout.nFactFrames : 0;
}

std::int64_t FrameToOffset(const WavLayout& layout, std::int64_t frame, std::int64_t dataEnd) {
    const std::int64_t total = TotalFrames(layout, dataEnd);
    const std::int64_t clamped = std::clamp<std::int64_t>(frame, 0, total);
    const std::int64_t blockBytes = BlockBytes(layout);
    const std::int64_t blocks = SampleBytes(layout, dataEnd) / blockBytes;
    const std::int64_t perBlock = FramesPerBlock(layout);
    std::int64_t block = 0;
    if (perBlock > 0) {
        block = clamped / perBlock;
        // The last, partly used block ends with the data.
        if (clamped == total && block < blocks && clamped % perBlock != 0) {
            block = blocks;
        }
    } else if (total > 0) {
        // Frames spread evenly over the blocks: the only guide a format without one gives.
        block = static_cast<std::int64_t>(static_cast<long double>(clamped) /
                                          static_cast<long double>(total) *
                                          static_cast<long double>(blocks));
    }
    return layout.nHeaderSize + std::min(block, blocks) * blockBytes;
}

PlannedPiece PieceOfFrames(const WavLayout& layout, std::int64_t dataEnd, std::int64_t firstFrame,
                           std::int64_t endFrame) {
    PlannedPiece piece;
    piece.bytes = {FrameToOffset(layout, firstFrame, dataEnd),
                   FrameToOffset(layout, endFrame, dataEnd)};
    // A block format is cut on block boundaries: the piece holds the frames of its blocks, which
    // its plan, its names and its markers tell.
    piece.firstFrame = IsOneFrameFormat(layout)
                           ? firstFrame
                           : FramesInRange(layout, layout.nHeaderSize, piece.bytes.nStart, dataEnd);
    piece.endFrame = IsOneFrameFormat(layout)
                         ? endFrame
                         : FramesInRange(layout, layout.nHeaderSize, piece.bytes.nEnd, dataEnd);
    return piece;
}

}  // namespace korvane
