#pragma once

// Sample values straight from a PCM or float source: frames read in large runs at offsets and
// turned into floats, one run of values per channel. Integer samples are scaled by their
// container's full scale (8-bit unsigned, 16, 24 and 32-bit signed) so that they lie in [-1, 1);
// float samples are kept, clamped to [-1, 1], with NaN read as 0.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/WavLayout.h"

namespace korvane {

// How one sample is stored.
enum class SampleEncoding { kUnsigned8, kSigned16, kSigned24, kSigned32, kFloat32, kFloat64 };

struct SampleFormat {
    SampleEncoding encoding = SampleEncoding::kSigned16;
    int channels = 0;
    int bytesPerSample = 0;  // the container's width; a frame holds the channels side by side
    int frameBytes = 0;      // nBlockAlign: at least channels x bytesPerSample
};

// The sample format of layout; false for a compressed format, an unusual width (a float that is not
// 32 or 64-bit, an integer wider than 32), no channels, or a block alignment that can not hold a
// frame. A width that is not a whole number of bytes (12 or 20-bit) is read as its container.
bool SampleFormatOf(const WavLayout& layout, SampleFormat& format);

// Turns frames frames at bytes into floats: channel c's value of frame i goes to
// out[c * stride + i] (stride >= frames).
void DecodeFrames(const SampleFormat& format, const std::uint8_t* bytes, std::int64_t frames,
                  float* out, std::size_t stride);

// Reads the sample data of one source; one reader belongs to one thread at a time (it keeps its
// own buffer). Several readers may share a FileSource or MemorySource, whose reads at offsets
// keep no position.
class SampleReader {
  public:
    // format from SampleFormatOf(layout); the sample data runs from layout.nHeaderSize to dataEnd,
    // limited to the source's size when it can be measured.
    SampleReader(ByteSource& source, const WavLayout& layout, const SampleFormat& format,
                 std::int64_t dataEnd);

    const SampleFormat& Format() const { return format_; }
    int Channels() const { return format_.channels; }
    std::int64_t TotalFrames() const { return totalFrames_; }

    // Reads up to count frames from firstFrame into out (channel c's values at out[c * stride + i],
    // stride >= count). Returns the frames read: fewer only at the end of the sample data (or
    // where the source ended early), -1 on a read error (SystemError() tells why).
    std::int64_t Read(std::int64_t firstFrame, std::int64_t count, float* out, std::size_t stride);
    int SystemError() const { return error_; }

  private:
    ByteSource& source_;
    SampleFormat format_;
    std::int64_t dataStart_;
    std::int64_t totalFrames_;
    std::vector<std::uint8_t> raw_;
    int error_ = 0;
};

// Frames per read that keep one read near 256 KiB (small enough that what was read is still in
// the processor's cache when it is measured): a multiple of multiple, at least multiple.
std::int64_t FramesPerRead(const SampleFormat& format, std::int64_t multiple);

// True for packed 16-bit integer mono or stereo on a little-endian machine: the commonest
// format, which ReadInt16 and MeasureInt16 handle without turning samples into floats.
bool IsPackedInt16(const SampleFormat& format);

// Reads up to count frames from firstFrame of the sample data at dataStart as they are stored
// (interleaved 16-bit samples) into out. Returns the frames read, -1 on a read error.
std::int64_t ReadInt16(ByteSource& source, std::int64_t dataStart, const SampleFormat& format,
                       std::int64_t firstFrame, std::int64_t count, std::int16_t* out);

// One channel over a run of frames: lowest, highest and mean value, and (when asked for) the mean
// square about that mean.
struct ChannelStats {
    float low = 0;
    float high = 0;
    float mean = 0;
    float spread = 0;
};

// The stats of n values (n >= 1) of one channel; spread only when withSpread.
ChannelStats MeasureValues(const float* v, std::size_t n, bool withSpread);

// The stats of each channel of frames (at most 65536) interleaved 16-bit frames (channels 1 or 2)
// into out[c], computed on the integers; adds each channel's sum, in full scale, to sums[c].
void MeasureInt16(const std::int16_t* samples, std::size_t frames, int channels, bool withSpread,
                  ChannelStats* out, double* sums);

}  // namespace korvane
