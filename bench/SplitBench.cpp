// How close the cut commands come to the disk's speed: each command is timed beside a plain copy of
// the same bytes (1 MiB read/write into fresh files) and beside shnsplit cutting the same split,
// and the ratios printed. Two views: with the written bytes left in the page cache, and with them
// flushed to the disk (sync inside the timing). A benchmark, not a test: run it by hand on a quiet
// machine.
//
//   korvane-bench [FOLDER] [SIZE_MIB]     (defaults: the temporary folder, 1024)
//   korvane-bench --album [FOLDER]        an hour of CD audio cut into 20 tracks by a cue sheet

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/CutLists.h"
#include "engine/Executor.h"
#include "engine/OpenWav.h"
#include "engine/PieceNames.h"
#include "engine/PlanBuilders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr int kRounds = 5;
constexpr int kPieces = 10;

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
// source, copied into a new file with 1 MiB reads and writes.
void PlainCopy(const fs::path& source, std::int64_t from, std::int64_t to, const fs::path& output) {
    const int in = ::open(source.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (in < 0 || out < 0) {
        throw std::runtime_error("plain copy can not open its files");
    }
    std::vector<char> buffer(kBufferSize);
    CopyRange(in, 0, 44, out, buffer);
    CopyRange(in, from, to, out, buffer);
    ::close(out);
    ::close(in);
}

void RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (error != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        throw std::runtime_error(args[0] + " failed");
    }
}

bool HaveProgram(const std::string& name) {
    try {
        RunProgram({"sh", "-c", "command -v " + name});
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

struct Side {
    const char* name;
    fs::path folder;
    std::function<void()> work;
    double best[2] = {1e9, 1e9};  // page cache, synced
};

// Runs every side kRounds times in both views, in turn, each into its emptied folder, and keeps
// the best time of each. Flushes before each run so that no side pays for another's write-back.
void Measure(std::vector<Side>& sides) {
    for (int round = 0; round < kRounds; ++round) {
        for (int synced = 0; synced < 2; ++synced) {
            for (Side& side : sides) {
                fs::remove_all(side.folder);
                fs::create_directories(side.folder);
                ::sync();
                const auto start = Clock::now();
                side.work();
                if (synced != 0) {
                    ::sync();
                }
                const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
                side.best[synced] = std::min(side.best[synced], seconds);
            }
        }
    }
}

void Print(const char* title, const std::vector<Side>& sides) {
    static const char* const kViews[2] = {"page cache", "with sync"};
    for (int view = 0; view < 2; ++view) {
        std::printf("%s, %s:\n", title, kViews[view]);
        for (const Side& side : sides) {
            std::printf("  %-12s %7.3f s", side.name, side.best[view]);
            if (&side != &sides.front()) {
                std::printf("   korvane / %s = %.3f", side.name,
                            sides.front().best[view] / side.best[view]);
            }
            std::printf("\n");
        }
    }
}

// One hour of 16-bit stereo at 44,100 Hz (635,040,000 sample bytes) cut into 20 tracks of about
// three minutes by a cue sheet, as an album is: the cue sheet read, the plan named and written
// (each piece with its own title and track number), beside the plain copy of the same bytes and
// shnsplit -f on the same sheet.
// The baseline side: each piece's bytes copied into a new file of the folder copies.
Side PlainCopySide(const fs::path& source, const std::vector<korvane::CutRange>& ranges,
                   const fs::path& copies) {
    return {"plain copy", copies, [source, ranges, copies] {
                for (std::size_t i = 0; i < ranges.size(); ++i) {
                    PlainCopy(source, ranges[i].nStart, ranges[i].nEnd, copies / std::to_string(i));
                }
            }};
}

int RunAlbum(const fs::path& base) {
    constexpr int kTracks = 20;
    constexpr std::uint32_t kHourBytes = 3600U * 176'400U;
    const fs::path work = base / "korvane-bench-album";
    fs::create_directories(work);
    const fs::path source = work / "album.wav";
    std::printf("source: one hour of 16-bit stereo at 44.1 kHz (%u bytes) in %s; best of %d\n",
                kHourBytes, work.c_str(), kRounds);
    korvane::bench::MakeNoiseWav(source, kHourBytes);
    const fs::path sheet = work / "album.cue";
    {
        std::ofstream out(sheet);
        out << "PERFORMER \"Bench\"\nTITLE \"An Hour\"\nFILE \"album.wav\" WAVE\n";
        for (int k = 0; k < kTracks; ++k) {
            // Tracks of three minutes, give or take a few 75ths of a second.
            const int at = k == 0 ? 0 : k * 13'500 + (k * 37) % 75;
            char line[160];
            (void)std::snprintf(line, sizeof line,
                                "  TRACK %02d AUDIO\n    TITLE \"Track %d\"\n"
                                "    INDEX 01 %02d:%02d:%02d\n",
                                k + 1, k + 1, at / 75 / 60, at / 75 % 60, at % 75);
            out << line;
        }
    }

    const fs::path tracks = work / "tracks";
    const auto plan = [&](korvane::OpenedWav& wav) {
        const korvane::CutListContext context{wav.layout.nSampleRate, wav.totalFrames, wav.path,
                                              korvane::PregapMode::kAppend};
        const auto list = korvane::ReadCutListFile(sheet.string(), context);
        if (!list) {
            throw std::runtime_error("the cue sheet was refused: " +
                                     korvane::FailureText(list.Error()));
        }
        korvane::CutPlan cut = korvane::PlanOfPieces(list->pieces, wav.layout, wav.dataEnd);
        if (korvane::NamePieces(cut, "{n:02} {title}",
                                {wav.path, tracks.string(), wav.layout.nSampleRate})) {
            throw std::runtime_error("the pieces could not be named");
        }
        return cut;
    };
    std::vector<korvane::CutRange> ranges;
    {
        korvane::OpenWavResult probe = korvane::OpenWav(source.string());
        if (probe.failure) {
            throw std::runtime_error(korvane::ErrorText(probe.failure.code));
        }
        for (const korvane::PlannedPiece& piece : plan(probe.wav).pieces) {
            ranges.push_back(piece.bytes);
        }
    }
    if (ranges.size() != kTracks) {
        throw std::runtime_error("the cue sheet did not give 20 tracks");
    }

    std::vector<Side> sides;
    sides.push_back({"korvane", tracks, [&] {
                         korvane::OpenWavResult opened = korvane::OpenWav(source.string());
                         if (opened.failure ||
                             !korvane::ExecutePlan(opened.wav, plan(opened.wav), {}).Done()) {
                             throw std::runtime_error("the cut failed");
                         }
                     }});
    sides.push_back(PlainCopySide(source, ranges, work / "copies"));
    const fs::path shn = work / "shnsplit";
    if (HaveProgram("shnsplit")) {
        sides.push_back({"shnsplit", shn, [&] {
                             RunProgram({"shnsplit", "-q", "-O", "always", "-d", shn.string(), "-o",
                                         "wav", "-f", sheet.string(), source.string()});
                         }});
    } else {
        std::printf("shnsplit not found (Debian package shntool): left out\n");
    }
    Measure(sides);
    Print("an hour into 20 tracks by a cue sheet", sides);
    fs::remove_all(work);
    return 0;
}

int Run(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--album") {
        return RunAlbum(argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path());
    }
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const std::uint64_t sizeMiB = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    const fs::path work = base / "korvane-bench";
    fs::create_directories(work);
    const fs::path source = work / "source.wav";
    const auto dataSize = static_cast<std::uint32_t>((sizeMiB << 20) / 4 * 4);
    std::printf("source: %llu MiB of 16-bit stereo in %s; best of %d rounds\n",
                static_cast<unsigned long long>(sizeMiB), work.c_str(), kRounds);
    korvane::bench::MakeNoiseWav(source, dataSize);

    // The split: ten equal parts, each into a new file.
    const fs::path pieces = work / "pieces";
    korvane::OpenWavResult probe = korvane::OpenWav(source.string());
    if (probe.failure) {
        (void)std::fprintf(stderr, "%s\n", korvane::ErrorText(probe.failure.code));
        return 1;
    }
    const korvane::BuiltPlan parts = korvane::BuildPartsPlan(probe.wav, kPieces, pieces.string());
    std::vector<korvane::CutRange> ranges;
    for (const korvane::PlannedPiece& piece : parts.plan.pieces) {
        ranges.push_back(piece.bytes);
    }
    probe.wav.source.reset();

    std::vector<Side> sides;
    sides.push_back({"korvane", pieces, [&] {
                         korvane::OpenWavResult opened = korvane::OpenWav(source.string());
                         const korvane::BuiltPlan built =
                             korvane::BuildPartsPlan(opened.wav, kPieces, pieces.string());
                         if (!korvane::ExecutePlan(opened.wav, built.plan, {}).Done()) {
                             throw std::runtime_error("the cut failed");
                         }
                     }});
    sides.push_back(PlainCopySide(source, ranges, work / "copies"));
    // The same cut points for shnsplit, as byte offsets into the sample data.
    const fs::path points = work / "points.txt";
    const fs::path shn = work / "shnsplit";
    if (HaveProgram("shnsplit")) {
        {
            std::ofstream out(points);
            for (std::size_t i = 1; i < ranges.size(); ++i) {
                out << ranges[i].nStart - 44 << '\n';
            }
        }
        sides.push_back({"shnsplit", shn, [&] {
                             RunProgram({"shnsplit", "-q", "-O", "always", "-d", shn.string(), "-o",
                                         "wav", "-f", points.string(), source.string()});
                         }});
    } else {
        std::printf("shnsplit not found (Debian package shntool): left out\n");
    }
    Measure(sides);
    Print("10 equal parts into new files", sides);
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
