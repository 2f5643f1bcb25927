// How close the cut commands come to the disk's speed: each command is timed beside a plain copy of
// the same bytes (1 MiB read/write into fresh files), and the ratio printed. A benchmark, not a
// test: run it by hand on a quiet machine.
//
//   korvane-bench [FOLDER] [SIZE_MIB]     (defaults: the temporary folder, 1024)

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/Engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kByteRate = 176'400;  // 16-bit stereo at 44,100 Hz
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr int kRounds = 5;

void CopyRange(int in, std::int64_t from, std::int64_t to, int out, std::vector<char>& buffer) {
    for (std::int64_t at = from; at < to;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(kBufferSize, to - at));
        const ssize_t got = ::pread(in, buffer.data(), want, at);
        if (got <= 0 || ::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
            throw std::runtime_error("plain copy failed");
        }
        at += got;
    }
}

// The baseline: the same bytes a piece holds, the 44-byte header and then [from, to) of the
// source, copied into a fresh file with 1 MiB reads and writes.
void PlainCopy(const fs::path& source, std::int64_t from, std::int64_t to, const fs::path& output) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char> buffer(kBufferSize);
    CopyRange(in, 0, 44, out, buffer);
    CopyRange(in, from, to, out, buffer);
    ::close(out);
    ::close(in);
}

// The time of work including writing its files out to the disk, so that the page cache's
// write-back does not fall to whichever side runs next.
double Seconds(const std::function<void()>& work) {
    ::sync();
    const auto start = Clock::now();
    work();
    ::sync();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ClearFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// Runs both sides kRounds times, alternating, each into its emptied folder, and reports the best
// time of each.
void Compare(const char* name, const fs::path& commandFolder, const std::function<void()>& command,
             const fs::path& baselineFolder, const std::function<void()>& baseline) {
    double best = 1e9;
    double bestBaseline = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        ClearFolder(commandFolder);
        best = std::min(best, Seconds(command));
        ClearFolder(baselineFolder);
        bestBaseline = std::min(bestBaseline, Seconds(baseline));
    }
    std::printf("%-28s korvane %7.3f s   plain copy %7.3f s   ratio %.3f\n", name, best,
                bestBaseline, best / bestBaseline);
}

int Run(int argc, char** argv) {
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const std::uint64_t sizeMiB = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    const fs::path work = base / "korvane-bench";
    fs::create_directories(work);
    const fs::path source = work / "source.wav";
    const auto dataSize = static_cast<std::uint32_t>((sizeMiB << 20) / 4 * 4);
    std::printf("source: %llu MiB of 16-bit stereo in %s\n",
                static_cast<unsigned long long>(sizeMiB), work.c_str());
    korvane::bench::MakeNoiseWav(source, dataSize);

    korvane::bench::SilentReporter reporter;
    korvane::WavLayout layout;
    if (!korvane::ReadWavLayout(source.string(), layout, reporter)) {
        (void)std::fprintf(stderr, "%s\n", reporter.last.c_str());
        return 1;
    }
    layout.nFileSize = 44 + std::int64_t{dataSize};
    const std::int32_t total = *korvane::LengthInWholeSeconds(layout, layout.nFileSize);

    const fs::path pieces = work / "pieces" / "";
    const fs::path copies = work / "copies";
    const std::int64_t sampleBytes = dataSize;
    Compare(
        "10 equal parts", pieces,
        [&] {
            korvane::RunEqualPartsSplit(
                {source.string(), layout, 10, [&] { return pieces.string(); }}, reporter);
        },
        copies,
        [&] {
            for (int i = 0; i < 10; ++i) {
                PlainCopy(source, 44 + sampleBytes * i / 10, 44 + sampleBytes * (i + 1) / 10,
                          copies / std::to_string(i));
            }
        });

    const std::int32_t start = std::min(600, total / 4);
    const std::int32_t end = std::min(start + 1800, total);
    // 30 minutes from minute 10 of the 1 GiB default; what fits of that in a smaller source.
    const std::string rangeName = "one range of " + std::to_string(end - start) + " s";
    Compare(
        rangeName.c_str(), pieces,
        [&] {
            korvane::RunRangeCut(
                {source.string(), layout, total, start, end, (pieces / "clip.wav").string()},
                reporter);
        },
        copies,
        [&] {
            const std::int64_t from = 44 + std::int64_t{start} * kByteRate;
            PlainCopy(source, from, from + std::int64_t{end - start} * kByteRate, copies / "clip");
        });
    if (reporter.last != "Splitting is done!") {
        (void)std::fprintf(stderr, "the cut failed: %s\n", reporter.last.c_str());
        return 1;
    }
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        (void)std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
