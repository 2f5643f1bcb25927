// Reading a source's layout and measuring it.

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Messages.h"
#include "engine/RiffChunks.h"

namespace korvane {

namespace {

// Shorter files can not hold the bytes that the fixed layout reads.
constexpr std::int64_t kSmallestSource = 47;
// Fixed layout of a canonical file: fmt size at 16 (its low byte only), block alignment at 32.
constexpr std::int64_t kFmtSizeOffset = 16;
constexpr std::int64_t kBlockAlignOffset = 32;
constexpr std::int32_t kFixedHeaderExtra = 28;
// A data size field of 0 or all ones marks a file whose writer never knew the final size.
constexpr std::uint32_t kUnknownDataSize = 0xFFFFFFFFU;

void ApplyWaveChunks(const WaveChunks& chunks, std::int64_t fileSize, WavLayout& layout) {
    constexpr std::uint32_t kLargestInt32 = std::numeric_limits<std::int32_t>::max();
    layout.nFmtSize = static_cast<std::int32_t>(std::min(chunks.fmtSize, kLargestInt32));
    layout.nHeaderSize = chunks.dataStart;
    layout.nBlockAlign = chunks.blockAlign;
    layout.nByteRate = chunks.byteRate;
    const std::int64_t dataEnd = chunks.dataStart + chunks.dataSize;
    const bool sizeUnknown = chunks.dataSize == 0 || chunks.dataSize == kUnknownDataSize;
    layout.nDataEnd = sizeUnknown || dataEnd > fileSize ? -1 : dataEnd;
}

// The fixed offsets of the canonical layout, for files that are not RIFF/WAVE.
bool ReadFixedLayout(int fd, WavLayout& layout) {
    unsigned char fmtSize = 0;
    if (ReadAt(fd, kFmtSizeOffset, &fmtSize, 1) != 1) {
        return false;
    }
    unsigned char blockAlign[2];
    if (ReadAt(fd, kBlockAlignOffset, blockAlign, 2) != 2) {
        return false;
    }
    layout.nFmtSize = fmtSize;
    layout.nHeaderSize = layout.nFmtSize + kFixedHeaderExtra;
    layout.nBlockAlign = blockAlign[0] + 256 * blockAlign[1];
    layout.nByteRate = 0;
    layout.nDataEnd = -1;
    return true;
}

}  // namespace

std::int64_t GetStreamSize(std::FILE* stream) {
    const off_t here = ::ftello(stream);
    (void)::fseeko(stream, 0, SEEK_END);
    const off_t size = ::ftello(stream);
    (void)::fseeko(stream, here, SEEK_SET);
    return size;
}

bool ReadWavLayout(const std::string& path, WavLayout& layout, Reporter& reporter) {
    StreamPtr stream = OpenForReading(path);
    if (!stream) {
        reporter.DialogBox(msg::kCanNotOpenWav, msg::kCaptionError);
        return false;
    }
    const std::int64_t size = GetStreamSize(stream.get());
    if (size < kSmallestSource) {
        stream.reset();
        reporter.DialogBox(msg::kWavSizeNotRight, msg::kCaptionError);
        return false;
    }
    const int fd = ::fileno(stream.get());
    WavLayout probed = layout;
    if (const auto chunks = FindWaveChunks(fd, size)) {
        ApplyWaveChunks(*chunks, size, probed);
    } else if (!ReadFixedLayout(fd, probed)) {
        reporter.DialogBox(msg::kCanNotReadHead, msg::kCaptionError);
        return false;
    }
    // Frame alignment divides by it.
    if (probed.nBlockAlign == 0) {
        reporter.DialogBox(msg::kBlockAlignZero, msg::kCaptionError);
        return false;
    }
    layout = probed;
    return true;
}

std::int64_t SampleDataEnd(const WavLayout& layout, std::int64_t streamSize) {
    if (layout.nDataEnd < 0) {
        return streamSize;
    }
    return std::min(layout.nDataEnd, streamSize);
}

std::optional<std::int32_t> LengthInWholeSeconds(const WavLayout& layout, std::int64_t streamSize) {
    if (layout.nByteRate == 0) {
        return std::nullopt;
    }
    const std::int64_t sampleBytes = SampleDataEnd(layout, streamSize) - layout.nHeaderSize;
    if (sampleBytes <= 0) {
        return 0;
    }
    const std::int64_t seconds = sampleBytes / layout.nByteRate;
    if (seconds > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(seconds);
}

}  // namespace korvane
