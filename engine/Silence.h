#pragma once

// Finding the gaps between the sounds of a long recording, and where to cut in them.
//
// The sample data is measured in windows of 10 ms; a window is silent when its level stays below
// the threshold on every channel. Levels are measured about each channel's mean over the file, so
// a DC offset is not taken for sound. A gap is a run of silent windows, between sounds, at least
// the shortest silence long; its edges are then moved to the sample frame: the gap runs from one
// past the last frame at or above the threshold before it to the first such frame after it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/LevelSummary.h"
#include "engine/Plan.h"
#include "engine/WavLayout.h"

namespace korvane {

enum class LevelMeasure {
    kPeak,  // the largest distance of a sample from the channel's mean
    kRms,   // the root mean square about the channel's mean
};

struct SilenceOptions {
    double thresholdDb = -48.0;      // dBFS: windows below it on every channel are silent
    double minSilenceSeconds = 1.0;  // the shortest gap
    double cutAt = 0.5;  // where in a gap to cut: 0 where the sound ends, 1 where the next begins
    double minPieceSeconds = 0.0;  // shorter pieces join a neighbour (across its shorter gap)
    // With a padding, each piece is trimmed to its sound plus this much silence on each side (never
    // beyond its own cuts): the pieces then skip the silence between them.
    std::optional<double> trimPaddingSeconds;
    int expectedPieces = 0;  // above 0: cut only at the expectedPieces - 1 longest gaps
    LevelMeasure measure = LevelMeasure::kPeak;
};

struct FrameSpan {
    std::int64_t firstFrame = 0;
    std::int64_t endFrame = 0;  // one past the last frame
};

struct SilenceResult {
    // Why the search found nothing it could place: kNoSamples (no whole frame), kNotMeasurable
    // (not PCM or float that SampleFormatOf reads, or no sample rate), kStopped (the progress
    // callback asked to stop), or kCanNotReadSource (systemError 0: the source ended before its
    // sample data). Empty when the search ran to its end: without sound (AllSilence), or without a
    // gap when cuts is empty.
    Failure failure{ErrorCode::kNoSamples};
    std::int64_t totalFrames = 0;
    // Every gap found, in order (before the expected count and the shortest piece choose among
    // them): [one past the last sound frame, the next sound's first frame).
    std::vector<FrameSpan> gaps;
    // The frames of the first and one past the last sound frame; both 0 without sound.
    FrameSpan sound;
    // The cuts, in order, labelled "1", "2", ...
    std::vector<Mark> cuts;
    // The pieces in order: without trimming they cover [0, totalFrames) exactly, cut to cut; with
    // it they are the trimmed spans. Never an empty piece; empty without sound.
    std::vector<FrameSpan> pieces;

    // The search ran to its end and no window reaches the threshold.
    bool AllSilence() const { return !failure && sound.endFrame <= sound.firstFrame; }
};

// Frames done and the total; returns false to stop. Called from the thread that runs the search,
// after every read (a few hundred KiB).
using SilenceProgress = std::function<bool(std::int64_t framesDone, std::int64_t totalFrames)>;

// Measures the sample data of source (from layout.nHeaderSize to dataEnd) and finds its gaps,
// cuts and pieces, exact to the sample frame. Runs on the calling thread, which measures one part
// of the file while up to three more threads measure the rest of a long one: source's ReadAt
// must allow reads from several threads at once (FileSource and MemorySource do). The progress
// callback is only ever called on the calling thread.
SilenceResult FindSilences(ByteSource& source, const WavLayout& layout, std::int64_t dataEnd,
                           const SilenceOptions& options, const SilenceProgress& progress = {});

// The same search from a level summary, without reading the file: silence is judged per block of
// LevelSummary::kBlockFrames frames, so the gaps' edges fall on block boundaries (inside the true
// gap for the peak level; the RMS is the blocks' spread about their own means). Covers the blocks
// the summary has finished. For a count while the settings change.
SilenceResult EstimateSilences(const LevelSummary& summary, const SilenceOptions& options);

// From the gaps (in order, each with sound on both sides) and the sound's span over totalFrames:
// the cuts and pieces the options ask for (the expected count, the cut position, the shortest
// piece, the trimming), with the outcome kCut or kNoGap. The step both searches end with.
SilenceResult PlanSilenceCuts(std::vector<FrameSpan> gaps, FrameSpan sound,
                              std::int64_t totalFrames, std::uint32_t sampleRate,
                              const SilenceOptions& options);

// The threshold in dBFS as a linear level of full scale.
double ThresholdLevel(double thresholdDb);

}  // namespace korvane
