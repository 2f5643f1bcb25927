// What sharing the source's disk blocks saves: a source cut into 10 equal parts with the pieces'
// samples copied and with them shared, each timed (with its files written out to the disk) and
// its disk space taken from the file system's used blocks before and after. A benchmark, not a
// test: run it by hand, in a folder on a file system that shares extents (XFS with reflink, btrfs);
// bench/reflink-bench.sh makes and mounts an XFS image for it.
//
//   korvane-reflink-bench FOLDER [SIZE_MIB]     (default: 1024)

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr std::size_t kBlock = std::size_t{1} << 20;

class SilentReporter : public korvane::Reporter {
  public:
    bool AskYesNo(std::string_view, std::string_view) override { return true; }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    std::string last;

  protected:
    void ShowDialogBox(std::string_view text, std::string_view,
                       const korvane::BoxSubject&) override {
        last = text;
    }
    void ShowApplicationBox(std::string_view text, const korvane::BoxSubject&) override {
        last = text;
    }
};

void PutLe(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// A canonical WAV of 16-bit stereo with dataSize bytes of noise (nothing a file system could
// compress or deduplicate).
void MakeSource(const fs::path& path, std::uint32_t dataSize) {
    std::vector<char> header(44, 0);
    std::copy_n("RIFFxxxxWAVEfmt ", 16, header.begin());
    PutLe(header, 4, dataSize + 36, 4);
    PutLe(header, 16, 16, 4);
    PutLe(header, 20, 1, 2);
    PutLe(header, 22, 2, 2);
    PutLe(header, 24, 44'100, 4);
    PutLe(header, 28, 176'400, 4);
    PutLe(header, 32, 4, 2);
    PutLe(header, 34, 16, 2);
    std::copy_n("data", 4, header.begin() + 36);
    PutLe(header, 40, dataSize, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    std::mt19937 noise(12345);
    std::vector<std::uint32_t> block(kBlock / 4);
    for (std::uint32_t done = 0; written && done < dataSize;) {
        std::generate(block.begin(), block.end(), noise);
        const auto n = std::min<std::uint32_t>(kBlock, dataSize - done);
        written = std::fwrite(block.data(), 1, n, file) == n;
        done += n;
    }
    if (std::fclose(file) != 0 || !written) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::uint64_t UsedBytes(const fs::path& folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) {
        throw std::runtime_error("cannot ask the file system of " + folder.string());
    }
    return (info.f_blocks - info.f_bfree) * info.f_frsize;
}

struct Result {
    double seconds = 1e9;
    std::uint64_t usedBefore = 0;  // the file system's used bytes, as df counts them
    std::uint64_t usedAfter = 0;
    std::int64_t extraBytes = 0;
};

// The best of kRounds runs, each into an emptied folder, with the disk space of the last one.
Result Measure(const fs::path& pieces, const std::function<void()>& cut) {
    Result result;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(pieces);
        fs::create_directories(pieces);
        ::sync();
        result.usedBefore = UsedBytes(pieces);
        const auto start = Clock::now();
        cut();
        ::sync();
        result.seconds =
            std::min(result.seconds, std::chrono::duration<double>(Clock::now() - start).count());
        result.usedAfter = UsedBytes(pieces);
        result.extraBytes = static_cast<std::int64_t>(result.usedAfter) -
                            static_cast<std::int64_t>(result.usedBefore);
    }
    return result;
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        (void)std::fprintf(stderr, "usage: korvane-reflink-bench FOLDER [SIZE_MIB]\n");
        return 2;
    }
    const fs::path work = fs::path(argv[1]) / "korvane-reflink-bench";
    const std::uint64_t sizeMiB = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    fs::create_directories(work);
    const fs::path source = work / "source.wav";
    const auto dataSize = static_cast<std::uint32_t>((sizeMiB << 20) / 4 * 4);
    MakeSource(source, dataSize);
    ::sync();

    SilentReporter reporter;
    korvane::WavLayout layout;
    if (!korvane::ReadWavLayout(source.string(), layout, reporter)) {
        (void)std::fprintf(stderr, "%s\n", reporter.last.c_str());
        return 1;
    }
    const fs::path pieces = work / "pieces";
    const auto split = [&](bool share) {
        return [&, share] {
            korvane::RunEqualPartsSplit({.sourcePath = source.string(),
                                         .layout = layout,
                                         .count = 10,
                                         .outputFolder = [&] { return pieces.string() + "/"; },
                                         .shareExtents = share},
                                        reporter);
            if (reporter.last != "Splitting is done!") {
                throw std::runtime_error("the cut failed: " + reporter.last);
            }
        };
    };
    const Result copied = Measure(pieces, split(false));
    const Result shared = Measure(pieces, split(true));
    const double sourceBytes = 44.0 + dataSize;
    std::printf("source: %llu MiB in %s\n", static_cast<unsigned long long>(sizeMiB), work.c_str());
    for (const auto& [name, result] : {std::pair{"copied", copied}, std::pair{"shared", shared}}) {
        std::printf(
            "10 equal parts, %s: %8.3f s   df used %llu KiB before, %llu KiB after: "
            "%+.1f MiB (%.3f %% of the source)\n",
            name, result.seconds, static_cast<unsigned long long>(result.usedBefore >> 10),
            static_cast<unsigned long long>(result.usedAfter >> 10),
            static_cast<double>(result.extraBytes) / 1048576.0,
            100.0 * static_cast<double>(result.extraBytes) / sourceBytes);
    }
    std::printf("shared / copied time: %.2f %%\n", 100.0 * shared.seconds / copied.seconds);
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
