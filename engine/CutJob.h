#pragma once

// One cut from a request to its pieces: the source opened once, the plan built and named, every
// output checked before anything is written, the pieces written, one observer told how it goes
// and one outcome returned. korvane-split and the window are front ends over it: they turn a
// request into words and boxes.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Executor.h"
#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"
#include "engine/PlanBuilders.h"

namespace korvane {

// Builds the plan from the opened source, or says why not.
using PlanBuilder = std::function<BuiltPlan(const OpenedWav& wav)>;

// Pieces named by a template into a folder.
struct PieceNaming {
    std::string nameTemplate;
    std::string folder;  // as the user gave it; empty: the current folder
};

struct CutRequest {
    std::string sourcePath;                   // opened by the job when source is null
    std::shared_ptr<const OpenedWav> source;  // a source the caller holds open already
    PlanBuilder buildPlan;
    std::optional<PieceNaming> naming;  // without it, the builder's own paths
    // The naming's folder (without naming, the folder of each piece) is made first, as mkdir -p
    // makes it.
    bool makeFolder = false;
    bool dryRun = false;  // built, named and checked; nothing is written
    ExecuteOptions options;
};

// Makes folder (and the folders above it) where it is missing, as mkdir -p makes it.
Failure MakeFolder(const std::string& folder);

// Whoever runs a cut hears of it here; every call comes from the thread that runs the job.
class CutObserver {
  public:
    virtual ~CutObserver() = default;
    // Piece number (from 1) of count is about to be written.
    virtual void WritingPiece(const PlannedPiece& piece, int number, int count) {
        (void)piece;
        (void)number;
        (void)count;
    }
    // Sample bytes copied so far out of the plan's total.
    virtual void Progress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Asked before every piece and after every copy buffer: true stops the cut there.
    virtual bool StopRequested() { return false; }
    // For a plan that asks before replacing: a file exists at path (as the user gave it); true
    // replaces it. Asked for every such piece before anything is written; No refuses the cut.
    virtual bool ConfirmReplace(const std::string& path) {
        (void)path;
        return false;
    }
};

struct CutOutcome {
    CutEnding ending = CutEnding::kFailed;
    Failure failure;  // kFailed only
    CutPlan plan;     // as built and named
    std::uint32_t sampleRate = 0;
    int piecesWritten = 0;
    int pieceCount = 0;
};

class CutJob {
  public:
    explicit CutJob(CutRequest request);
    CutJob(const CutJob&) = delete;
    CutJob& operator=(const CutJob&) = delete;

    // Runs the whole cut on the calling thread.
    CutOutcome Run(CutObserver& observer);
    // From any thread: the cut stops at its next check, as a stop of the observer's.
    void RequestStop() { stop_.store(true, std::memory_order_relaxed); }

  private:
    // A dry run's checks: every one the cut makes, the question aside; nothing is written.
    CutOutcome CheckWithoutWriting(const OpenedWav& wav, CutOutcome outcome) const;
    CutOutcome Write(const OpenedWav& wav, CutOutcome outcome, CutObserver& observer);

    CutRequest request_;
    std::atomic<bool> stop_{false};
};

}  // namespace korvane
