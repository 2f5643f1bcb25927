#pragma once

// What the engine's tests hear from a cut: hooks that stop after a number of checks and call back
// on progress, and a record of the boxes a failed open would show.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/CutHooks.h"
#include "engine/OpenWav.h"

namespace korvane::test {

class RecordingReporter {
  public:
    // One line per failure shown: "dialog|caption|text".
    std::vector<std::string> calls;
    // The stop hook answers true from its (stopAfterChecks + 1)-th call on; -1: never.
    int stopAfterChecks = -1;
    int checks = 0;
    // Called with the bytes copied so far at every progress report (to change the source, say).
    std::function<void(std::int64_t)> onProgress;

    // Hooks that report here; valid while this lives.
    CutHooks Hooks() {
        CutHooks hooks;
        hooks.progress = [this](std::int64_t done, std::int64_t /*total*/) {
            if (onProgress) {
                onProgress(done);
            }
        };
        hooks.stopRequested = [this] {
            return stopAfterChecks >= 0 && checks++ >= stopAfterChecks;
        };
        return hooks;
    }
};

// The layout of the WAV file at path as OpenWav gives it (nFileSize set); on failure the layout is
// kept and the failure's text recorded as a dialog box captioned "Error".
inline bool ReadWavLayout(const std::string& path, WavLayout& layout, RecordingReporter& reporter) {
    const OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        reporter.calls.push_back("dialog|Error|" + FailureText(opened.failure));
        return false;
    }
    layout = opened.wav.layout;
    return true;
}

}  // namespace korvane::test
