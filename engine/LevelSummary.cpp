// The level summary's worker and its queries. The finest level is written block by block and
// published by a count (release), coarser levels once all their entries below are final; a reader
// only touches entries below the counts it loaded (acquire), so no entry is read while written.

#include "engine/LevelSummary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvane {

namespace {

// Condenses sound into minima and maxima at several block sizes for drawing a waveform, and
// answers queries while that is still under way. Start and StartDecoded set everything up and then
// launch Run, which takes runs of frames from a source or a decoder, stores their blocks and fills
// the coarser levels from them. Columns picks a level and reads only what has been published,
// while ReadColumnLevels bypasses the summary and measures the samples for close zooms. Cancel,
// also called on destruction, sets a flag that the worker polls and then joins the thread.
std::int16_t LowStep(float value) {
    const double step = std::floor(static_cast<double>(value) * LevelSummary::kExtremeScale);
    return static_cast<std::int16_t>(std::clamp(step, -32768.0, 32767.0));
}

// Rounds up where LowStep rounds down, so within the 16-bit range the stored extremes enclose the
// real ones: 0.1 is 3276.8 steps and becomes 3277 here, 3276 there.
std::int16_t HighStep(float value) {
    const double step = std::ceil(static_cast<double>(value) * LevelSummary::kExtremeScale);
    // Clamped before the cast, which is undefined for values outside 16 bits: 1.0 is 32768 steps
    // and is stored as 32767.
    return static_cast<std::int16_t>(std::clamp(step, -32768.0, 32767.0));
}

}  // namespace

// Multiplying before dividing spreads the remainder: 10 frames over 4 columns start at 0, 2, 5 and
// 7, and i = 4 gives 10, the end.
std::int64_t ColumnStart(std::int64_t first, std::int64_t end, int columns, int i) {
    return first + (end - first) * i / columns;
}

namespace {

// Limits [first, end) to the data and columns to at least one, and empties out for them.
void PrepareColumns(std::int64_t totalFrames, int channels, std::int64_t& first, std::int64_t& end,
                    int& columns, ColumnLevels& out) {
    // The end comes first because the start is limited to it: 500 to 300 becomes the empty range
    // 300 to 300. The caller's own variables are changed.
    end = std::clamp<std::int64_t>(end, 0, totalFrames);
    first = std::clamp<std::int64_t>(first, 0, end);
    columns = std::max(columns, 1);
    out.channels = channels;
    out.columns = columns;
    out.knownColumns = 0;
    const auto cells = static_cast<std::size_t>(channels) * static_cast<std::size_t>(columns);
    out.minimum.assign(cells, 0.0F);
    out.maximum.assign(cells, 0.0F);
}

}  // namespace

bool ReadColumnLevels(SampleReader& reader, std::int64_t first, std::int64_t end, int columns,
                      ColumnLevels& out) {
    const int channels = reader.Channels();
    PrepareColumns(reader.TotalFrames(), channels, first, end, columns, out);
    if (first == end) {
        return true;
    }
    const std::int64_t chunk = FramesPerRead(reader.Format(), 1);
    const auto stride = static_cast<std::size_t>(chunk);
    std::vector<float> values(stride * static_cast<std::size_t>(channels));
    std::int64_t bufferFirst = 0;
    std::int64_t bufferEnd = 0;
    for (int i = 0; i < columns; ++i) {
        const std::int64_t c0 = ColumnStart(first, end, columns, i);
        // Two frames over four columns start at 0, 0, 1 and 1; the minimum of one frame gives each
        // column something to show.
        const std::int64_t c1 = std::max(ColumnStart(first, end, columns, i + 1), c0 + 1);
        std::vector<ChannelStats> column(static_cast<std::size_t>(channels),
                                         ChannelStats{std::numeric_limits<float>::max(),
                                                      std::numeric_limits<float>::lowest(), 0, 0});
        for (std::int64_t f = c0; f < c1;) {
            // The buffer outlives the column, so neighbouring columns can share one read, and a
            // column longer than the buffer is gathered over several.
            if (f < bufferFirst || f >= bufferEnd) {
                const std::int64_t got = reader.Read(f, chunk, values.data(), stride);
                if (got <= 0) {
                    return false;
                }
                bufferFirst = f;
                bufferEnd = f + got;
            }
            const std::int64_t take = std::min(c1, bufferEnd) - f;
            for (int c = 0; c < channels; ++c) {
                const ChannelStats e =
                    MeasureValues(values.data() + static_cast<std::size_t>(c) * stride +
                                      static_cast<std::size_t>(f - bufferFirst),
                                  static_cast<std::size_t>(take), false);
                auto& into = column[static_cast<std::size_t>(c)];
                into.low = std::min(into.low, e.low);
                into.high = std::max(into.high, e.high);
            }
            f += take;
        }
        for (int c = 0; c < channels; ++c) {
            const auto at = static_cast<std::size_t>(c) * static_cast<std::size_t>(columns) +
                            static_cast<std::size_t>(i);
            out.minimum[at] = column[static_cast<std::size_t>(c)].low;
            out.maximum[at] = column[static_cast<std::size_t>(c)].high;
        }
        out.knownColumns = i + 1;
    }
    return true;
}

std::unique_ptr<LevelSummary> LevelSummary::Start(std::shared_ptr<ByteSource> source,
                                                  const WavLayout& layout, std::int64_t dataEnd,
                                                  Finished finished) {
    SampleFormat format;
    if (source == nullptr || !SampleFormatOf(layout, format)) {
        return nullptr;
    }
    SampleReader reader(*source, layout, format, dataEnd);
    const std::int64_t totalFrames = reader.TotalFrames();
    std::unique_ptr<LevelSummary> summary(
        new LevelSummary(format, layout.nSampleRate, totalFrames, std::move(finished)));
    summary->source_ = std::move(source);
    summary->reader_.emplace(std::move(reader));
    summary->dataStart_ = layout.nHeaderSize;
    // Started last, because the worker uses the members set above at once. It holds a plain
    // pointer, which stays valid because the destructor joins the thread.
    summary->worker_ = std::thread([s = summary.get()] { s->Run(); });
    return summary;
}

std::unique_ptr<LevelSummary> LevelSummary::StartDecoded(DecodedSound sound, Finished finished) {
    if (sound.channels < 1 || sound.totalFrames < 0 || !sound.pull) {
        return nullptr;
    }
    // Decoded frames arrive as native 16-bit integers.
    SampleFormat format;
    format.encoding = SampleEncoding::kSigned16;
    format.channels = sound.channels;
    format.bytesPerSample = 2;
    format.frameBytes = 2 * sound.channels;
    std::unique_ptr<LevelSummary> summary(
        new LevelSummary(format, sound.sampleRate, sound.totalFrames, std::move(finished)));
    summary->pull_ = std::move(sound.pull);
    summary->interrupt_ = std::move(sound.interrupt);
    summary->worker_ = std::thread([s = summary.get()] { s->Run(); });
    return summary;
}

LevelSummary::LevelSummary(const SampleFormat& format, std::uint32_t sampleRate,
                           std::int64_t totalFrames, Finished finished)
    : format_(format),
      sampleRate_(sampleRate),
      totalFrames_(totalFrames),
      finished_(std::move(finished)),
      sums_(static_cast<std::size_t>(format.channels), 0.0) {
    const auto channels = static_cast<std::size_t>(format_.channels);
    levels_[0].blockFrames = kBlockFrames;
    // Rounded up: 1000 frames give 4 blocks, the last with 232 frames.
    levels_[0].blocks = (totalFrames_ + kBlockFrames - 1) / kBlockFrames;
    // An hour at 44.1 kHz has 620157 blocks, then 38760, 2423, 152 and 10, where it stops because
    // 10 is not above 16.
    while (levelCount_ < kMaxLevels && levels_[levelCount_ - 1].blocks > kLevelFactor) {
        const Level& below = levels_[levelCount_ - 1];
        levels_[levelCount_].blockFrames = below.blockFrames * kLevelFactor;
        levels_[levelCount_].blocks = (below.blocks + kLevelFactor - 1) / kLevelFactor;
        ++levelCount_;
    }
    for (std::size_t l = 0; l < levelCount_; ++l) {
        // Sized in full before the worker starts and not resized afterwards, so readers can index
        // the vectors while it fills them.
        levels_[l].extremes.resize(static_cast<std::size_t>(levels_[l].blocks) * channels * 2);
    }
    spread_.resize(static_cast<std::size_t>(levels_[0].blocks) * channels);
}

LevelSummary::~LevelSummary() {
    // A std::thread destroyed while joinable ends the program, and the worker still uses the
    // members.
    Cancel();
}

void LevelSummary::RequestStop() {
    // The flag goes up before the interrupt, so a pull cut short finds it set and Run reports
    // kStopped, not a read error. interrupt_ is kept after the worker ends and so must stay
    // callable as long as the summary lives.
    cancel_.store(true, std::memory_order_relaxed);
    if (interrupt_) {
        interrupt_();
    }
}

void LevelSummary::Cancel() {
    RequestStop();
    Wait();
}

void LevelSummary::Wait() {
    // Several threads may wait: the lock lets one join, and the others then find the thread no
    // longer joinable.
    const std::lock_guard lock(joinMutex_);
    if (worker_.joinable()) {
        worker_.join();
    }
}

std::size_t LevelSummary::Bytes() const {
    std::size_t bytes = spread_.capacity() * sizeof(std::uint16_t);
    for (std::size_t l = 0; l < levelCount_; ++l) {
        bytes += levels_[l].extremes.capacity() * sizeof(std::int16_t);
    }
    return bytes;
}

void LevelSummary::Run() {
    // kBlockFrames is passed because the block numbers below count on each run starting on a block
    // boundary.
    const std::int64_t chunk = FramesPerRead(format_, kBlockFrames);
    const auto channels = static_cast<std::size_t>(format_.channels);
    // Packed 16-bit mono and stereo is measured from the integers themselves; the rest as floats.
    RunMeter meter(format_.channels, pull_ ? format_.channels <= 2 : IsPackedInt16(format_), chunk);
    // Decoded frames of more than two channels arrive here before they are spread out.
    std::vector<std::int16_t> pulled(pull_ && !meter.Packed16() ? meter.Stride() * channels : 0);
    std::vector<ChannelStats> stats(channels);
    std::vector<double> sums(channels);
    ErrorCode ending = ErrorCode::kNone;
    for (std::int64_t frame = 0; frame < totalFrames_;) {
        if (cancel_.load(std::memory_order_relaxed)) {
            ending = ErrorCode::kStopped;
            break;
        }
        const std::int64_t want = std::min(chunk, totalFrames_ - frame);
        int error = 0;
        const std::int64_t got =
            pull_ ? Pull(want, meter, pulled)
                  : meter.Read(*source_, dataStart_, *reader_, frame, want, error);
        if (got != want) {
            if (pull_ && cancel_.load(std::memory_order_relaxed)) {
                ending = ErrorCode::kStopped;  // the pull was interrupted
                break;
            }
            // A read error, or the source ended before its sample data did (0: no error number;
            // a decoder's errors have none).
            error_.store(error, std::memory_order_release);
            ending = ErrorCode::kCanNotReadSource;
            break;
        }
        // Summed locally first, so that the lock is held just for the additions. The sums and
        // their frame count change under one lock, so ChannelMeans never divides by a count that
        // does not match.
        std::fill(sums.begin(), sums.end(), 0.0);
        meter.Measure(got, kBlockFrames, true, sums.data(),
                      [&](std::int64_t k, const ChannelStats* unit) {
                          std::copy(unit, unit + channels, stats.begin());
                          StoreBlock((frame + k * kBlockFrames) / kBlockFrames, stats);
                      });
        frame += got;
        {
            const std::lock_guard lock(sumsMutex_);
            for (std::size_t c = 0; c < channels; ++c) {
                sums_[c] += sums[c];
            }
            sumFrames_ = frame;
        }
        // The release comes after StoreBlock has written the entries, so a reader that loads this
        // count sees them whole. Rounding up counts a short last block.
        levels_[0].done.store((frame + kBlockFrames - 1) / kBlockFrames, std::memory_order_release);
        FillCoarse(frame == totalFrames_);
        // Stored last, so a reader that sees this count also finds the blocks and coarse entries
        // for it.
        framesDone_.store(frame, std::memory_order_release);
    }
    // The decoder (and whatever it holds) goes with the worker, not with the summary.
    pull_ = nullptr;
    // By the time Finished is called, pull_ has been let go.
    End(ending);
}

std::int64_t LevelSummary::Pull(std::int64_t want, RunMeter& meter,
                                std::vector<std::int16_t>& pulled) {
    if (meter.Packed16()) {
        return PullRun(want, meter.Samples());
    }
    const std::int64_t got = PullRun(want, pulled.data());
    if (got > 0) {
        // More than two channels: spread out per channel as the float measure takes them.
        const auto channels = static_cast<std::size_t>(format_.channels);
        float* values = meter.Values();
        for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
            for (std::size_t c = 0; c < channels; ++c) {
                // From interleaved to one row per channel: with 6 channels, frame 2 of channel 1
                // moves from pulled[13] to values[Stride() + 2].
                values[c * meter.Stride() + i] =
                    static_cast<float>(pulled[i * channels + c] / kExtremeScale);
            }
        }
    }
    return got;
}

// Loops because a pull may hand over fewer frames than asked. Once it has returned 0, pullEnded_
// stays set and the decoder is not asked again: the rest of this run and all later ones are zeros.
// With 4096 wanted and the sound ending after 1000, 3096 frames are filled.
std::int64_t LevelSummary::PullRun(std::int64_t want, std::int16_t* out) {
    const auto channels = static_cast<std::size_t>(format_.channels);
    std::int64_t got = 0;
    while (got < want && !pullEnded_) {
        if (cancel_.load(std::memory_order_relaxed)) {
            return -1;
        }
        const std::int64_t n = pull_(out + static_cast<std::size_t>(got) * channels, want - got);
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            pullEnded_ = true;
        }
        got += std::min(n, want - got);
    }
    // The sound ended before the frames the summary covers: the rest is silence.
    std::fill(out + static_cast<std::size_t>(got) * channels,
              out + static_cast<std::size_t>(want) * channels, std::int16_t{0});
    return want;
}

void LevelSummary::StoreBlock(std::int64_t block, const std::vector<ChannelStats>& stats) {
    std::vector<std::int16_t>& extremes = levels_[0].extremes;
    for (std::size_t c = 0; c < stats.size(); ++c) {
        const auto cell = static_cast<std::size_t>(block) * stats.size() + c;
        extremes[cell * 2] = LowStep(stats[c].low);
        extremes[cell * 2 + 1] = HighStep(stats[c].high);
        // A value rounded to just below zero would make the root NaN, so it is raised to 0 first.
        const double spread = std::sqrt(std::max(static_cast<double>(stats[c].spread), 0.0));
        spread_[cell] =
            static_cast<std::uint16_t>(std::min(std::lround(spread * kSpreadScale), long{65535}));
    }
}

// Each level is built from the one below, which has to be up to date first, so the loop runs from
// fine to coarse. An entry waits until its 16 entries below are done: with 40 done, 2 are written.
// On the last call the remaining 8 make a third, shorter one.
void LevelSummary::FillCoarse(bool last) {
    const auto channels = static_cast<std::size_t>(format_.channels);
    for (std::size_t l = 1; l < levelCount_; ++l) {
        const Level& below = levels_[l - 1];
        Level& level = levels_[l];
        const std::int64_t belowDone = below.done.load(std::memory_order_relaxed);
        const std::int64_t complete = last ? level.blocks : belowDone / kLevelFactor;
        for (std::int64_t k = level.done.load(std::memory_order_relaxed); k < complete; ++k) {
            const std::int64_t from = k * kLevelFactor;
            const std::int64_t to = std::min(from + kLevelFactor, belowDone);
            for (std::size_t c = 0; c < channels; ++c) {
                std::int16_t low = std::numeric_limits<std::int16_t>::max();
                std::int16_t high = std::numeric_limits<std::int16_t>::min();
                for (std::int64_t b = from; b < to; ++b) {
                    const std::size_t cell = static_cast<std::size_t>(b) * channels + c;
                    low = std::min(low, below.extremes[cell * 2]);
                    high = std::max(high, below.extremes[cell * 2 + 1]);
                }
                const std::size_t cell = static_cast<std::size_t>(k) * channels + c;
                level.extremes[cell * 2] = low;
                level.extremes[cell * 2 + 1] = high;
            }
        }
        level.done.store(complete, std::memory_order_release);
    }
}

void LevelSummary::End(ErrorCode ending) {
    // error_ and ending_ are stored before running_ falls, so whoever sees Running() false reads
    // the final ending. The callback comes after all of them.
    ending_.store(ending, std::memory_order_release);
    running_.store(false, std::memory_order_release);
    if (finished_) {
        finished_(Ending());
    }
}

bool LevelSummary::NeedsSamples(std::int64_t first, std::int64_t end, int columns) {
    // At 800 columns the limit is 204800 frames: a shorter range has under 256 frames per column.
    return end - first < kBlockFrames * std::max(columns, 1);
}

void LevelSummary::Columns(std::int64_t first, std::int64_t end, int columns,
                           ColumnLevels& out) const {
    const int channels = format_.channels;
    PrepareColumns(totalFrames_, channels, first, end, columns, out);
    if (first == end) {
        return;
    }
    // 1000000 frames over 200 columns are 5000 each, so level 1 with 4096 is taken, as level 2 has
    // 65536.
    const std::int64_t perColumn = (end - first) / columns;
    std::size_t l = 0;
    while (l + 1 < levelCount_ && levels_[l + 1].blockFrames <= perColumn) {
        ++l;
    }
    const Level& level = levels_[l];
    const std::int64_t done = level.done.load(std::memory_order_acquire);
    const auto stride = static_cast<std::size_t>(channels);
    for (int i = 0; i < columns; ++i) {
        const std::int64_t c0 = ColumnStart(first, end, columns, i);
        const std::int64_t c1 = std::max(ColumnStart(first, end, columns, i + 1), c0 + 1);
        // Rounded outwards to whole entries: frames 5000 to 10000 with entries of 4096 take
        // entries 1 and 2, which cover 4096 to 12288. Neighbouring columns can therefore share
        // one.
        const std::int64_t b0 = c0 / level.blockFrames;
        const std::int64_t b1 = (c1 + level.blockFrames - 1) / level.blockFrames;
        // Later columns reach at least as far, so the first one past the published count ends the
        // fill, and knownColumns stays at those before it.
        if (b1 > done) {
            return;
        }
        for (std::size_t c = 0; c < stride; ++c) {
            std::int16_t low = std::numeric_limits<std::int16_t>::max();
            std::int16_t high = std::numeric_limits<std::int16_t>::min();
            for (std::int64_t b = b0; b < b1; ++b) {
                const std::size_t cell = static_cast<std::size_t>(b) * stride + c;
                low = std::min(low, level.extremes[cell * 2]);
                high = std::max(high, level.extremes[cell * 2 + 1]);
            }
            const std::size_t at =
                c * static_cast<std::size_t>(columns) + static_cast<std::size_t>(i);
            out.minimum[at] = static_cast<float>(low / kExtremeScale);
            out.maximum[at] = static_cast<float>(high / kExtremeScale);
        }
        out.knownColumns = i + 1;
    }
}

// Tests no bounds and takes no lock: the block must be below a BlocksDone() the caller has loaded,
// whose acquire makes the entries readable.
LevelSummary::BlockLevel LevelSummary::Block(std::int64_t block, int channel) const {
    const auto cell = static_cast<std::size_t>(block * format_.channels + channel);
    return {levels_[0].extremes[cell * 2], levels_[0].extremes[cell * 2 + 1], spread_[cell]};
}

std::vector<double> LevelSummary::ChannelMeans() const {
    const std::lock_guard lock(sumsMutex_);
    std::vector<double> means(sums_.size(), 0.0);
    // Before the first run is finished the means stay 0 instead of dividing by zero.
    if (sumFrames_ > 0) {
        for (std::size_t c = 0; c < sums_.size(); ++c) {
            means[c] = sums_[c] / static_cast<double>(sumFrames_);
        }
    }
    return means;
}

}  // namespace korvane
