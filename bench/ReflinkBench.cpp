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

#include "bench/BenchSupport.h"
#include "engine/Executor.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;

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
    korvane::bench::MakeNoiseWav(source, dataSize);
    ::sync();

    korvane::OpenWavResult opened = korvane::OpenWav(source.string());
    if (opened.failure) {
        (void)std::fprintf(stderr, "%s\n", korvane::ErrorText(opened.failure.code));
        return 1;
    }
    korvane::OpenedWav& wav = opened.wav;
    const fs::path pieces = work / "pieces";
    const auto split = [&](bool share) {
        return [&, share] {
            const korvane::BuiltPlan built = korvane::BuildPartsPlan(wav, 10, pieces.string());
            const korvane::CutResult result =
                built.failure ? korvane::CutResult{.failure = built.failure}
                              : korvane::ExecutePlan(wav, built.plan, {}, {.shareExtents = share});
            if (!result.Done()) {
                throw std::runtime_error(std::string("the cut failed: ") +
                                         korvane::ErrorText(result.failure.code));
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
