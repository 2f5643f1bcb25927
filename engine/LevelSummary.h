#pragma once

// The level summary behind the waveform: for every block of 256 sample frames and every channel,
// the lowest and highest sample and the spread of the samples about their mean (an RMS that a DC
// offset does not raise), and coarser levels of the extremes, each entry covering 16 of the level
// below. Built front to back on a worker thread; readers on other threads see every block the
// worker has finished.
//
// The frames come from a PCM or float source read directly, or from a decoder that hands them over
// in order (a compressed format); both are summarised by the same worker.
//
// Sizes: the extremes are kept in 16-bit steps of full scale (a low value rounded down, a high one
// up, so a 16-bit source is kept exactly), the spread in 16-bit steps too. One hour of 44.1 kHz
// stereo takes about 7.8 MB.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/RunMeter.h"
#include "engine/SampleReader.h"
#include "engine/WavLayout.h"

namespace korvane {

// Lowest and highest values per pixel column per channel, each in [-1, 1].
struct ColumnLevels {
    int channels = 0;
    int columns = 0;
    // Columns [0, knownColumns) hold values; the rest lie past what the summary has reached.
    int knownColumns = 0;
    std::vector<float> minimum;  // channel c, column i at [c * columns + i]
    std::vector<float> maximum;
};

// The frames of column i of columns over [first, end): [ColumnStart(i), ColumnStart(i + 1)).
// Where there are fewer frames than columns, a column without a frame of its own shows the frame
// at its start.
std::int64_t ColumnStart(std::int64_t first, std::int64_t end, int columns, int i);

// Reads frames [first, end) from reader and fills out with columns columns (at least 1) taken from
// the samples themselves: for zooms below LevelSummary::kBlockFrames frames per column. false on a
// read error; out.knownColumns then counts the columns filled before it.
bool ReadColumnLevels(SampleReader& reader, std::int64_t first, std::int64_t end, int columns,
                      ColumnLevels& out);

class LevelSummary {
  public:
    static constexpr std::int64_t kBlockFrames = 256;
    static constexpr std::int64_t kLevelFactor = 16;
    static constexpr std::size_t kMaxLevels = 8;
    static constexpr double kExtremeScale = 32768.0;  // one step of the extremes: 1 / 32768
    static constexpr double kSpreadScale = 65535.0;   // one step of the spread: 1 / 65535

    // Called once on the worker thread when it ends, with how it ended: empty when the whole sound
    // is summarised, kStopped when it was cancelled, else kCanNotReadSource (with the system's
    // error; 0 when the source ended early or the decoder failed). It must not cancel, wait for
    // or destroy the summary (the worker is still running it); post to the caller's own thread.
    using Finished = std::function<void(const Failure& ending)>;

    // Starts summarising the sample data of source, from layout.nHeaderSize to dataEnd (limited to
    // the source's size). The summary shares ownership of source until its worker ends; the
    // source's ReadAt must allow reads from this worker beside the caller's own (FileSource and
    // MemorySource do). Null when layout is not PCM or float that SampleFormatOf reads.
    static std::unique_ptr<LevelSummary> Start(std::shared_ptr<ByteSource> source,
                                               const WavLayout& layout, std::int64_t dataEnd,
                                               Finished finished = {});

    // Decoded frames, handed over in order on the worker: pull fills out with up to maxFrames
    // interleaved 16-bit frames (full scale 32768) and returns how many (at least 1), 0 at the end
    // of the sound, -1 on an error or once interrupted.
    using PullFrames = std::function<std::int64_t(std::int16_t* out, std::int64_t maxFrames)>;
    struct DecodedSound {
        int channels = 0;
        std::uint32_t sampleRate = 0;
        // The frames the summary covers. Frames pulled past them are left out; where the sound
        // ends before them, the rest is summarised as silence.
        std::int64_t totalFrames = 0;
        PullFrames pull;
        // Called by RequestStop (on any thread) to make a pull in progress return soon; may be
        // empty when pull never waits long.
        std::function<void()> interrupt;
    };
    // Starts summarising sound. The worker drops pull (and what it holds) when it ends. Null for
    // no channels, a negative frame count or no pull.
    static std::unique_ptr<LevelSummary> StartDecoded(DecodedSound sound, Finished finished = {});
    // Cancels and waits for the worker.
    ~LevelSummary();
    LevelSummary(const LevelSummary&) = delete;
    LevelSummary& operator=(const LevelSummary&) = delete;

    // Stops the worker at its next read or pull (within a few milliseconds) and waits for it;
    // Finished has been called when this returns. Nothing happens once the worker has ended.
    void Cancel();
    // Asks the worker to stop at its next read and returns at once (Cancel or the destructor
    // waits for it).
    void RequestStop();
    // Waits for the worker to end.
    void Wait();

    // Any thread.
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // The worker ended with the whole sound summarised.
    bool Done() const { return !Running() && !Ending(); }
    // How the worker ended, as Finished was told; empty while it runs.
    Failure Ending() const {
        return {
            ending_.load(std::memory_order_acquire), {}, error_.load(std::memory_order_acquire)};
    }
    int Channels() const { return format_.channels; }
    std::uint32_t SampleRate() const { return sampleRate_; }
    std::int64_t TotalFrames() const { return totalFrames_; }
    std::int64_t TotalBlocks() const { return levels_[0].blocks; }
    // Frames summarised so far, a multiple of kBlockFrames until the end.
    std::int64_t FramesDone() const { return framesDone_.load(std::memory_order_acquire); }
    // Bytes the summary holds.
    std::size_t Bytes() const;

    // Fills out with columns columns (at least 1) over frames [first, end) (limited to the data)
    // from the coarsest level whose entries are no longer than a column; a column takes every entry
    // it touches. Below kBlockFrames frames per column use ReadColumnLevels for exact columns.
    void Columns(std::int64_t first, std::int64_t end, int columns, ColumnLevels& out) const;
    // True when [first, end) over columns columns is finer than the summary's blocks.
    static bool NeedsSamples(std::int64_t first, std::int64_t end, int columns);

    // One block of the finest level, for block < BlocksDone(): extremes in steps of
    // 1 / kExtremeScale, spread about the block's mean in steps of 1 / kSpreadScale.
    struct BlockLevel {
        std::int16_t minimum = 0;
        std::int16_t maximum = 0;
        std::uint16_t spread = 0;
    };
    std::int64_t BlocksDone() const { return levels_[0].done.load(std::memory_order_acquire); }
    BlockLevel Block(std::int64_t block, int channel) const;
    // Each channel's mean over the frames summarised so far (its DC offset).
    std::vector<double> ChannelMeans() const;

  private:
    struct Level {
        std::int64_t blockFrames = 0;
        std::int64_t blocks = 0;
        std::vector<std::int16_t> extremes;  // (block * channels + c) * 2: minimum, then maximum
        std::atomic<std::int64_t> done{0};
    };

    LevelSummary(const SampleFormat& format, std::uint32_t sampleRate, std::int64_t totalFrames,
                 Finished finished);
    void Run();
    // The next want decoded frames into meter's run (by way of pulled for more than two
    // channels): want, or -1 on an error or once interrupted.
    std::int64_t Pull(std::int64_t want, RunMeter& meter, std::vector<std::int16_t>& pulled);
    std::int64_t PullRun(std::int64_t want, std::int16_t* out);
    void StoreBlock(std::int64_t block, const std::vector<ChannelStats>& stats);
    void FillCoarse(bool last);
    void End(ErrorCode ending);

    // Read from a source, or pulled from a decoder.
    std::shared_ptr<ByteSource> source_;
    std::optional<SampleReader> reader_;
    PullFrames pull_;
    std::function<void()> interrupt_;
    bool pullEnded_ = false;
    SampleFormat format_;
    std::int64_t dataStart_ = 0;
    std::uint32_t sampleRate_ = 0;
    std::int64_t totalFrames_ = 0;
    Finished finished_;

    std::array<Level, kMaxLevels> levels_;
    std::size_t levelCount_ = 1;
    std::vector<std::uint16_t> spread_;  // block * channels + c
    mutable std::mutex sumsMutex_;
    std::vector<double> sums_;  // each channel's sum over the frames summarised
    std::int64_t sumFrames_ = 0;

    std::atomic<std::int64_t> framesDone_{0};
    std::atomic<bool> running_{true};
    std::atomic<ErrorCode> ending_{ErrorCode::kNone};
    std::atomic<int> error_{0};
    std::atomic<bool> cancel_{false};
    std::mutex joinMutex_;
    std::thread worker_;
};

}  // namespace korvane
