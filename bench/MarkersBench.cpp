// Writing 100 markers into a 1 GiB WAV file in place, beside a plain copy of the same file in the
// same run: how long each takes and how many bytes the marker writer reads. A benchmark, not a
// test: run it by hand on a quiet machine.
//
//   korvane-markers-bench [FOLDER]     (default: the temporary folder)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/MarkerWriter.h"
#include "engine/Probe.h"
#include "engine/WavMarkers.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kDataBytes = (std::uint32_t{1} << 30) - 44;
constexpr int kRounds = 7;
constexpr int kMarkers = 100;
constexpr std::size_t kBufferSize = std::size_t{1} << 20;

// The descriptor's file, counting the bytes read through it.
class CountingFile final : public korvane::MarkerFile {
  public:
    explicit CountingFile(int fd) : file_(fd) {}
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
        const std::int64_t got = file_.ReadAt(offset, buffer, size);
        bytesRead += std::max<std::int64_t>(got, 0);
        return got;
    }
    std::int64_t Size() override { return file_.Size(); }
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override {
        return file_.WriteAt(offset, buffer, size);
    }
    bool Sync() override { return file_.Sync(); }
    bool Truncate(std::int64_t size) override { return file_.Truncate(size); }
    std::int64_t bytesRead = 0;

  private:
    korvane::DescriptorMarkerFile file_;
};

std::vector<korvane::WavMarker> HundredMarkers(int round) {
    std::vector<korvane::WavMarker> markers;
    for (int i = 0; i < kMarkers; ++i) {
        const std::int64_t frame = std::int64_t{i} * 2'000'000 + round;
        markers.push_back({frame, i % 2 == 0 ? frame : frame + 44'100,
                           "Marker " + std::to_string(i), i % 10 == 0 ? "a note" : ""});
    }
    return markers;
}

// One write of the markers in place, the file opened, probed and read as the command does.
double WriteInPlace(const fs::path& wav, int round, std::int64_t& bytesRead) {
    const auto start = Clock::now();
    const int fd = ::open(wav.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("can not open the WAV file");
    }
    CountingFile file(fd);
    korvane::WavLayout layout;
    korvane::WavMarkers old;
    const std::int64_t size = file.Size();
    if (korvane::ProbeLayout(file, size, layout).code != korvane::ErrorCode::kNone ||
        !korvane::ReadWavMarkers(file, layout, korvane::SampleDataEnd(layout, size), old)) {
        throw std::runtime_error("can not read the WAV file");
    }
    const korvane::MarkerWritePlan plan =
        korvane::PlanMarkerWrite(layout, old, HundredMarkers(round), size);
    if (!plan.refusal.empty() || !korvane::ApplyMarkerWrites(file, plan)) {
        throw std::runtime_error("can not write the markers");
    }
    ::close(fd);
    bytesRead = file.bytesRead;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The baseline: every byte of the file copied into a new file with 1 MiB reads and writes, and
// flushed as the marker writer flushes.
double PlainCopy(const fs::path& source, const fs::path& output) {
    const auto start = Clock::now();
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (in < 0 || out < 0) {
        throw std::runtime_error("plain copy can not open its files");
    }
    std::vector<char> buffer(kBufferSize);
    for (ssize_t got = 0; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
        if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
            throw std::runtime_error("plain copy failed");
        }
    }
    ::fdatasync(out);
    ::close(out);
    ::close(in);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    fs::remove(output);
    return ms;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const fs::path wav = folder / "korvane-markers-bench.wav";
    try {
        korvane::bench::MakeNoiseWav(wav, kDataBytes);
        std::vector<double> inPlace;
        std::vector<double> copies;
        std::int64_t mostRead = 0;
        for (int round = 0; round < kRounds; ++round) {
            std::int64_t read = 0;
            inPlace.push_back(WriteInPlace(wav, round, read));
            mostRead = std::max(mostRead, read);
            copies.push_back(PlainCopy(wav, folder / "korvane-markers-bench-copy.wav"));
        }
        (void)std::printf(
            "100 markers into a 1 GiB WAV in place: %.2f ms (median of %d), at most %lld "
            "bytes read\n",
            Median(inPlace), kRounds, static_cast<long long>(mostRead));
        (void)std::printf("plain copy of the same file:           %.2f ms (median of %d)\n",
                          Median(copies), kRounds);
    } catch (const std::exception& error) {
        (void)std::fprintf(stderr, "korvane-markers-bench: %s\n", error.what());
        fs::remove(wav);
        return 1;
    }
    fs::remove(wav);
    return 0;
}
