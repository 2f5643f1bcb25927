#pragma once

// Sample values straight from a PCM or float source: frames read in large runs at offsets and
// turned into floats, one run of values per channel. Integer samples are scaled by their
// container's full scale (8-bit unsigned, 16, 24 and 32-bit signed) so that they lie in [-1, 1);
// float samples are kept, clamped to [-1, 1], with NaN read as 0.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Engine.h"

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

// Frames per read that keep one read near 1 MiB: a multiple of multiple, at least multiple.
std::int64_t FramesPerRead(const SampleFormat& format, std::int64_t multiple);

}  // namespace korvane
