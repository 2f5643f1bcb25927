#pragma once

// A runner for the built korvane-split and for other programs the tests use.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/WavFixtures.h"

namespace korvane::cli::test {

using ::korvane::test::Bytes;
using ::korvane::test::MakeTenSecondWav;
using ::korvane::test::ReadFile;
using ::korvane::test::ReadLe32;
using ::korvane::test::TempFolder;
using ::korvane::test::WriteFile;
using ::korvane::test::WriteLe32;

struct RunResult {
    int exitCode = -1;  // -1 when the program ended by a signal
    int signal = 0;     // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
};

// korvane-split started and running; Finish waits for it.
class RunningSplitter {
  public:
    explicit RunningSplitter(const std::vector<std::string>& args);
    RunningSplitter(const RunningSplitter&) = delete;
    RunningSplitter& operator=(const RunningSplitter&) = delete;
    ~RunningSplitter();

    void Signal(int signal) const;
    RunResult Finish();

  private:
    TempFolder streams_;
    int pid_ = -1;
};

// Runs the built korvane-split with args; stdin is a file holding stdinText (never a terminal).
RunResult RunSplitter(const std::vector<std::string>& args, const std::string& stdinText = "");

// Runs a program found on PATH with args, output discarded; its exit status, or -1.
int RunTool(const std::vector<std::string>& args, std::string* out = nullptr);

bool ToolAvailable(const std::string& name);

}  // namespace korvane::cli::test
