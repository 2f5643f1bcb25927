#pragma once

// Moving cut points to better frames nearby: a zero crossing of the channels' sum (no click at
// the cut), the start of a CD sector (pieces that burn as tracks without padding inside the
// disc), or the middle of the quietest 10 ms near the cut. Samples are read from the source
// itself; nothing is decoded, so a block format (ADPCM, GSM), whose cuts must stay on its
// blocks, is never snapped.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"
#include "engine/SampleReader.h"

namespace korvane {

enum class SnapRule {
    kZeroCrossing,  // the nearest frame within 10 ms where the sum of the channels changes sign
    kCdSector,      // the nearest start of a 588-frame sector of a 44.1 kHz file
    kQuietest,      // the middle of the quietest 10 ms within the window around the cut
};

struct SnapOptions {
    SnapRule rule = SnapRule::kZeroCrossing;
    double windowSeconds = 2.0;  // kQuietest: how far on each side of the cut to look
    // Asked before every cut and after every read: true stops the snapping (kStopped).
    std::function<bool()> stopRequested = {};
};

inline constexpr std::int64_t kCdSectorFrames = 588;
inline constexpr std::uint32_t kCdSampleRate = 44100;

// Whether the rule can snap the cuts of source at all: empty, or kCutsOnBlocks, kNotMeasurable
// (zero, quietest: samples that are not PCM or float) or kNotCdRate (cd), without a path.
Failure CheckSnappable(const WavLayout& layout, const SnapOptions& options);

// Snaps single frames of one source; the source must pass CheckSnappable. One snapper belongs to
// one thread at a time.
class Snapper {
  public:
    // The sample data of source lies before dataEnd; frames in [0, totalFrames].
    Snapper(ByteSource& source, const WavLayout& layout, std::int64_t dataEnd,
            std::int64_t totalFrames, const SnapOptions& options);

    // Where frame goes by the rule, a frame in [low, high] (low <= frame <= high); the data's
    // start and end stay. Empty when the rule finds no frame there (no sector start) or the
    // source could not be read (ReadFailed()) or the stop was asked for (Stopped()).
    std::optional<std::int64_t> Snap(std::int64_t frame, std::int64_t low, std::int64_t high);
    bool ReadFailed() const { return readFailed_; }
    bool Stopped() const { return stopped_; }
    int SystemError() const { return reader_ ? reader_->SystemError() : 0; }

  private:
    std::optional<std::int64_t> ZeroCrossing(std::int64_t frame, std::int64_t low,
                                             std::int64_t high);
    std::optional<std::int64_t> Quietest(std::int64_t frame, std::int64_t low, std::int64_t high);
    // Frames [first, first + count) into values_ (channel c at c x count); false on a read error.
    bool ReadSpan(std::int64_t first, std::int64_t count);

    SnapOptions options_;
    std::uint32_t sampleRate_;
    std::int64_t totalFrames_;
    std::optional<SampleReader> reader_;  // zero, quietest
    std::vector<float> values_;
    bool readFailed_ = false;
    bool stopped_ = false;
};

// How far the first and the end frame of one piece moved, in frames (negative: earlier).
struct SnapShift {
    std::int64_t first = 0;
    std::int64_t end = 0;
    bool operator==(const SnapShift&) const = default;
};

struct SnapResult {
    Failure failure;                // why nothing moved; empty when the cuts moved
    std::vector<SnapShift> shifts;  // one per piece, when nothing was refused
};

// Moves every frame of frames that lies inside the data (the data's start and end stay) by the
// rule. Each distinct frame moves on its own, but never onto or past the frames beside it, so the
// frames keep their order and no two distinct ones meet: a piece between two cuts keeps at least
// one frame. frames changes only when nothing was refused: else CheckSnappable's codes,
// kCutsShareSector, kCanNotReadSource (with the system's error) or kStopped (nothing moved).
Failure SnapFrames(const OpenedWav& wav, const SnapOptions& options,
                   std::vector<std::int64_t>& frames);

// Every cut of plan moved by the rule (SnapFrames over the pieces' first and end frames), the
// pieces' bytes following their frames; the plan changes only when nothing was refused.
SnapResult SnapPlan(const OpenedWav& wav, const SnapOptions& options, CutPlan& plan);

}  // namespace korvane
