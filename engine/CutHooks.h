#pragma once

// What the caller of a cut gives it to hear from it and to steer it while it runs.

#include <cstdint>
#include <functional>
#include <string>

namespace korvane {

struct PlannedPiece;

// Every hook may be empty: no report, never stop, never replace without asking (an existing file
// is then kept and the cut refused).
struct CutHooks {
    // Piece number (from 1) of count is about to be written.
    std::function<void(const PlannedPiece& piece, int number, int count)> writingPiece;
    // Sample bytes copied so far out of the plan's total.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    // Asked before every piece, after every copy buffer (1 MiB at most) and after every step of
    // sharing disk blocks: true stops the cut there.
    std::function<bool()> stopRequested;
    // For a plan that asks before replacing: a file exists at path (shown as the user gave it);
    // true replaces it. Asked for every such piece before anything is written.
    std::function<bool(const std::string& path)> confirmReplace;
};

}  // namespace korvane
