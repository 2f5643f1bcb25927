#include "engine/OpenWav.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/Messages.h"
#include "engine/PieceWriter.h"
#include "engine/Plan.h"
#include "engine/Probe.h"

namespace korvane {

namespace {

// Too short to hold "RIFF", its size and "WAVE".
constexpr std::int64_t kSmallestSource = kFirstChunkOffset;

// A file whose chunks are found but whose sample data would be cut wrong: MPEG and MP3 frames vary
// in size (a cut every block align bytes lands inside them), and a PCM frame that the block
// alignment says is wider or narrower than its channels and samples would be cut inside frames.
Failure RefuseUnsplittable(const WavLayout& layout, const std::string& path) {
    char text[256];
    if (layout.nFormatTag == kFormatMpeg || layout.nFormatTag == kFormatMpegLayer3) {
        const char* name =
            layout.nFormatTag == kFormatMpeg ? "MPEG (format 0x0050)" : "MP3 (format 0x0055)";
        (void)std::snprintf(text, sizeof text, msg::kFramesNotBlocksNamed, name);
        return {ErrorCode::kFramesNotBlocks, path, 0, text};
    }
    if (!IsPcmLayout(layout) || layout.nChannels == 0 || layout.nBitsPerSample == 0) {
        return {};
    }
    const int frameBytes = layout.nChannels * ((layout.nBitsPerSample + 7) / 8);
    if (frameBytes == layout.nBlockAlign) {
        return {};
    }
    (void)std::snprintf(text, sizeof text, msg::kBlockAlignContradictsNumbers, layout.nBlockAlign,
                        layout.nChannels, layout.nBitsPerSample, frameBytes);
    return {ErrorCode::kBlockAlignContradicts, path, 0, text};
}

// A compressed format's fact count can only fall inside its last block: a count the blocks do not
// hold (a crafted or broken writer's) is replaced by what they hold. Returns the count claimed
// when it was replaced.
std::optional<std::int64_t> FitFactCountToBlocks(WavLayout& layout, std::int64_t dataEnd) {
    const std::int64_t perBlock = FramesPerBlock(layout);
    const bool hasFact = layout.nFactOffset >= 0 || layout.nFactFrames > 0;
    // A claim of one frame a block is no guide: such a codec is counted by its fact chunk.
    if (IsOneFrameFormat(layout) || perBlock <= 1 || !hasFact) {
        return std::nullopt;
    }
    const std::int64_t blocks = (dataEnd - layout.nHeaderSize) / layout.nBlockAlign;
    const std::int64_t held = blocks * perBlock;
    const std::int64_t claimed = layout.nFactFrames;
    if (claimed <= held && claimed > held - perBlock) {
        return std::nullopt;
    }
    layout.nFactFrames = held;
    return claimed;
}

// Units of seconds / unitsPerSecond in count / perSecond seconds, truncated, without overflow.
std::int64_t Scaled(std::int64_t count, std::int64_t perSecond, std::int64_t unitsPerSecond) {
    // Whole seconds and the remainder are scaled apart, because count * unitsPerSecond could pass
    // 64 bits for a large file. With 200000 bytes at 176400 per second: 1 * 10000000, plus 23600 *
    // 10000000 / 176400 = 1337868, gives 11337868.
    return count / perSecond * unitsPerSecond + count % perSecond * unitsPerSecond / perSecond;
}

void Measure(OpenedWav& wav) {
    const WavLayout& layout = wav.layout;
    const std::int64_t sampleBytes = std::max<std::int64_t>(wav.dataEnd - layout.nHeaderSize, 0);
    const bool byFrames = FramesPerBlock(layout) != 1 && layout.nSampleRate > 0 &&
                          (layout.nFactOffset >= 0 || layout.nFactFrames > 0);
    std::int64_t count = 0;
    std::int64_t perSecond = 0;
    if (byFrames) {
        count = wav.totalFrames;
        perSecond = layout.nSampleRate;
    } else if (layout.nByteRate > 0) {
        count = sampleBytes;
        perSecond = layout.nByteRate;
    } else {
        return;
    }
    wav.length100Ns = Scaled(count, perSecond, kHundredNsPerSecond);
    const std::int64_t seconds = count / perSecond;
    if (seconds <= std::numeric_limits<std::int32_t>::max()) {
        wav.wholeSeconds = static_cast<std::int32_t>(seconds);
    }
}

}  // namespace

std::int64_t FrameAtOffset(const WavLayout& layout, std::int64_t offset, std::int64_t dataEnd) {
    // The number of frames before the offset is the zero-based index of the frame starting there.
    return FramesInRange(layout, layout.nHeaderSize, offset, dataEnd);
}

OpenWavResult OpenWav(const std::string& path) {
    OpenWavResult result;
    std::unique_ptr<FileSource> source = FileSource::Open(path, result.failure);
    if (!source) {
        return result;
    }
    result.failure.path = path;
    const std::int64_t size = source->Size();
    if (size < 0) {
        result.failure = {ErrorCode::kCanNotReadHead, path, source->SystemError()};
        return result;
    }
    if (size < kSmallestSource) {
        result.failure.code = ErrorCode::kSourceTooSmall;
        return result;
    }
    WavLayout layout;
    if (Failure probed = ProbeLayout(*source, size, layout)) {
        probed.path = path;
        result.failure = std::move(probed);
        return result;
    }
    if (Failure refused = RefuseUnsplittable(layout, path)) {
        result.failure = std::move(refused);
        return result;
    }
    layout.nFileSize = size;
    OpenedWav& wav = result.wav;
    wav.path = path;
    wav.dataEnd = SampleDataEnd(layout, size);
    wav.claimedFactFrames = FitFactCountToBlocks(layout, wav.dataEnd);
    wav.layout = layout;
    wav.totalFrames = TotalFrames(layout, wav.dataEnd);
    if (wav.dataEnd - layout.nHeaderSize < layout.nBlockAlign ||
        (wav.totalFrames <= 0 && FramesPerBlock(layout) > 0)) {
        result.failure.code = ErrorCode::kNoSamples;
        return result;
    }
    Measure(wav);
    wav.source = std::move(source);
    result.failure.path.clear();
    return result;
}

}  // namespace korvane
