#pragma once

// Fixtures for the korvane-split tests: WAV files made in code, a temporary folder, and a runner
// for the built program.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korvane::cli::test {

using Bytes = std::vector<std::uint8_t>;

struct WavFormat {
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
};

// A canonical 44-byte-header WAV of the given number of frames, with sample bytes that never repeat
// within a short stretch, so that a piece taken from the wrong offset shows.
Bytes MakeWav(const WavFormat& format, std::uint32_t frames);

// Ten seconds of 16-bit stereo at 44100 Hz: 1,764,044 bytes.
Bytes MakeTenSecondWav();

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes ReadFile(const std::filesystem::path& path);

std::uint32_t ReadLe32(const Bytes& bytes, std::size_t offset);
void WriteLe32(Bytes& bytes, std::size_t offset, std::uint32_t value);

// Where a file's "data" chunk lies, found by walking its chunk list; empty offsets when not found.
struct DataChunk {
    std::size_t sizeFieldOffset = 0;
    std::size_t dataOffset = 0;
    std::uint32_t sizeField = 0;
    bool found = false;
};
DataChunk FindDataChunk(const Bytes& wav);

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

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
