// Snapping cut points: each rule looks at the frames around one cut, within the bounds the cuts
// beside it leave, and picks one frame there.

#include "engine/Snap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace korvane {

namespace {

constexpr double kTenMilliseconds = 0.010;

// Frames in seconds of the rate: at least one.
std::int64_t FramesOfSeconds(double seconds, std::uint32_t rate) {
    return std::max<std::int64_t>(std::llround(seconds * static_cast<double>(rate)), 1);
}

// Whether candidate lies nearer to frame than best does; on equal distance the earlier wins.
bool Nearer(std::int64_t candidate, std::int64_t best, std::int64_t frame) {
    const std::int64_t a = std::abs(candidate - frame);
    const std::int64_t b = std::abs(best - frame);
    return a < b || (a == b && candidate < best);
}

// The start of a CD sector nearest to frame in [low, high]; on equal distance the earlier.
std::optional<std::int64_t> NearestSectorStart(std::int64_t frame, std::int64_t low,
                                               std::int64_t high) {
    const std::int64_t below = frame / kCdSectorFrames * kCdSectorFrames;
    const std::int64_t above = below == frame ? frame : below + kCdSectorFrames;
    const bool belowFits = below >= low && below <= high;
    const bool aboveFits = above >= low && above <= high;
    if (belowFits && aboveFits) {
        return Nearer(above, below, frame) ? above : below;
    }
    if (belowFits) {
        return below;
    }
    if (aboveFits) {
        return above;
    }
    return std::nullopt;
}

}  // namespace

Failure CheckSnappable(const WavLayout& layout, const SnapOptions& options) {
    if (!IsOneFrameFormat(layout)) {
        return {ErrorCode::kCutsOnBlocks};
    }
    if (options.rule == SnapRule::kCdSector) {
        return layout.nSampleRate == kCdSampleRate ? Failure{} : Failure{ErrorCode::kNotCdRate};
    }
    SampleFormat format;
    return SampleFormatOf(layout, format) ? Failure{} : Failure{ErrorCode::kNotMeasurable};
}

Snapper::Snapper(ByteSource& source, const WavLayout& layout, std::int64_t dataEnd,
                 std::int64_t totalFrames, const SnapOptions& options)
    : options_(options), sampleRate_(layout.nSampleRate), totalFrames_(totalFrames) {
    SampleFormat format;
    if (options.rule != SnapRule::kCdSector && SampleFormatOf(layout, format)) {
        reader_.emplace(source, layout, format, dataEnd);
        totalFrames_ = std::min(totalFrames_, reader_->TotalFrames());
    }
}

std::optional<std::int64_t> Snapper::Snap(std::int64_t frame, std::int64_t low, std::int64_t high) {
    readFailed_ = false;
    stopped_ = options_.stopRequested && options_.stopRequested();
    if (stopped_) {
        return std::nullopt;
    }
    low = std::max<std::int64_t>(low, 0);
    high = std::min(high, totalFrames_);
    if (low > high) {
        return std::nullopt;
    }
    frame = std::clamp(frame, low, high);
    if (frame == 0 || frame == totalFrames_) {
        return frame;  // the data's ends are no cuts
    }
    switch (options_.rule) {
        case SnapRule::kCdSector:
            return NearestSectorStart(frame, low, high);
        case SnapRule::kZeroCrossing:
            return reader_ ? ZeroCrossing(frame, low, high) : std::nullopt;
        case SnapRule::kQuietest:
            return reader_ ? Quietest(frame, low, high) : std::nullopt;
    }
    return std::nullopt;
}

bool Snapper::ReadSpan(std::int64_t first, std::int64_t count) {
    values_.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(reader_->Channels()));
    const std::int64_t got =
        reader_->Read(first, count, values_.data(), static_cast<std::size_t>(count));
    if (got != count) {
        readFailed_ = true;  // a read error, or a source shorter than when it was opened
        return false;
    }
    return true;
}

std::optional<std::int64_t> Snapper::ZeroCrossing(std::int64_t frame, std::int64_t low,
                                                  std::int64_t high) {
    const std::int64_t reach = FramesOfSeconds(kTenMilliseconds, sampleRate_);
    // Only frames with samples can be judged; the end of the data has none.
    const std::int64_t lo = std::max(low, frame - reach);
    const std::int64_t hi = std::min({high, frame + reach, totalFrames_ - 1});
    if (lo > hi) {
        return frame;
    }
    // One frame more on each side: a sign change next to the span may pick a frame inside it.
    const std::int64_t first = std::max<std::int64_t>(lo - 1, 0);
    const std::int64_t count = std::min(hi + 2, totalFrames_) - first;
    if (!ReadSpan(first, count)) {
        return std::nullopt;
    }
    std::vector<double> sums(static_cast<std::size_t>(count), 0.0);
    for (int c = 0; c < reader_->Channels(); ++c) {
        const float* values = values_.data() + static_cast<std::size_t>(c * count);
        for (std::size_t i = 0; i < sums.size(); ++i) {
            sums[i] += static_cast<double>(values[i]);
        }
    }
    const auto sumAt = [&](std::int64_t n) { return sums[static_cast<std::size_t>(n - first)]; };
    std::optional<std::int64_t> crossing;
    const auto consider = [&](std::int64_t candidate) {
        if (candidate >= lo && candidate <= hi &&
            (!crossing || Nearer(candidate, *crossing, frame))) {
            crossing = candidate;
        }
    };
    std::int64_t quietest = lo;
    for (std::int64_t n = lo; n <= hi; ++n) {
        const double s = std::abs(sumAt(n));
        const double q = std::abs(sumAt(quietest));
        if (s < q || (s == q && Nearer(n, quietest, frame))) {
            quietest = n;
        }
        if (s == 0.0) {
            consider(n);  // a sum of exactly zero is a crossing of its own
        }
    }
    // A sign change between two frames picks the one of them nearer to zero, or the other one
    // where the bounds leave only that.
    for (std::int64_t n = first + 1; n < first + count; ++n) {
        const double before = sumAt(n - 1);
        const double at = sumAt(n);
        if ((before < 0.0 && at > 0.0) || (before > 0.0 && at < 0.0)) {
            const bool beforeNearer = std::abs(before) < std::abs(at);
            const std::int64_t nearer = beforeNearer ? n - 1 : n;
            consider(nearer >= lo && nearer <= hi ? nearer : beforeNearer ? n : n - 1);
        }
    }
    return crossing ? *crossing : quietest;
}

std::optional<std::int64_t> Snapper::Quietest(std::int64_t frame, std::int64_t low,
                                              std::int64_t high) {
    const std::int64_t width = FramesOfSeconds(kTenMilliseconds, sampleRate_);
    const std::int64_t reach = FramesOfSeconds(options_.windowSeconds, sampleRate_);
    const std::int64_t half = width / 2;
    // A stretch [m - half, m - half + width) lies inside the data; its middle m inside the bounds.
    const std::int64_t middleLo = std::max({low, frame - reach, half});
    const std::int64_t middleHi = std::min({high, frame + reach, totalFrames_ - width + half});
    if (middleLo > middleHi) {
        return frame;
    }
    // Energies as whole numbers, so that equal stretches (digital silence) compare equal however
    // the running sum got there: a frame's energy is at most 2^40.
    const double unit = std::ldexp(1.0, 40) / reader_->Channels();
    const auto ringSize = static_cast<std::size_t>(width);
    std::vector<std::int64_t> ring(ringSize, 0);
    std::int64_t running = 0;
    std::int64_t best = frame;
    std::int64_t bestEnergy = std::numeric_limits<std::int64_t>::max();
    const std::int64_t first = middleLo - half;
    const std::int64_t end = middleHi - half + width;
    const std::int64_t step = FramesPerRead(reader_->Format(), 1);
    for (std::int64_t at = first; at < end; at += step) {
        const std::int64_t count = std::min(step, end - at);
        if (!ReadSpan(at, count)) {
            return std::nullopt;
        }
        if (options_.stopRequested && options_.stopRequested()) {
            stopped_ = true;
            return std::nullopt;
        }
        for (std::int64_t i = 0; i < count; ++i) {
            double squares = 0;
            for (int c = 0; c < reader_->Channels(); ++c) {
                const double v = values_[static_cast<std::size_t>(c * count + i)];
                squares += v * v;
            }
            const std::int64_t n = at + i;
            const auto slot = static_cast<std::size_t>((n - first) % width);
            running += std::llround(squares * unit) - ring[slot];
            ring[slot] = std::llround(squares * unit);
            if (n - first + 1 < width) {
                continue;
            }
            const std::int64_t middle = n - width + 1 + half;
            if (running < bestEnergy || (running == bestEnergy && Nearer(middle, best, frame))) {
                bestEnergy = running;
                best = middle;
            }
        }
    }
    return best;
}

Failure SnapFrames(const OpenedWav& wav, const SnapOptions& options,
                   std::vector<std::int64_t>& frames) {
    if (Failure refusal = CheckSnappable(wav.layout, options)) {
        refusal.path = wav.path;
        return refusal;
    }
    const std::int64_t total = wav.totalFrames;
    std::vector<std::int64_t> cuts;
    for (const std::int64_t frame : frames) {
        if (frame > 0 && frame < total) {
            cuts.push_back(frame);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.empty()) {
        return {};
    }
    if (!wav.source) {
        return {ErrorCode::kCanNotReadSource, wav.path};
    }
    Snapper snapper(*wav.source, wav.layout, wav.dataEnd, total, options);
    std::vector<std::int64_t> moved(cuts.size());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        // Between the cut before (where it went) and the cut after (where it is): the order
        // stays and every piece keeps a frame.
        const std::int64_t low = i == 0 ? 1 : moved[i - 1] + 1;
        const std::int64_t high = i + 1 < cuts.size() ? cuts[i + 1] - 1 : total - 1;
        const std::optional<std::int64_t> to = snapper.Snap(cuts[i], low, high);
        if (!to) {
            if (snapper.Stopped()) {
                return {ErrorCode::kStopped, wav.path};
            }
            if (snapper.ReadFailed()) {
                return {ErrorCode::kCanNotReadSource, wav.path, snapper.SystemError()};
            }
            return {ErrorCode::kCutsShareSector, wav.path};
        }
        moved[i] = *to;
    }
    for (std::int64_t& frame : frames) {
        const auto found = std::lower_bound(cuts.begin(), cuts.end(), frame);
        if (found != cuts.end() && *found == frame) {
            frame = moved[static_cast<std::size_t>(found - cuts.begin())];
        }
    }
    return {};
}

SnapResult SnapPlan(const OpenedWav& wav, const SnapOptions& options, CutPlan& plan) {
    std::vector<std::int64_t> frames;
    frames.reserve(plan.pieces.size() * 2);
    for (const PlannedPiece& piece : plan.pieces) {
        frames.push_back(piece.firstFrame);
        frames.push_back(piece.endFrame);
    }
    SnapResult result;
    result.failure = SnapFrames(wav, options, frames);
    if (result.failure) {
        return result;
    }
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        PlannedPiece& piece = plan.pieces[i];
        const std::int64_t first = frames[2 * i];
        const std::int64_t end = frames[2 * i + 1];
        result.shifts.push_back({first - piece.firstFrame, end - piece.endFrame});
        const PlannedPiece placed = PieceOfFrames(wav.layout, wav.dataEnd, first, end);
        piece.firstFrame = placed.firstFrame;
        piece.endFrame = placed.endFrame;
        piece.bytes = placed.bytes;
    }
    return result;
}

}  // namespace korvane
