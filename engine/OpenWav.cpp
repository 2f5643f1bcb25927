#include "engine/OpenWav.h"

#include <algorithm>
#include <limits>

#include "engine/PieceWriter.h"
#include "engine/Plan.h"
#include "engine/Probe.h"

namespace korvane {

namespace {

// Too short to hold "RIFF", its size and "WAVE".
constexpr std::int64_t kSmallestSource = kFirstChunkOffset;

ErrorCode CodeOf(ProbeFailure failure) {
    switch (failure) {
        case ProbeFailure::kNone:
            return ErrorCode::kNone;
        case ProbeFailure::kReadError:
            return ErrorCode::kCanNotReadHead;
        case ProbeFailure::kChunkListBroken:
            return ErrorCode::kChunkListBroken;
        case ProbeFailure::kBlockAlignZero:
            return ErrorCode::kBlockAlignZero;
        case ProbeFailure::kNotWav:
            return ErrorCode::kNotWav;
        case ProbeFailure::kWave64:
            return ErrorCode::kNotWave64;
        case ProbeFailure::kRifx:
            return ErrorCode::kNotRifx;
    }
    return ErrorCode::kNotWav;
}

// Units of seconds / unitsPerSecond in count / perSecond seconds, truncated, without overflow.
std::int64_t Scaled(std::int64_t count, std::int64_t perSecond, std::int64_t unitsPerSecond) {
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
    wav.length100Ns = Scaled(count, perSecond, kUnitsPer100Ns);
    const std::int64_t seconds = count / perSecond;
    if (seconds <= std::numeric_limits<std::int32_t>::max()) {
        wav.wholeSeconds = static_cast<std::int32_t>(seconds);
    }
}

}  // namespace

std::int64_t FrameAtOffset(const WavLayout& layout, std::int64_t offset, std::int64_t dataEnd) {
    return FramesInRange(layout, layout.nHeaderSize, offset, dataEnd);
}

OpenWavResult OpenWav(const std::string& path) {
    OpenWavResult result;
    result.failure.path = path;
    OpenFailure openFailure = OpenFailure::kNone;
    int error = 0;
    std::unique_ptr<FileSource> source = FileSource::Open(path, openFailure, error);
    if (!source) {
        result.failure.code = openFailure == OpenFailure::kFolder ? ErrorCode::kSourceIsFolder
                              : openFailure == OpenFailure::kNotRegular
                                  ? ErrorCode::kSourceNotRegular
                                  : ErrorCode::kCanNotOpenSource;
        result.failure.systemError = error;
        return result;
    }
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
    const ProbeFailure probe = ProbeLayout(*source, size, layout);
    if (probe != ProbeFailure::kNone) {
        result.failure.code = CodeOf(probe);
        result.failure.systemError = probe == ProbeFailure::kReadError ? source->SystemError() : 0;
        return result;
    }
    layout.nFileSize = size;
    OpenedWav& wav = result.wav;
    wav.path = path;
    wav.layout = layout;
    wav.dataEnd = SampleDataEnd(layout, size);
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
