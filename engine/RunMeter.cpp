// Runs of frames read and measured unit by unit, for the level summary and the silence search.

#include "engine/RunMeter.h"

namespace korvane {

// Only one of the two buffers gets room, the other stays empty, so Read and MeasureUnit must both
// branch on packed16_. stride_ is declared ahead of the buffers because their sizes are computed
// from it.
RunMeter::RunMeter(int channels, bool packed16, std::int64_t runFrames)
    : channels_(channels),
      packed16_(packed16),
      stride_(static_cast<std::size_t>(runFrames)),
      samples_(packed16 ? stride_ * static_cast<std::size_t>(channels) : 0),
      values_(packed16 ? 0 : stride_ * static_cast<std::size_t>(channels)),
      stats_(static_cast<std::size_t>(channels)) {}

std::int64_t RunMeter::Read(ByteSource& source, std::int64_t dataStart, SampleReader& reader,
                            std::int64_t frame, std::int64_t want, int& error) {
    // Nothing here checks want against the run's size: more than runFrames frames would overrun
    // the buffer.
    const std::int64_t got =
        packed16_ ? ReadInt16(source, dataStart, reader.Format(), frame, want, samples_.data())
                  : reader.Read(frame, want, values_.data(), stride_);
    // A short read leaves error at 0, so callers must compare the count with want.
    error = got >= 0 ? 0 : packed16_ ? source.SystemError() : reader.SystemError();
    return got;
}

void RunMeter::MeasureUnit(std::int64_t at, std::size_t n, bool withSpread, double* sums) {
    const auto channels = static_cast<std::size_t>(channels_);
    if (packed16_) {
        // Interleaved, stereo frame 100 starts at element 200; in values_ with a stride of 480,
        // channel 1 has it at 580.
        MeasureInt16(samples_.data() + static_cast<std::size_t>(at) * channels, n, channels_,
                     withSpread, stats_.data(), sums);
        return;
    }
    for (std::size_t c = 0; c < channels; ++c) {
        stats_[c] = MeasureValues(values_.data() + c * stride_ + static_cast<std::size_t>(at), n,
                                  withSpread);
        // Mean times n gives back the sum, so a shorter last unit weighs only by its own frames.
        sums[c] += static_cast<double>(stats_[c].mean) * static_cast<double>(n);
    }
}

}  // namespace korvane
