// Sample values from PCM and float frames: one tight loop per encoding and channel, with the frame
// width known to the compiler for packed mono and stereo so that the loops vectorise.

#include "engine/SampleReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

namespace korvane {

namespace {

constexpr std::size_t kLanes = 8;  // float lanes the compiler keeps in vector registers
// Brings 16-bit values to full scale 1: -32768 becomes -1 and 16384 becomes 0.5.
constexpr double kInt16Step = 1.0 / 32768.0;

// Vectors of the compiler (GCC and Clang) at the width every x86-64 and ARM64 processor has:
// written out, because left to itself the compiler turns lane loops over interleaved channels
// into far slower code. 8 samples are 4 words of 32 bits, each a frame's two samples (stereo) or
// two frames (mono): the low half of a word is shifted up and back to read it with its sign.
using Int16x8 = std::int16_t __attribute__((vector_size(16)));
using Int32x4 = std::int32_t __attribute__((vector_size(16)));
using Float32x4 = float __attribute__((vector_size(16)));
constexpr std::size_t kVectorSamples = 8;

// Copying through memcpy lets s have any sample alignment and lets the same 8 samples be read as
// four 32-bit words; all 16 bytes must be there.
template <typename Vector>
Vector LoadVector(const std::int16_t* s) {
    Vector v;
    std::memcpy(&v, s, sizeof v);
    return v;
}

// Measures one or two packed channels in a single sweep over whole vectors, then a scalar tail.
// Results in out are overwritten, but sums is added to, so the caller sets it to 0 before the
// first block. There must be at least one frame, as the means divide by the count.
template <std::size_t kChannels, bool kSpread>
void MeasureInt16Channels(const std::int16_t* s, std::size_t frames, ChannelStats* out,
                          double* sums) {
    const std::size_t n = frames * kChannels;
    const std::size_t vectorEnd = n / kVectorSamples * kVectorSamples;
    // Adding a scalar to a zero vector fills every lane with it. Starting from the opposite
    // extremes lets any sample replace them, and leaves the fold below correct when there is no
    // whole vector.
    Int16x8 low = Int16x8{} + std::numeric_limits<std::int16_t>::max();
    Int16x8 high = Int16x8{} + std::numeric_limits<std::int16_t>::min();
    Int32x4 sumLow = {};
    Int32x4 sumHigh = {};
    for (std::size_t i = 0; i < vectorEnd; i += kVectorSamples) {
        const auto x = LoadVector<Int16x8>(s + i);
        low = x < low ? x : low;
        high = x > high ? x : high;
        const auto w = LoadVector<Int32x4>(s + i);
        // On a little-endian machine the samples -1 and 1 form the word 0x0001FFFF: shifting up
        // and back gives -1, shifting down gives 1. Each 32-bit lane takes one sample per vector,
        // so a call may cover at most 65536 vectors (524288 samples) before a lane of extreme
        // values could overflow.
        sumLow += (w << 16) >> 16;
        sumHigh += w >> 16;
    }
    std::array<std::int16_t, kVectorSamples> lanesLow{};
    std::array<std::int16_t, kVectorSamples> lanesHigh{};
    std::memcpy(lanesLow.data(), &low, sizeof low);
    std::memcpy(lanesHigh.data(), &high, sizeof high);
    std::array<std::int16_t, kChannels> lo{};
    std::array<std::int16_t, kChannels> hi{};
    std::array<std::int64_t, kChannels> total{};
    lo.fill(std::numeric_limits<std::int16_t>::max());
    hi.fill(std::numeric_limits<std::int16_t>::min());
    // In stereo, even lanes belong to channel 0 and odd lanes to channel 1; in mono all eight fold
    // into channel 0.
    for (std::size_t j = 0; j < kVectorSamples; ++j) {
        lo[j % kChannels] = std::min(lo[j % kChannels], lanesLow[j]);
        hi[j % kChannels] = std::max(hi[j % kChannels], lanesHigh[j]);
    }
    for (std::size_t j = 0; j < 4; ++j) {
        // For mono, kChannels - 1 is 0 as well, so both halves land in the one total.
        total[0] += sumLow[j];
        total[kChannels - 1] += sumHigh[j];
    }
    // The up to 7 samples left over. vectorEnd is a multiple of 8, so i % kChannels still names
    // the right channel.
    for (std::size_t i = vectorEnd; i < n; ++i) {
        const std::size_t c = i % kChannels;
        lo[c] = std::min(lo[c], s[i]);
        hi[c] = std::max(hi[c], s[i]);
        total[c] += s[i];
    }
    const auto count = static_cast<double>(frames);
    std::array<float, kChannels> mean{};
    for (std::size_t c = 0; c < kChannels; ++c) {
        // The mean stays in 16-bit units here, because the second pass subtracts it from unscaled
        // samples.
        mean[c] = static_cast<float>(static_cast<double>(total[c]) / count);
    }
    // A second pass about the mean, on values still in the cache: no cancellation however far the
    // mean lies from 0.
    std::array<double, kChannels> squares{};
    if constexpr (kSpread) {
        const Float32x4 meanLow = Float32x4{} + mean[0];
        const Float32x4 meanHigh = Float32x4{} + mean[kChannels - 1];
        Float32x4 squaresLow = {};
        Float32x4 squaresHigh = {};
        for (std::size_t i = 0; i < vectorEnd; i += kVectorSamples) {
            const auto w = LoadVector<Int32x4>(s + i);
            const Float32x4 a = __builtin_convertvector((w << 16) >> 16, Float32x4) - meanLow;
            const Float32x4 b = __builtin_convertvector(w >> 16, Float32x4) - meanHigh;
            squaresLow += a * a;
            squaresHigh += b * b;
        }
        for (std::size_t j = 0; j < 4; ++j) {
            squares[0] += static_cast<double>(squaresLow[j]);
            squares[kChannels - 1] += static_cast<double>(squaresHigh[j]);
        }
        for (std::size_t i = vectorEnd; i < n; ++i) {
            const double d = s[i] - static_cast<double>(mean[i % kChannels]);
            squares[i % kChannels] += d * d;
        }
    }
    for (std::size_t c = 0; c < kChannels; ++c) {
        // Extremes and mean scale by the step once, the squares twice. The spread is the mean
        // squared deviation, with no root taken: stereo samples of 16384 and -16384 in turn on one
        // channel give a mean of 0 and a spread of 0.25.
        out[c] = {static_cast<float>(lo[c] * kInt16Step), static_cast<float>(hi[c] * kInt16Step),
                  static_cast<float>(mean[c] * kInt16Step),
                  static_cast<float>(squares[c] / count * kInt16Step * kInt16Step)};
        sums[c] += static_cast<double>(total[c]) * kInt16Step;
    }
}

// Turns one little-endian sample into a float with full scale at 1. The encoding is a template
// argument, so the choice costs nothing inside the loops.
template <SampleEncoding kEncoding>
float Load(const std::uint8_t* p) {
    if constexpr (kEncoding == SampleEncoding::kUnsigned8) {
        // Unsigned 8-bit audio is silent at 128: 0 becomes -1, 128 becomes 0 and 255 becomes
        // 127/128.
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
        // Bytes FF FF FF make the word 0xFFFFFF00, which shifts down to -1.
        return static_cast<float>(static_cast<std::int32_t>(word) >> 8) * (1.0F / 8388608.0F);
    } else if constexpr (kEncoding == SampleEncoding::kSigned32) {
        std::int32_t v = 0;
        std::memcpy(&v, p, sizeof v);
        // A float holds 24 significant bits, so the lowest bits of large values are rounded away;
        // 2147483647 comes out as exactly 1.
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
    // A kFrameBytes of 0 means the width is only known at run time and frameBytes is used.
    const std::size_t step = kFrameBytes > 0 ? static_cast<std::size_t>(kFrameBytes) : frameBytes;
    const auto n = static_cast<std::size_t>(frames);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = Load<kEncoding>(p + i * step);
    }
}

// Writes the channels apart: channel c fills out from c * stride on, so stride must be at least
// frames when there is more than one channel. kWidth is the size of one sample in bytes.
template <SampleEncoding kEncoding, int kWidth>
void DecodeAll(const SampleFormat& format, const std::uint8_t* bytes, std::int64_t frames,
               float* out, std::size_t stride) {
    const auto frameBytes = static_cast<std::size_t>(format.frameBytes);
    for (int c = 0; c < format.channels; ++c) {
        const std::uint8_t* p = bytes + static_cast<std::size_t>(c) * kWidth;
        float* o = out + static_cast<std::size_t>(c) * stride;
        // Only the step between samples depends on this choice. Frames as wide as one or two
        // samples get a loop with a constant step; wider ones, with more channels or padding,
        // share the general loop.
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

// Accepts integer PCM up to 32 bits and 32-bit or 64-bit float; format is written only on success.
bool SampleFormatOf(const WavLayout& layout, SampleFormat& format) {
    // Rounds up to whole bytes: 12 bits take 2 bytes and 20 bits take 3, and are then read as
    // 16-bit and 24-bit samples.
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
    // Every channel's sample has to lie inside its frame. This also makes frameBytes at least 1 in
    // an accepted format, which the divisions in Read and ReadInt16 need.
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
    // A negative size means the source can't tell its length, and dataEnd is then taken as it is.
    const std::int64_t end = size >= 0 ? std::min(dataEnd, size) : dataEnd;
    // An incomplete last frame isn't counted: 10 bytes of 4-byte frames make 2. A data end before
    // the data start gives 0 frames.
    totalFrames_ = std::max<std::int64_t>(end - dataStart_, 0) / std::max(format.frameBytes, 1);
}

// Returns the number of whole frames decoded into out, 0 at or past the end, or -1 after a read
// error, whose system number is kept in error_. count must not be negative, since it is the upper
// bound of the clamp.
std::int64_t SampleReader::Read(std::int64_t firstFrame, std::int64_t count, float* out,
                                std::size_t stride) {
    const std::int64_t frames =
        std::clamp<std::int64_t>(std::min(count, totalFrames_ - firstFrame), 0, count);
    if (frames == 0) {
        return 0;
    }
    const auto want = static_cast<std::size_t>(frames * format_.frameBytes);
    // The buffer grows but never shrinks, so repeated reads of the same length allocate once.
    if (raw_.size() < want) {
        raw_.resize(want);
    }
    const std::int64_t got =
        source_.ReadAt(dataStart_ + firstFrame * format_.frameBytes, raw_.data(), want);
    if (got < 0) {
        error_ = source_.SystemError();
        return -1;
    }
    // A read that comes back short yields only its complete frames: 10 bytes of 4-byte frames
    // decode as 2.
    const std::int64_t whole = got / format_.frameBytes;
    DecodeFrames(format_, raw_.data(), whole, out, stride);
    return whole;
}

// Tells whether the file's bytes can be used as int16_t values without decoding, as ReadInt16 and
// MeasureInt16 do. Padding in the frame, a third channel or a big-endian machine rules it out.
bool IsPackedInt16(const SampleFormat& format) {
    return std::endian::native == std::endian::little &&
           format.encoding == SampleEncoding::kSigned16 && format.channels <= 2 &&
           format.frameBytes == 2 * format.channels;
}

// Reads straight into out with no decoding, so format must satisfy IsPackedInt16. Unlike
// SampleReader::Read, it doesn't limit the range to the sample data; the caller keeps it inside.
std::int64_t ReadInt16(ByteSource& source, std::int64_t dataStart, const SampleFormat& format,
                       std::int64_t firstFrame, std::int64_t count, std::int16_t* out) {
    const std::int64_t bytes = source.ReadAt(dataStart + firstFrame * format.frameBytes, out,
                                             static_cast<std::size_t>(count * format.frameBytes));
    return bytes < 0 ? -1 : bytes / format.frameBytes;
}

// Measures one channel of decoded values. n must be at least 1, because v[0] seeds the extremes
// and the mean divides by n.
ChannelStats MeasureValues(const float* v, std::size_t n, bool withSpread) {
    std::array<float, kLanes> low{};
    std::array<float, kLanes> high{};
    std::array<float, kLanes> sum{};
    low.fill(v[0]);
    high.fill(v[0]);
    std::size_t i = 0;
    // Separate lanes keep each sum independent of its neighbours, so the inner loop can run as one
    // vector operation.
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            const float x = v[i + j];
            low[j] = x < low[j] ? x : low[j];
            high[j] = x > high[j] ? x : high[j];
            sum[j] += x;
        }
    }
    for (; i < n; ++i) {
        // The values past the last full group of 8 go into lane 0, which the fold below treats
        // like any other lane.
        low[0] = std::min(low[0], v[i]);
        high[0] = std::max(high[0], v[i]);
        sum[0] += v[i];
    }
    ChannelStats stats{low[0], high[0], 0.0F, 0.0F};
    float total = 0;
    for (std::size_t j = 0; j < kLanes; ++j) {
        stats.low = std::min(stats.low, low[j]);
        stats.high = std::max(stats.high, high[j]);
        total += sum[j];
    }
    stats.mean = total / static_cast<float>(n);
    if (!withSpread) {
        return stats;
    }
    // A second pass about the mean: no cancellation however far the mean lies from 0.
    std::array<float, kLanes> squares{};
    for (i = 0; i + kLanes <= n; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j) {
            const float d = v[i + j] - stats.mean;
            squares[j] += d * d;
        }
    }
    for (; i < n; ++i) {
        const float d = v[i] - stats.mean;
        squares[0] += d * d;
    }
    stats.spread = std::accumulate(squares.begin(), squares.end(), 0.0F) / static_cast<float>(n);
    return stats;
}

void MeasureInt16(const std::int16_t* samples, std::size_t frames, int channels, bool withSpread,
                  ChannelStats* out, double* sums) {
    // Any count other than 1 is handled as stereo, so callers check IsPackedInt16 first.
    if (channels == 1) {
        (withSpread ? MeasureInt16Channels<1, true>
                    : MeasureInt16Channels<1, false>)(samples, frames, out, sums);
    } else {
        (withSpread ? MeasureInt16Channels<2, true>
                    : MeasureInt16Channels<2, false>)(samples, frames, out, sums);
    }
}

// Gives a read length of about 256 KiB, rounded down to whole multiples but never less than one.
// With 6-byte frames, 262144 bytes hold 43690 frames; for a multiple of 256 that becomes 170 * 256
// = 43520. A multiple above what fits is returned as it is, so the read may exceed 256 KiB.
// multiple must be at least 1.
std::int64_t FramesPerRead(const SampleFormat& format, std::int64_t multiple) {
    constexpr std::int64_t kReadBytes = std::int64_t{1} << 18;
    const std::int64_t frames = kReadBytes / std::max(format.frameBytes, 1);
    return std::max<std::int64_t>(frames / multiple, 1) * multiple;
}

}  // namespace korvane
