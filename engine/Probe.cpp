// Reading a source's layout and measuring it.

#include "engine/Probe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/RiffChunks.h"

namespace korvane {

namespace {

// A data size field of 0 or all ones marks a file whose writer never knew the final size.
constexpr std::uint32_t kUnknownDataSize = 0xFFFFFFFFU;
// Wave64 starts with this GUID ("riff" and 12 more bytes); RIFX is RIFF with big-endian numbers.
constexpr unsigned char kWave64Guid[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                           0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};

void ApplyWaveChunks(const WaveChunks& chunks, std::int64_t fileSize, WavLayout& layout) {
    constexpr std::uint32_t kLargestInt32 = std::numeric_limits<std::int32_t>::max();
    layout.nFmtSize = static_cast<std::int32_t>(std::min(chunks.fmtSize, kLargestInt32));
    layout.nHeaderSize = chunks.dataStart;
    layout.nBlockAlign = chunks.blockAlign;
    layout.nByteRate = chunks.byteRate;
    const bool rf64 = chunks.ds64.chunkOffset >= 0;
    const bool sizeUnknown =
        chunks.dataSize == 0 || (!rf64 && chunks.dataSizeField == kUnknownDataSize);
    const bool runsPastFile = chunks.dataSize > fileSize - chunks.dataStart;
    layout.nDataEnd = sizeUnknown || runsPastFile ? -1 : chunks.dataStart + chunks.dataSize;
    layout.nFormatTag = chunks.formatTag;
    layout.nChannels = chunks.channels;
    layout.nSampleRate = chunks.sampleRate;
    layout.nBitsPerSample = chunks.bitsPerSample;
    layout.nSamplesPerBlock = chunks.samplesPerBlock;
    // A fact chunk after the data chunk is not part of any piece's header.
    const bool factInHeader = chunks.factOffset >= 0 && chunks.factOffset + 4 <= chunks.dataStart;
    layout.nFactOffset = factInHeader ? chunks.factOffset : -1;
    layout.nFactFrames = factInHeader ? chunks.factFrames : 0;
    layout.nFormId = chunks.formId;
    layout.nDs64Offset = rf64 ? chunks.ds64.chunkOffset : -1;
    // An RF64 fact chunk leaves a count past 32 bits to the ds64 chunk.
    if (rf64 && (!factInHeader || chunks.factFrames == kUnknownDataSize)) {
        layout.nFactFrames =
            static_cast<std::int64_t>(std::min<std::uint64_t>(chunks.ds64.sampleCount, INT64_MAX));
    }
}

// Why a file that is not RIFF/WAVE is refused: what it is, where its first bytes tell.
ErrorCode NotWaveKind(ByteSource& source) {
    unsigned char head[sizeof kWave64Guid] = {};
    const std::int64_t got = source.ReadAt(0, head, sizeof head);
    if (got < 0) {
        return ErrorCode::kCanNotReadHead;
    }
    if (got == sizeof head && std::memcmp(head, kWave64Guid, sizeof head) == 0) {
        return ErrorCode::kNotWave64;
    }
    if (got >= 4 && ReadLe32(head) == kRifxId) {
        return ErrorCode::kNotRifx;
    }
    return ErrorCode::kNotWav;
}

Failure Probed(ErrorCode code, const ByteSource& source) {
    return {code, {}, code == ErrorCode::kCanNotReadHead ? source.SystemError() : 0};
}

}  // namespace

bool IsPcmLayout(const WavLayout& layout) {
    return layout.nFormatTag == kFormatPcm || layout.nFormatTag == kFormatFloat;
}

bool IsRf64Layout(const WavLayout& layout) {
    return layout.nDs64Offset >= 0;
}

Failure ProbeLayout(ByteSource& source, std::int64_t fileSize, WavLayout& layout) {
    const ChunkWalkResult found = FindWaveChunks(source, fileSize);
    if (found.failure.code == ErrorCode::kNotWav) {
        return Probed(NotWaveKind(source), source);
    }
    if (found.failure) {
        return Probed(found.failure.code, source);
    }
    WavLayout probed = layout;
    ApplyWaveChunks(found.chunks, fileSize, probed);
    // Frame alignment divides by it.
    if (probed.nBlockAlign == 0) {
        return Probed(ErrorCode::kBlockAlignZero, source);
    }
    layout = probed;
    return {};
}

std::int64_t SampleDataEnd(const WavLayout& layout, std::int64_t streamSize) {
    if (layout.nDataEnd < 0) {
        return streamSize;
    }
    return std::min(layout.nDataEnd, streamSize);
}

std::optional<std::int64_t> SampleDataDuration(const WavLayout& layout, std::int64_t streamSize,
                                               std::int64_t unitsPerSecond) {
    if (!IsPcmLayout(layout) || layout.nByteRate == 0) {
        return std::nullopt;
    }
    const std::int64_t sampleBytes =
        std::max<std::int64_t>(SampleDataEnd(layout, streamSize) - layout.nHeaderSize, 0);
    // Whole seconds and the rest apart, so that no product can overflow.
    const std::int64_t seconds = sampleBytes / layout.nByteRate;
    const std::int64_t rest = sampleBytes % layout.nByteRate;
    return seconds * unitsPerSecond + rest * unitsPerSecond / layout.nByteRate;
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
