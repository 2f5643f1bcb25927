#pragma once

// What the benchmarks share: a reporter that answers Yes and keeps the last box, and a source WAV
// of noise.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/Reporter.h"

namespace korvane::bench {

class SilentReporter : public Reporter {
  public:
    bool AskYesNo(std::string_view, std::string_view) override { return true; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    std::string last;

  protected:
    void ShowDialogBox(std::string_view text, std::string_view, const BoxSubject&) override {
        last = text;
    }
    void ShowApplicationBox(std::string_view text, const BoxSubject&) override { last = text; }
};

// A canonical WAV of 16-bit stereo at 44,100 Hz with dataSize bytes of noise (nothing a file
// system could compress or deduplicate). Throws std::runtime_error when it can not be written.
void MakeNoiseWav(const std::filesystem::path& path, std::uint32_t dataSize);

}  // namespace korvane::bench
