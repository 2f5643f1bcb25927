#pragma once

// The measuring loop that the level summary and the silence search share: a run of frames read
// from a PCM or float source (or handed over by a decoder), measured channel by channel in units
// of a fixed number of frames (the summary's blocks, the search's windows).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/SampleReader.h"

namespace korvane {

class RunMeter {
  public:
    // A run of up to runFrames frames of channels channels. packed16: the run is held as the
    // interleaved 16-bit samples themselves (IsPackedInt16 formats, or decoded mono and stereo);
    // otherwise as floats, one run of values per channel.
    RunMeter(int channels, bool packed16, std::int64_t runFrames);

    bool Packed16() const { return packed16_; }
    // Where the run's frames go: Samples() when packed16, Values() (channel c at c x Stride())
    // otherwise.
    std::int16_t* Samples() { return samples_.data(); }
    float* Values() { return values_.data(); }
    std::size_t Stride() const { return stride_; }

    // Reads want frames from frame on into the run: packed16 from source's bytes at dataStart,
    // else through reader. The frames got, -1 on a read error; error is then the system's reason
    // (0 where the source ended before its sample data, or none is known).
    std::int64_t Read(ByteSource& source, std::int64_t dataStart, SampleReader& reader,
                      std::int64_t frame, std::int64_t want, int& error);

    // Measures the run's first frames frames in units of unitFrames (the last may be shorter):
    // onUnit(k, stats) gets unit k's stats, one ChannelStats per channel; each channel's sum (in
    // full scale) is added to sums[c]. The spread only when withSpread.
    template <typename OnUnit>
    void Measure(std::int64_t frames, std::int64_t unitFrames, bool withSpread, double* sums,
                 OnUnit&& onUnit) {
        for (std::int64_t at = 0, k = 0; at < frames; at += unitFrames, ++k) {
            MeasureUnit(at, static_cast<std::size_t>(std::min(unitFrames, frames - at)), withSpread,
                        sums);
            onUnit(k, static_cast<const ChannelStats*>(stats_.data()));
        }
    }

  private:
    // The stats of the n frames from at into stats_.
    void MeasureUnit(std::int64_t at, std::size_t n, bool withSpread, double* sums);

    int channels_;
    bool packed16_;
    std::size_t stride_;
    std::vector<std::int16_t> samples_;
    std::vector<float> values_;
    std::vector<ChannelStats> stats_;
};

}  // namespace korvane
