// Sample values from PCM and float frames: one tight loop per encoding and channel, with the frame
// width known to the compiler for packed mono and stereo so that the loops vectorise.

#include "engine/SampleReader.h"

#include <algorithm>
#include <cstring>

namespace korvane {

namespace {

template <SampleEncoding kEncoding>
float Load(const std::uint8_t* p) {
    if constexpr (kEncoding == SampleEncoding::kUnsigned8) {
        return static_cast<float>(static_cast<int>(p[0]) - 128) * (1.0F / 128.0F);
    } else if constexpr (kEncoding == SampleEncoding::kSigned16) {
        std::int16_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) * (1.0F / 32768.0F);
    } else if constexpr (kEncoding == SampleEncoding::kSigned24) {
        // The three bytes placed in the top of a 32-bit word, so that the shift keeps the sign.
        const auto word = static_cast<std::uint32_t>(p[0]) << 8 |
                          static_cast<std::uint32_t>(p[1]) << 16 |
                          static_cast<std::uint32_t>(p[2]) << 24;
        return static_cast<float>(static_cast<std::int32_t>(word) >> 8) * (1.0F / 8388608.0F);
    } else if constexpr (kEncoding == SampleEncoding::kSigned32) {
        std::int32_t v = 0;
        std::memcpy(&v, p, sizeof v);
        return static_cast<float>(v) * (1.0F / 2147483648.0F);
    } else {
        float v = 0;
        if constexpr (kEncoding == SampleEncoding::kFloat32) {
            std::memcpy(&v, p, sizeof v);
        } else {
            double d = 0;
            std::memcpy(&d, p, sizeof d);
            v = static_cast<float>(d);
        }
        // NaN fails every comparison and becomes 0; values beyond full scale are clipped as a
        // player would clip them.
        const float kept = v == v ? v : 0.0F;  // NOLINT(misc-redundant-expression): NaN test
        return std::clamp(kept, -1.0F, 1.0F);
    }
}

// One channel's values, the frame width fixed (packed mono and stereo) or given.
template <SampleEncoding kEncoding, int kFrameBytes>
void DecodeChannel(const std::uint8_t* p, std::int64_t frames, std::size_t frameBytes, float* out) {
    const std::size_t step = kFrameBytes > 0 ? static_cast<std::size_t>(kFrameBytes) : frameBytes;
    const auto n = static_cast<std::size_t>(frames);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = Load<kEncoding>(p + i * step);
    }
}

template <SampleEncoding kEncoding, int kWidth>
void DecodeAll(const SampleFormat& format, const std::uint8_t* bytes, std::int64_t frames,
               float* out, std::size_t stride) {
    const auto frameBytes = static_cast<std::size_t>(format.frameBytes);
    for (int c = 0; c < format.channels; ++c) {
        const std::uint8_t* p = bytes + static_cast<std::size_t>(c) * kWidth;
        float* o = out + static_cast<std::size_t>(c) * stride;
        if (format.frameBytes == kWidth) {
            DecodeChannel<kEncoding, kWidth>(p, frames, frameBytes, o);
        } else if (format.frameBytes == 2 * kWidth) {
            DecodeChannel<kEncoding, 2 * kWidth>(p, frames, frameBytes, o);
        } else {
            DecodeChannel<kEncoding, 0>(p, frames, frameBytes, o);
        }
    }
}

}  // namespace

bool SampleFormatOf(const WavLayout& layout, SampleFormat& format) {
    const int bytes = (layout.nBitsPerSample + 7) / 8;
    SampleFormat f;
    f.channels = layout.nChannels;
    f.bytesPerSample = bytes;
    f.frameBytes = layout.nBlockAlign;
    if (layout.nFormatTag == kFormatPcm && layout.nBitsPerSample > 0 && bytes <= 4) {
        constexpr SampleEncoding kByWidth[] = {SampleEncoding::kUnsigned8,
                                               SampleEncoding::kSigned16, SampleEncoding::kSigned24,
                                               SampleEncoding::kSigned32};
        f.encoding = kByWidth[bytes - 1];
    } else if (layout.nFormatTag == kFormatFloat && layout.nBitsPerSample == 32) {
        f.encoding = SampleEncoding::kFloat32;
    } else if (layout.nFormatTag == kFormatFloat && layout.nBitsPerSample == 64) {
        f.encoding = SampleEncoding::kFloat64;
    } else {
        return false;
    }
    if (f.channels < 1 || f.frameBytes < f.channels * bytes) {
        return false;
    }
    format = f;
    return true;
}

void DecodeFrames(const SampleFormat& format, const std::uint8_t* bytes, std::int64_t frames,
                  float* out, std::size_t stride) {
    switch (format.encoding) {
        case SampleEncoding::kUnsigned8:
            DecodeAll<SampleEncoding::kUnsigned8, 1>(format, bytes, frames, out, stride);
            break;
        case SampleEncoding::kSigned16:
            DecodeAll<SampleEncoding::kSigned16, 2>(format, bytes, frames, out, stride);
            break;
        case SampleEncoding::kSigned24:
            DecodeAll<SampleEncoding::kSigned24, 3>(format, bytes, frames, out, stride);
            break;
        case SampleEncoding::kSigned32:
            DecodeAll<SampleEncoding::kSigned32, 4>(format, bytes, frames, out, stride);
            break;
        case SampleEncoding::kFloat32:
            DecodeAll<SampleEncoding::kFloat32, 4>(format, bytes, frames, out, stride);
            break;
        case SampleEncoding::kFloat64:
            DecodeAll<SampleEncoding::kFloat64, 8>(format, bytes, frames, out, stride);
            break;
    }
}

SampleReader::SampleReader(ByteSource& source, const WavLayout& layout, const SampleFormat& format,
                           std::int64_t dataEnd)
    : source_(source), format_(format), dataStart_(layout.nHeaderSize) {
    const std::int64_t size = source.Size();
    const std::int64_t end = size >= 0 ? std::min(dataEnd, size) : dataEnd;
    totalFrames_ = std::max<std::int64_t>(end - dataStart_, 0) / std::max(format.frameBytes, 1);
}

std::int64_t SampleReader::Read(std::int64_t firstFrame, std::int64_t count, float* out,
                                std::size_t stride) {
    const std::int64_t frames =
        std::clamp<std::int64_t>(std::min(count, totalFrames_ - firstFrame), 0, count);
    if (frames == 0) {
        return 0;
    }
    const auto want = static_cast<std::size_t>(frames * format_.frameBytes);
    if (raw_.size() < want) {
        raw_.resize(want);
    }
    const std::int64_t got =
        source_.ReadAt(dataStart_ + firstFrame * format_.frameBytes, raw_.data(), want);
    if (got < 0) {
        error_ = source_.SystemError();
        return -1;
    }
    const std::int64_t whole = got / format_.frameBytes;
    DecodeFrames(format_, raw_.data(), whole, out, stride);
    return whole;
}

std::int64_t FramesPerRead(const SampleFormat& format, std::int64_t multiple) {
    constexpr std::int64_t kReadBytes = std::int64_t{1} << 20;
    const std::int64_t frames = kReadBytes / std::max(format.frameBytes, 1);
    return std::max<std::int64_t>(frames / multiple, 1) * multiple;
}

}  // namespace korvane
