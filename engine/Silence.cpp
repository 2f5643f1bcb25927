// The silence search: one pass measures every 10 ms window (lowest, highest, mean and spread per
// channel), the file's mean per channel then tells each window's level, silent windows form runs,
// and each run between sounds that is long enough is read again at its two edges to place them on
// the exact frame.

#include "engine/Silence.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "engine/RunMeter.h"
#include "engine/SampleReader.h"

namespace korvane {

namespace {

// Threads that measure at once, and the fewest windows (about a minute) worth one more.
constexpr std::int64_t kMaxThreads = 4;
// The pass makes about 100 windows a second, so 6000 are about a minute: 18000 windows allow up to
// three parts, and fewer than 12000 stay on the calling thread alone.
constexpr std::int64_t kWindowsPerThread = 6000;

// A stretch of windows measured by one thread.
struct MeasuringPart {
    // A half-open range [firstFrame, endFrame). Both ends lie on window boundaries, except that
    // the last part ends at the file's total.
    std::int64_t firstFrame = 0;
    std::int64_t endFrame = 0;
    std::vector<double> sums;  // each channel's sum
    bool failed = false;
    int error = 0;
    // Set once the part's thread has returned from measuring, whether it finished, failed or was
    // stopped, so the wait on it can't hang after an early return.
    std::atomic<bool> ended{false};
};

// Runs of quiet units (windows or blocks) between the first and the last loud one.
struct QuietRuns {
    std::int64_t firstLoud = -1;  // -1: no loud unit
    std::int64_t lastLoud = -1;
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;  // [first quiet unit, next loud unit)
};

// Walks the units once and looks back from each loud one to the loud one before it. Quiet at the
// start or end of the recording therefore never becomes a gap; it shows only in firstLoud and
// lastLoud. With loud = 0 1 0 0 1, unitFrames 441 and minFrames 800, units 2 and 3 make 882
// frames, so the one gap is (2, 4), firstLoud is 1 and lastLoud is 4.
QuietRuns FindQuietRuns(const std::vector<std::uint8_t>& loud, std::int64_t unitFrames,
                        std::int64_t minFrames) {
    QuietRuns runs;
    const auto units = static_cast<std::int64_t>(loud.size());
    for (std::int64_t u = 0; u < units; ++u) {
        if (loud[static_cast<std::size_t>(u)] == 0) {
            continue;
        }
        if (runs.lastLoud >= 0 && u > runs.lastLoud + 1 &&
            (u - runs.lastLoud - 1) * unitFrames >= minFrames) {
            runs.gaps.emplace_back(runs.lastLoud + 1, u);
        }
        if (runs.firstLoud < 0) {
            runs.firstLoud = u;
        }
        runs.lastLoud = u;
    }
    return runs;
}

// A negative time counts as 0 and a sample rate of 0 as 1, so these give neither a negative length
// nor a zero factor. Rounds to the nearest frame: 0.5 s at 44100 Hz is 22050.
std::int64_t SecondsToFrames(double seconds, std::uint32_t sampleRate) {
    return std::llround(std::max(seconds, 0.0) * std::max<double>(sampleRate, 1.0));
}

// Finds the first (or last) frame in [from, to) with a channel at or beyond threshold from its
// mean: its index, empty where there is none; a read error sets failed (and finds none).
std::optional<std::int64_t> LoudFrame(SampleReader& reader, std::int64_t from, std::int64_t to,
                                      const std::vector<double>& means, double threshold, bool last,
                                      bool& failed) {
    const std::int64_t count = to - from;
    if (count <= 0) {
        return std::nullopt;
    }
    const auto stride = static_cast<std::size_t>(count);
    std::vector<float> values(stride * means.size());
    if (reader.Read(from, count, values.data(), stride) != count) {
        failed = true;
        return std::nullopt;
    }
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int64_t i = last ? count - 1 - k : k;
        for (std::size_t c = 0; c < means.size(); ++c) {
            const double x = values[c * stride + static_cast<std::size_t>(i)];
            if (std::abs(x - means[c]) >= threshold) {
                return from + i;
            }
        }
    }
    return std::nullopt;
}

// Every window of the sample data measured, in parts of one thread each (every part with its own
// reader), and each channel's mean over the data.
class WindowMeasuring {
  public:
    WindowMeasuring(ByteSource& source, const WavLayout& layout, const SampleFormat& format,
                    std::int64_t dataEnd, std::int64_t totalFrames, std::int64_t window,
                    const SilenceOptions& options, const SilenceProgress& progress)
        : source_(source),
          layout_(layout),
          format_(format),
          dataEnd_(dataEnd),
          total_(totalFrames),
          window_(window),
          windows_((totalFrames + window - 1) / window),
          channels_(static_cast<std::size_t>(format.channels)),
          chunk_(FramesPerRead(format, window)),
          rms_(options.measure == LevelMeasure::kRms),
          progress_(progress),
          stats_(static_cast<std::size_t>(windows_) * channels_) {}

    // Measures every window: nothing on success, else kStopped or kReadError (with error).
    // Empty when every window is measured; else kStopped or kCanNotReadSource.
    Failure Run();

    std::int64_t Windows() const { return windows_; }
    // Window w's stats on channel c, after Run.
    const ChannelStats& Stats(std::size_t w, std::size_t c) const {
        return stats_[w * channels_ + c];
    }
    const std::vector<double>& Means() const { return means_; }

  private:
    void MeasurePart(MeasuringPart& part, bool first);
    // Tells the progress callback, on the calling thread only, and passes on its wish to stop.
    void Tell();

    ByteSource& source_;
    const WavLayout& layout_;
    const SampleFormat& format_;
    std::int64_t dataEnd_;
    std::int64_t total_;
    std::int64_t window_;
    std::int64_t windows_;
    std::size_t channels_;
    std::int64_t chunk_;
    bool rms_;
    const SilenceProgress& progress_;
    std::vector<ChannelStats> stats_;
    std::vector<double> means_;
    std::atomic<std::int64_t> framesDone_{0};
    std::atomic<bool> stop_{false};
    bool stopped_ = false;
};

void WindowMeasuring::Tell() {
    if (progress_ && !stopped_ && !progress_(framesDone_.load(std::memory_order_relaxed), total_)) {
        stopped_ = true;
        stop_.store(true, std::memory_order_relaxed);
    }
}

void WindowMeasuring::MeasurePart(MeasuringPart& part, bool first) {
    SampleReader reader(source_, layout_, format_, dataEnd_);
    // Packed 16-bit mono and stereo, the commonest by far, is measured from the bytes themselves.
    RunMeter meter(format_.channels, IsPackedInt16(format_), chunk_);
    for (std::int64_t frame = part.firstFrame; frame < part.endFrame;) {
        if (stop_.load(std::memory_order_relaxed)) {
            return;
        }
        const std::int64_t want = std::min(chunk_, part.endFrame - frame);
        const std::int64_t got =
            meter.Read(source_, layout_.nHeaderSize, reader, frame, want, part.error);
        if (got != want) {
            part.failed = true;
            stop_.store(true, std::memory_order_relaxed);
            return;
        }
        meter.Measure(got, window_, rms_, part.sums.data(),
                      [&](std::int64_t k, const ChannelStats* unit) {
                          const auto w = static_cast<std::size_t>(frame / window_ + k);
                          std::copy(unit, unit + channels_, stats_.data() + w * channels_);
                      });
        frame += got;
        framesDone_.fetch_add(got, std::memory_order_relaxed);
        if (first) {
            Tell();
        }
    }
}

Failure WindowMeasuring::Run() {
    const std::int64_t parts = std::clamp<std::int64_t>(
        std::min<std::int64_t>(std::thread::hardware_concurrency(), kMaxThreads), 1,
        std::max<std::int64_t>(windows_ / (kWindowsPerThread), 1));
    std::vector<MeasuringPart> work(static_cast<std::size_t>(parts));
    for (std::int64_t p = 0; p < parts; ++p) {
        MeasuringPart& part = work[static_cast<std::size_t>(p)];
        part.firstFrame = windows_ * p / parts * window_;
        part.endFrame = std::min(windows_ * (p + 1) / parts * window_, total_);
        part.sums.assign(channels_, 0.0);
    }
    std::vector<std::thread> threads;
    for (std::size_t p = 1; p < work.size(); ++p) {
        threads.emplace_back([&, p] {
            MeasurePart(work[p], false);
            work[p].ended.store(true, std::memory_order_release);
        });
    }
    MeasurePart(work[0], true);
    // The other parts finish; progress goes on being told (and a stop asked for) meanwhile.
    for (std::size_t p = 1; p < work.size(); ++p) {
        while (!work[p].ended.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Tell();
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (stopped_) {
        return {ErrorCode::kStopped};
    }
    means_.assign(channels_, 0.0);
    for (const MeasuringPart& part : work) {
        if (part.failed) {
            return {ErrorCode::kCanNotReadSource, {}, part.error};
        }
        for (std::size_t c = 0; c < channels_; ++c) {
            means_[c] += part.sums[c];
        }
    }
    for (double& mean : means_) {
        mean /= static_cast<double>(total_);
    }
    return {};
}

// Which windows reach the threshold on a channel (1) and which do not (0).
std::vector<std::uint8_t> LoudWindows(const WindowMeasuring& measured, std::size_t channels,
                                      double threshold, LevelMeasure measure) {
    const std::vector<double>& means = measured.Means();
    std::vector<std::uint8_t> loud(static_cast<std::size_t>(measured.Windows()), 0);
    for (std::size_t w = 0; w < loud.size(); ++w) {
        for (std::size_t c = 0; c < channels; ++c) {
            const ChannelStats& s = measured.Stats(w, c);
            double level = 0;
            if (measure == LevelMeasure::kPeak) {
                level = std::max(s.high - means[c], means[c] - s.low);
            } else {
                const double offset = s.mean - means[c];
                level = std::sqrt(static_cast<double>(s.spread) + offset * offset);
            }
            if (level >= threshold) {
                loud[w] = 1;
                break;
            }
        }
    }
    return loud;
}

// The sound's span and the gaps of runs placed on the exact frame: false on a read error. A loud
// window always holds a loud frame, and its edge is kept where rounding says otherwise.
bool PlaceEdges(SampleReader& reader, const QuietRuns& runs, std::int64_t window,
                const std::vector<double>& means, double threshold, FrameSpan& sound,
                std::vector<FrameSpan>& gaps) {
    const std::int64_t total = reader.TotalFrames();
    bool failed = false;
    auto edge = [&](std::int64_t w, bool last, std::int64_t fallback) {
        const std::int64_t from = w * window;
        return LoudFrame(reader, from, std::min(from + window, total), means, threshold, last,
                         failed)
            .value_or(fallback);
    };
    sound = {edge(runs.firstLoud, false, runs.firstLoud * window),
             edge(runs.lastLoud, true, std::min((runs.lastLoud + 1) * window, total) - 1) + 1};
    gaps.reserve(runs.gaps.size());
    for (const auto& [first, end] : runs.gaps) {
        gaps.push_back(
            {edge(first - 1, true, first * window - 1) + 1, edge(end, false, end * window)});
    }
    return !failed;
}

std::int64_t Length(const FrameSpan& span) {
    return span.endFrame - span.firstFrame;
}

// The gaps to cut in, in order: all, or the longest expectedPieces - 1 (the earlier of equal ones).
std::vector<FrameSpan> ChooseGaps(const std::vector<FrameSpan>& all, int expectedPieces) {
    std::vector<std::size_t> chosen(all.size());
    std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    if (expectedPieces > 0 && chosen.size() > static_cast<std::size_t>(expectedPieces - 1)) {
        std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
            return Length(all[a]) > Length(all[b]);
        });
        chosen.resize(static_cast<std::size_t>(expectedPieces - 1));
        std::sort(chosen.begin(), chosen.end());
    }
    std::vector<FrameSpan> gaps;
    gaps.reserve(chosen.size());
    for (const std::size_t g : chosen) {
        gaps.push_back(all[g]);
    }
    return gaps;
}

// Bounds: 0, one cut per gap, the end. A cut lies in [gap first, gap end], and sound lies between
// two gaps, so the cuts rise strictly.
std::vector<std::int64_t> CutBounds(const std::vector<FrameSpan>& gaps, double cutAt,
                                    std::int64_t totalFrames) {
    const double at = std::clamp(cutAt, 0.0, 1.0);
    std::vector<std::int64_t> bounds{0};
    for (const FrameSpan& gap : gaps) {
        const std::int64_t cut =
            gap.firstFrame + std::llround(at * static_cast<double>(Length(gap)));
        bounds.push_back(std::clamp(cut, gap.firstFrame, gap.endFrame));
    }
    bounds.push_back(totalFrames);
    return bounds;
}

// Joins each piece shorter than minPiece, shortest first, with the neighbour across its shorter
// gap (gaps[i - 1] is the gap of bound i), until none is left or one piece remains. The pieces
// left as a chain: each piece's left bound gives the next one's (the last bound ends the chain).
std::vector<std::size_t> JoinShortPieces(const std::vector<std::int64_t>& bounds,
                                         const std::vector<FrameSpan>& gaps,
                                         std::int64_t minPiece) {
    const std::size_t last = bounds.size() - 1;
    std::vector<std::size_t> prev(bounds.size());
    std::vector<std::size_t> next(bounds.size());
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        prev[i] = i == 0 ? 0 : i - 1;
        next[i] = i + 1;
    }
    std::set<std::pair<std::int64_t, std::size_t>> shortPieces;  // (length, left bound)
    auto pieceLength = [&](std::size_t i) { return bounds[next[i]] - bounds[i]; };
    for (std::size_t i = 0; i < last; ++i) {
        if (pieceLength(i) < minPiece) {
            shortPieces.emplace(pieceLength(i), i);
        }
    }
    std::size_t cutsLeft = last - 1;
    while (!shortPieces.empty() && cutsLeft > 0) {
        const std::size_t i = shortPieces.begin()->second;
        const std::size_t right = next[i];
        std::size_t drop = right;
        if (i != 0 && (right == last || Length(gaps[i - 1]) <= Length(gaps[right - 1]))) {
            drop = i;
        }
        const std::size_t left = prev[drop];
        shortPieces.erase({pieceLength(left), left});
        shortPieces.erase({pieceLength(drop), drop});
        next[left] = next[drop];
        prev[next[drop]] = left;
        --cutsLeft;
        if (pieceLength(left) < minPiece) {
            shortPieces.emplace(pieceLength(left), left);
        }
    }
    return next;
}

}  // namespace

// An amplitude ratio, hence the division by 20: 0 dB gives 1.0, -20 dB gives 0.1 and the default
// -48 dB about 0.004.
double ThresholdLevel(double thresholdDb) {
    return std::pow(10.0, thresholdDb / 20.0);
}

SilenceResult FindSilences(ByteSource& source, const WavLayout& layout, std::int64_t dataEnd,
                           const SilenceOptions& options, const SilenceProgress& progress) {
    SilenceResult result;
    SampleFormat format;
    if (!SampleFormatOf(layout, format) || layout.nSampleRate == 0) {
        result.failure.code = ErrorCode::kNotMeasurable;
        return result;
    }
    SampleReader reader(source, layout, format, dataEnd);
    const std::int64_t total = reader.TotalFrames();
    result.totalFrames = total;
    if (total == 0) {
        return result;
    }
    const std::int64_t window = std::max<std::int64_t>(std::lround(layout.nSampleRate / 100.0), 1);
    WindowMeasuring measured(source, layout, format, dataEnd, total, window, options, progress);
    if (Failure failure = measured.Run()) {
        result.failure = std::move(failure);
        return result;
    }
    const double threshold = ThresholdLevel(options.thresholdDb);
    const QuietRuns runs =
        FindQuietRuns(LoudWindows(measured, static_cast<std::size_t>(format.channels), threshold,
                                  options.measure),
                      window, SecondsToFrames(options.minSilenceSeconds, layout.nSampleRate));
    if (runs.firstLoud < 0) {
        result.failure = {};  // all silence
        return result;
    }
    FrameSpan sound;
    std::vector<FrameSpan> gaps;
    if (!PlaceEdges(reader, runs, window, measured.Means(), threshold, sound, gaps)) {
        result.failure = {ErrorCode::kCanNotReadSource, {}, reader.SystemError()};
        return result;
    }
    return PlanSilenceCuts(std::move(gaps), sound, total, layout.nSampleRate, options);
}

SilenceResult EstimateSilences(const LevelSummary& summary, const SilenceOptions& options) {
    SilenceResult result;
    const std::int64_t blocks = summary.BlocksDone();
    const std::int64_t covered =
        std::min(blocks * LevelSummary::kBlockFrames, summary.TotalFrames());
    result.totalFrames = covered;
    if (covered == 0) {
        return result;
    }
    const std::vector<double> means = summary.ChannelMeans();
    const double threshold = ThresholdLevel(options.thresholdDb);
    std::vector<std::uint8_t> loud(static_cast<std::size_t>(blocks), 0);
    for (std::int64_t b = 0; b < blocks; ++b) {
        for (int c = 0; c < summary.Channels(); ++c) {
            const LevelSummary::BlockLevel level = summary.Block(b, c);
            const double mean = means[static_cast<std::size_t>(c)];
            const double value = options.measure == LevelMeasure::kPeak
                                     ? std::max(level.maximum / LevelSummary::kExtremeScale - mean,
                                                mean - level.minimum / LevelSummary::kExtremeScale)
                                     : level.spread / LevelSummary::kSpreadScale;
            if (value >= threshold) {
                loud[static_cast<std::size_t>(b)] = 1;
                break;
            }
        }
    }
    const std::int64_t unit = LevelSummary::kBlockFrames;
    const QuietRuns runs =
        FindQuietRuns(loud, unit, SecondsToFrames(options.minSilenceSeconds, summary.SampleRate()));
    if (runs.firstLoud < 0) {
        result.failure = {};  // all silence
        return result;
    }
    std::vector<FrameSpan> gaps;
    gaps.reserve(runs.gaps.size());
    for (const auto& [first, end] : runs.gaps) {
        gaps.push_back({first * unit, end * unit});
    }
    const FrameSpan sound{runs.firstLoud * unit, std::min((runs.lastLoud + 1) * unit, covered)};
    return PlanSilenceCuts(std::move(gaps), sound, covered, summary.SampleRate(), options);
}

SilenceResult PlanSilenceCuts(std::vector<FrameSpan> gaps, FrameSpan sound,
                              std::int64_t totalFrames, std::uint32_t sampleRate,
                              const SilenceOptions& options) {
    SilenceResult result;
    result.totalFrames = totalFrames;
    result.sound = sound;
    result.gaps = std::move(gaps);
    if (totalFrames <= 0) {
        return result;
    }
    result.failure = {};
    if (result.AllSilence()) {
        return result;
    }
    const std::vector<FrameSpan> chosen = ChooseGaps(result.gaps, options.expectedPieces);
    const std::vector<std::int64_t> bounds = CutBounds(chosen, options.cutAt, totalFrames);
    const std::vector<std::size_t> next =
        JoinShortPieces(bounds, chosen, SecondsToFrames(options.minPieceSeconds, sampleRate));
    const std::size_t last = bounds.size() - 1;
    const bool trim = options.trimPaddingSeconds.has_value();
    const std::int64_t pad = trim ? SecondsToFrames(*options.trimPaddingSeconds, sampleRate) : 0;
    for (std::size_t i = 0; i < last; i = next[i]) {
        const std::size_t right = next[i];
        FrameSpan piece{bounds[i], bounds[right]};
        if (i != 0) {
            result.cuts.push_back({bounds[i], std::to_string(result.cuts.size() + 1)});
        }
        if (trim) {
            const std::int64_t soundFirst = i == 0 ? sound.firstFrame : chosen[i - 1].endFrame;
            const std::int64_t soundEnd =
                right == last ? sound.endFrame : chosen[right - 1].firstFrame;
            piece = {std::max(piece.firstFrame, soundFirst - pad),
                     std::min(piece.endFrame, soundEnd + pad)};
        }
        result.pieces.push_back(piece);
    }
    return result;
}

}  // namespace korvane
