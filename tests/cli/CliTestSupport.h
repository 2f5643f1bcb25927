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
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built korvane-split with args; stdin is a file holding stdinText (never a terminal).
RunResult RunSplitter(const std::vector<std::string>& args, const std::string& stdinText = "");

// Runs a program found on PATH with args, output discarded; its exit status, or -1.
int RunTool(const std::vector<std::string>& args, std::string* out = nullptr);

bool ToolAvailable(const std::string& name);

}  // namespace korvane::cli::test
