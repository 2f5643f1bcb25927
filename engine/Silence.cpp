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
#include <set>
#include <string>
#include <thread>
#include <utility>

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
// mean: its index, -1 where there is none, -2 on a read error.
std::int64_t LoudFrame(SampleReader& reader, std::int64_t from, std::int64_t to,
                       const std::vector<double>& means, double threshold, bool last) {
    // The range is read in one go, so callers keep it short: a single window. An empty range is
    // answered before the count is turned into an unsigned size.
    const std::int64_t count = to - from;
    if (count <= 0) {
        return -1;
    }
    const auto stride = static_cast<std::size_t>(count);
    std::vector<float> values(stride * means.size());
    // A short read counts as an error too, since a loud frame could lie in the part that is
    // lacking. The reader's SystemError() tells the two cases apart.
    if (reader.Read(from, count, values.data(), stride) != count) {
        return -2;
    }
    for (std::int64_t k = 0; k < count; ++k) {
        // The search runs backwards for the last loud frame, so that either way the first hit is
        // the answer and the rest needs no look.
        const std::int64_t i = last ? count - 1 - k : k;
        for (std::size_t c = 0; c < means.size(); ++c) {
            const double x = values[c * stride + static_cast<std::size_t>(i)];
            if (std::abs(x - means[c]) >= threshold) {
                return from + i;
            }
        }
    }
    return -1;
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
        result.outcome = SilenceOutcome::kUnsupported;
        return result;
    }
    SampleReader reader(source, layout, format, dataEnd);
    const std::int64_t total = reader.TotalFrames();
    result.totalFrames = total;
    if (total == 0) {
        return result;
    }
    const auto channels = static_cast<std::size_t>(format.channels);
    // 44100 Hz gives 441 frames and 22050 Hz gives 221. Rates below 50 Hz would round to 0, so a
    // window has at least one frame, which the divisions by it need. The window count rounds up:
    // 1000 frames at 441 make three windows, the last with 118 frames.
    const std::int64_t window = std::max<std::int64_t>(std::lround(layout.nSampleRate / 100.0), 1);
    const std::int64_t windows = (total + window - 1) / window;
    // Kept for the whole file because a window can't be judged yet: its level is taken about the
    // channel's mean, which is known only after the last frame is read. The entries of window w
    // start at w * channels, so threads on different windows write to different entries.
    std::vector<ChannelStats> stats(static_cast<std::size_t>(windows) * channels);

    // The windows are measured in parts, one thread each, every part with its own reader.
    const std::int64_t chunk = FramesPerRead(format, window);
    // hardware_concurrency() may return 0 when the count is unknown; the lower bound of 1 then
    // still gives the calling thread its part.
    const std::int64_t parts = std::clamp<std::int64_t>(
        std::min<std::int64_t>(std::thread::hardware_concurrency(), kMaxThreads), 1,
        std::max<std::int64_t>(windows / (kWindowsPerThread), 1));
    // Sized once and never resized: the parts hold an atomic, which can't be moved, and the
    // threads keep references to them.
    std::vector<MeasuringPart> work(static_cast<std::size_t>(parts));
    std::atomic<std::int64_t> framesDone{0};
    std::atomic<bool> stop{false};
    // Set only when the callback asks to stop, while stop is also raised by a read error. Keeping
    // them apart lets the outcome tell the two. It needs no atomic, as only the calling thread
    // touches it.
    bool stopped = false;
    // Tells the progress callback, on the calling thread only, and passes on its wish to stop.
    auto tell = [&] {
        if (progress && !stopped && !progress(framesDone.load(std::memory_order_relaxed), total)) {
            stopped = true;
            stop.store(true, std::memory_order_relaxed);
        }
    };
    for (std::int64_t p = 0; p < parts; ++p) {
        MeasuringPart& part = work[static_cast<std::size_t>(p)];
        // The division comes before the multiplication by window, so parts meet on whole windows
        // and none is shared or skipped. Ten windows in three parts start at windows 0, 3 and 6;
        // the last part ends at the total, which may cut its last window short.
        part.firstFrame = windows * p / parts * window;
        part.endFrame = std::min(windows * (p + 1) / parts * window, total);
        part.sums.assign(channels, 0.0);
    }
    // Packed 16-bit mono and stereo, the commonest by far, is measured from the bytes themselves.
    const bool packed16 = IsPackedInt16(format);
    const bool rms = options.measure == LevelMeasure::kRms;
    auto measure = [&](MeasuringPart& part) {
        SampleReader partReader(source, layout, format, dataEnd);
        const auto stride = static_cast<std::size_t>(chunk);
        std::vector<float> values(packed16 ? 0 : stride * channels);
        std::vector<std::int16_t> samples(packed16 ? stride * channels : 0);
        for (std::int64_t frame = part.firstFrame; frame < part.endFrame;) {
            if (stop.load(std::memory_order_relaxed)) {
                return;
            }
            // chunk is a multiple of window and each part starts on a window boundary, so a window
            // never straddles two reads and its stats come from one call. Only the last read of a
            // part can be shorter.
            const std::int64_t want = std::min(chunk, part.endFrame - frame);
            std::int64_t got = 0;
            if (packed16) {
                got = ReadInt16(source, layout.nHeaderSize, format, frame, want, samples.data());
            } else {
                got = partReader.Read(frame, want, values.data(), stride);
            }
            if (got != want) {
                part.failed = true;
                // A count of 0 or more is a source that ended early, reported as error 0. On -1
                // the reason comes from whichever object did the reading: the source itself for
                // packed samples, the part's own reader otherwise.
                part.error = got >= 0   ? 0
                             : packed16 ? source.SystemError()
                                        : partReader.SystemError();
                // The result can't be used any more, so the other parts are told to give up before
                // their next read.
                stop.store(true, std::memory_order_relaxed);
                return;
            }
            for (std::int64_t at = 0; at < got; at += window) {
                const auto n = static_cast<std::size_t>(std::min(window, got - at));
                const auto w = static_cast<std::size_t>((frame + at) / window);
                ChannelStats* out = stats.data() + w * channels;
                if (packed16) {
                    const std::int16_t* s =
                        samples.data() + static_cast<std::size_t>(at) * channels;
                    MeasureInt16(s, n, format.channels, rms, out, part.sums.data());
                    continue;
                }
                for (std::size_t c = 0; c < channels; ++c) {
                    const float* v = values.data() + c * stride + static_cast<std::size_t>(at);
                    out[c] = MeasureValues(v, n, rms);
                    // Weighted by the window's frames, since the last window may be shorter; the
                    // sums then divide by the total into a true mean. MeasureInt16 adds to the
                    // sums by itself.
                    part.sums[c] += static_cast<double>(out[c].mean) * static_cast<double>(n);
                }
            }
            frame += got;
            framesDone.fetch_add(got, std::memory_order_relaxed);
            // Part 0 is the one measured on the calling thread, and the callback may be called
            // from no other.
            if (&part == work.data()) {
                tell();
            }
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t p = 1; p < work.size(); ++p) {
        threads.emplace_back([&, p] {
            measure(work[p]);
            work[p].ended.store(true, std::memory_order_release);
        });
    }
    measure(work[0]);
    // The other parts finish; progress goes on being told (and a stop asked for) meanwhile.
    for (std::size_t p = 1; p < work.size(); ++p) {
        // Polling instead of joining at once keeps the progress moving and leaves the callback a
        // chance to stop the other threads, about every 5 ms.
        while (!work[p].ended.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            tell();
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Comes before the stats are used, as stopped parts leave windows unmeasured. A stop asked for
    // by the callback takes precedence over a read error that happened as well.
    if (stopped) {
        result.outcome = SilenceOutcome::kStopped;
        return result;
    }
    std::vector<double> means(channels, 0.0);
    for (const MeasuringPart& part : work) {
        if (part.failed) {
            result.outcome = SilenceOutcome::kReadError;
            result.systemError = part.error;
            return result;
        }
        for (std::size_t c = 0; c < channels; ++c) {
            means[c] += part.sums[c];
        }
    }
    for (double& mean : means) {
        mean /= static_cast<double>(total);
    }

    const double threshold = ThresholdLevel(options.thresholdDb);
    std::vector<std::uint8_t> loud(static_cast<std::size_t>(windows), 0);
    for (std::size_t w = 0; w < loud.size(); ++w) {
        for (std::size_t c = 0; c < channels; ++c) {
            const ChannelStats& s = stats[w * channels + c];
            double level = 0;
            if (options.measure == LevelMeasure::kPeak) {
                level = std::max(s.high - means[c], means[c] - s.low);
            } else {
                // The spread is about the window's own mean; adding the squared offset moves it to
                // the file's mean. A spread of 0.0003 and an offset of 0.01 give sqrt(0.0004) =
                // 0.02. Without the offset, a window holding a steady shifted level would pass for
                // silence.
                const double offset = s.mean - means[c];
                level = std::sqrt(static_cast<double>(s.spread) + offset * offset);
            }
            if (level >= threshold) {
                loud[w] = 1;
                break;
            }
        }
    }
    const QuietRuns runs =
        FindQuietRuns(loud, window, SecondsToFrames(options.minSilenceSeconds, layout.nSampleRate));
    if (runs.firstLoud < 0) {
        result.outcome = SilenceOutcome::kAllSilence;
        return result;
    }

    // The edges on the exact frame; a loud window always holds a loud frame, and its edge is kept
    // where rounding says otherwise.
    bool failed = false;
    // Finds the exact frame inside loud window w, or gives the window's own boundary as fallback.
    // An RMS at the threshold means at least one sample is that far from the mean, so the fallback
    // serves rounding and failed reads; the latter are remembered in failed and checked once after
    // all edges.
    auto edge = [&](std::int64_t w, bool last, std::int64_t fallback) {
        const std::int64_t from = w * window;
        const std::int64_t frame =
            LoudFrame(reader, from, std::min(from + window, total), means, threshold, last);
        failed = failed || frame == -2;
        return frame < 0 ? fallback : frame;
    };
    FrameSpan sound{
        edge(runs.firstLoud, false, runs.firstLoud * window),
        edge(runs.lastLoud, true, std::min((runs.lastLoud + 1) * window, total) - 1) + 1};
    std::vector<FrameSpan> gaps;
    gaps.reserve(runs.gaps.size());
    for (const auto& [first, end] : runs.gaps) {
        // Looks backwards in the loud window before the run and forwards in the one after it. With
        // 441-frame windows and the run (2, 4), window 1 is searched from frame 881 down; a last
        // loud frame at 700 starts the gap at 701. Edges only move outwards, so a gap stays at
        // least as long as the run that passed the minimum.
        gaps.push_back(
            {edge(first - 1, true, first * window - 1) + 1, edge(end, false, end * window)});
    }
    if (failed) {
        result.outcome = SilenceOutcome::kReadError;
        result.systemError = reader.SystemError();
        return result;
    }
    return PlanSilenceCuts(std::move(gaps), sound, total, layout.nSampleRate, options);
}

SilenceResult EstimateSilences(const LevelSummary& summary, const SilenceOptions& options) {
    SilenceResult result;
    const std::int64_t blocks = summary.BlocksDone();
    // The last block may be partly filled, so the count of whole blocks is limited to the frames
    // there are.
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
            // The stored levels are divided by their scales to compare with the linear threshold.
            // As in the full search, one channel at the threshold makes the block loud.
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
        result.outcome = SilenceOutcome::kAllSilence;
        return result;
    }
    std::vector<FrameSpan> gaps;
    gaps.reserve(runs.gaps.size());
    for (const auto& [first, end] : runs.gaps) {
        // No limit to covered is needed here: end is a loud block, so its start lies inside the
        // covered frames. The sound's end may fall in a short last block and is limited.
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
    if (sound.endFrame <= sound.firstFrame) {
        result.outcome = SilenceOutcome::kAllSilence;
        return result;
    }
    const std::vector<FrameSpan>& all = result.gaps;
    auto length = [&](std::size_t g) { return all[g].endFrame - all[g].firstFrame; };

    // The gaps to cut in: all, or the longest expectedPieces - 1 (the earlier of equal ones).
    std::vector<std::size_t> chosen(all.size());
    std::iota(chosen.begin(), chosen.end(), std::size_t{0});
    // With expectedPieces 3 and gap lengths 5, 9, 5, 2, the stable sort keeps the second and first
    // gap, and the last sort puts them back in time order, which the bounds rely on. An
    // expectedPieces of 1 leaves no gap to cut in.
    if (options.expectedPieces > 0 &&
        chosen.size() > static_cast<std::size_t>(options.expectedPieces - 1)) {
        std::stable_sort(chosen.begin(), chosen.end(),
                         [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
        chosen.resize(static_cast<std::size_t>(options.expectedPieces - 1));
        std::sort(chosen.begin(), chosen.end());
    }

    // Bounds: 0, one cut per chosen gap, the end. A cut lies in [gap first, gap end], and sound
    // lies between two gaps, so the cuts rise strictly.
    const double at = std::clamp(options.cutAt, 0.0, 1.0);
    std::vector<std::int64_t> bounds{0};
    for (const std::size_t g : chosen) {
        // For the gap [100, 201) and cutAt 0.5, 50.5 rounds to 51 and the cut falls on frame 151.
        const std::int64_t cut =
            all[g].firstFrame + std::llround(at * static_cast<double>(length(g)));
        bounds.push_back(std::clamp(cut, all[g].firstFrame, all[g].endFrame));
    }
    bounds.push_back(totalFrames);

    // Joins each piece shorter than the shortest to keep, shortest first, with the neighbour across
    // its shorter gap, until none is left or one piece remains.
    const std::size_t last = bounds.size() - 1;
    // A linked list over the bounds: dropping a cut only relinks its neighbours, so indices stay
    // put and bound i still belongs to gap chosen[i - 1]. Piece i runs from bound i to bound
    // next[i].
    std::vector<std::size_t> prev(bounds.size());
    std::vector<std::size_t> next(bounds.size());
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        prev[i] = i == 0 ? 0 : i - 1;
        next[i] = i + 1;
    }
    const std::int64_t minPiece = SecondsToFrames(options.minPieceSeconds, sampleRate);
    // Ordered by length, then position, so the first entry is the shortest piece, the earlier of
    // equals.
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
        // The first piece can only join to the right and the last only to the left; between equal
        // gaps the left cut goes. For bounds 0, 100, 130, 400, a 50-frame minimum and gaps of 20
        // and 10, the piece of 30 drops bound 2 and becomes [100, 400).
        if (i != 0 && (right == last || length(chosen[i - 1]) <= length(chosen[right - 1]))) {
            drop = i;
        }
        const std::size_t left = prev[drop];
        // Both pieces leave the set before the links change, because their keys hold lengths
        // computed from those links. Erasing one that was not short does nothing.
        shortPieces.erase({pieceLength(left), left});
        shortPieces.erase({pieceLength(drop), drop});
        next[left] = next[drop];
        prev[next[drop]] = left;
        --cutsLeft;
        // A joined piece that is still too short goes back in with its new length and may be
        // joined again.
        if (pieceLength(left) < minPiece) {
            shortPieces.emplace(pieceLength(left), left);
        }
    }

    const bool trim = options.trimPaddingSeconds.has_value();
    const std::int64_t pad = trim ? SecondsToFrames(*options.trimPaddingSeconds, sampleRate) : 0;
    for (std::size_t i = 0; i < last; i = next[i]) {
        const std::size_t right = next[i];
        FrameSpan piece{bounds[i], bounds[right]};
        if (i != 0) {
            // Numbered here, after the joining, so the labels have no holes where cuts were
            // dropped.
            result.cuts.push_back({bounds[i], std::to_string(result.cuts.size() + 1)});
        }
        if (trim) {
            // The sound of a piece runs from the end of the gap at its left cut to the start of
            // the gap at its right cut; gaps inside it that are not cut stay in. A piece [0, 1000)
            // with sound from 200 to 900 and a padding of 50 becomes [150, 950), and a larger
            // padding stops at the cuts.
            const std::int64_t soundFirst = i == 0 ? sound.firstFrame : all[chosen[i - 1]].endFrame;
            const std::int64_t soundEnd =
                right == last ? sound.endFrame : all[chosen[right - 1]].firstFrame;
            piece = {std::max(piece.firstFrame, soundFirst - pad),
                     std::min(piece.endFrame, soundEnd + pad)};
        }
        result.pieces.push_back(piece);
    }
    result.outcome = result.cuts.empty() ? SilenceOutcome::kNoGap : SilenceOutcome::kCut;
    return result;
}

}  // namespace korvane
