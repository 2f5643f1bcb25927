// How close writing a poly file's channels apart comes to copying its bytes: an 8-channel 24-bit
// source (1 GiB by default) written into 8 mono files by the engine, beside a plain copy of the
// same bytes into one new file (1 MiB reads and writes), in one run. Two views: the written bytes
// left in the page cache, and flushed with sync inside the timing. Run it by hand on a quiet
// machine; the goal is a ratio of 1.5 at most.
//
//   korvane-channels-bench [FOLDER] [SIZE_MIB]     (defaults: the temporary folder, 1024)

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
#include "engine/Channels.h"
#include "engine/OpenWav.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr int kRounds = 7;
constexpr std::uint16_t kChannels = 8;
constexpr std::uint16_t kBits = 24;
constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kBlock = kChannels * kBits / 8;

// The baseline: the same bytes, read and written 1 MiB at a time into one new file.
void PlainCopy(const fs::path& source, const fs::path& output) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (in < 0 || out < 0) {
        throw std::runtime_error("the plain copy can not open its files");
    }
    std::vector<char> buffer(kBufferSize);
    for (ssize_t got = 0; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
        if (::write(out, buffer.data(), static_cast<std::size_t>(got)) != got) {
            throw std::runtime_error("the plain copy failed");
        }
    }
    ::close(out);
    ::close(in);
}

void SplitChannels(const fs::path& source, const fs::path& folder) {
    korvane::OpenWavResult opened = korvane::OpenWav(source.string());
    if (opened.failure) {
        throw std::runtime_error("can not open the source");
    }
    korvane::ChannelPlan plan;
    plan.askBeforeReplacing = false;
    for (const korvane::ChannelGroup& group : korvane::EveryChannel(kChannels)) {
        plan.pieces.push_back(
            {group, (folder / ("ch" + std::to_string(group[0] + 1) + ".wav")).string(), {}, {}});
    }
    if (!korvane::ExecuteChannelPlan(opened.wav, plan, {}).Done()) {
        throw std::runtime_error("the channels could not be written");
    }
}

double Timed(const fs::path& folder, bool synced, const std::function<void()>& work) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::sync();
    const auto start = Clock::now();
    work();
    if (synced) {
        ::sync();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
        const std::uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
        const fs::path work = base / "korvane-channels-bench";
        fs::create_directories(work);
        const fs::path source = work / "poly.wav";
        const auto dataSize = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(mib << 20, 0xFFFFFF00U) / kBlock * kBlock);
        korvane::bench::MakeNoiseWav(source, dataSize, {kChannels, kBits, kRate});
        static const char* const kViews[2] = {"page cache", "with sync"};
        for (int synced = 0; synced < 2; ++synced) {
            double copy = 1e9;
            double split = 1e9;
            for (int round = 0; round < kRounds; ++round) {
                copy = std::min(copy, Timed(work / "copy", synced != 0,
                                            [&] { PlainCopy(source, work / "copy" / "c.wav"); }));
                split = std::min(split, Timed(work / "mono", synced != 0,
                                              [&] { SplitChannels(source, work / "mono"); }));
            }
            std::printf(
                "%u MiB, 8 channels of 24 bits into 8 mono files, %s:\n"
                "  plain copy   %7.3f s\n  channels     %7.3f s   channels / copy = %.3f\n",
                dataSize >> 20, kViews[synced], copy, split, split / copy);
        }
        fs::remove_all(work);
        return 0;
    } catch (const std::exception& error) {
        (void)std::fprintf(stderr, "korvane-channels-bench: %s\n", error.what());
        return 1;
    }
}
