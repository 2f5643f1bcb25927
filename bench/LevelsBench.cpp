// How fast the level summary and the silence search read a long recording: one hour of 44.1 kHz
// 16-bit stereo (songs of noise and tones with gaps of silence between them), read from the page
// cache. Timed beside ffmpeg's silencedetect on the same file and settings. Then the same hour
// in IMA ADPCM (made with sox): the whole summary from the decoded sound, beside ffmpeg decoding
// the file to nothing. A benchmark, not a test: run it by hand on a quiet machine.
//
//   korvane-levels-bench [FOLDER] [MINUTES]     (defaults: the temporary folder, 60)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/LevelSummary.h"
#include "engine/Plan.h"
#include "engine/Probe.h"
#include "engine/Silence.h"
#include "engine/WavLayout.h"
#include "platform/gst/GstAudioDecoder.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): posix_spawnp's environment

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kRate = 44'100;
// Rounds for the engine's timings; the fastest is kept, since other work on the machine can only
// add time.
constexpr int kRounds = 3;

// Stores the low width bytes of value at offset at, lowest byte first as WAV needs: 176,400
// (0x2B110) in 4 bytes becomes 10 B1 02 00. The caller makes sure that at + width stays inside
// bytes.
void PutLe(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// Songs of 150-250 s (noise in bursts over a tone, like music) separated by 2 s of a -70 dBFS
// noise floor. Returns the number of gaps written.
int MakeRecording(const fs::path& path, std::int64_t frames) {
    std::vector<char> header(44, 0);
    std::copy_n("RIFFxxxxWAVEfmt ", 16, header.begin());
    // Two channels of 2 bytes make 4 bytes per frame, so an hour of 158,760,000 frames is
    // 635,040,000 bytes. The 32-bit size field has room for 405 whole minutes.
    const auto dataSize = static_cast<std::uint32_t>(frames * 4);
    PutLe(header, 4, dataSize + 36, 4);
    PutLe(header, 16, 16, 4);
    PutLe(header, 20, 1, 2);
    PutLe(header, 22, 2, 2);
    PutLe(header, 24, kRate, 4);
    PutLe(header, 28, kRate * 4, 4);
    PutLe(header, 32, 4, 2);
    PutLe(header, 34, 16, 2);
    std::copy_n("data", 4, header.begin() + 36);
    PutLe(header, 40, dataSize, 4);
    std::ofstream out(path, std::ios::binary);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    // Fixed start of the xorshift generator below, so the same length gives the same recording. It
    // must not be 0: shifts and exclusive-ors of 0 stay 0, and the noise would be silence.
    std::uint32_t noise = 2463534242U;
    auto next = [&] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        // Read as a signed number and divided by 2^31, the 32 random bits become a value from -1
        // to 1.
        return static_cast<float>(static_cast<std::int32_t>(noise)) / 2147483648.0F;
    };
    int gaps = 0;
    // The first song ends at 200 s (frame 8,820,000). With gapEnd at 0, no frame counts as gap
    // before that.
    std::int64_t songEnd = 200 * std::int64_t{kRate};
    std::int64_t gapEnd = 0;
    std::vector<std::int16_t> block;
    constexpr std::int64_t kBlock = 1 << 16;
    for (std::int64_t f = 0; f < frames; f += kBlock) {
        const std::int64_t n = std::min(kBlock, frames - f);
        block.resize(static_cast<std::size_t>(n) * 2);
        for (std::int64_t i = 0; i < n; ++i) {
            const std::int64_t frame = f + i;
            // At a song's end both limits move on together. The first gap runs from 200 s to 202
            // s; the next song takes 150 + 0 = 150 s and ends at 352 s, and the one after the
            // second gap takes 150 + 37 = 187 s. gaps is raised last because the length uses its
            // old value.
            if (frame == songEnd) {
                gapEnd = songEnd + 2 * std::int64_t{kRate};
                songEnd = gapEnd + (150 + (gaps * 37) % 100) * std::int64_t{kRate};
                ++gaps;
            }
            float v = 0;
            // songEnd lies beyond gapEnd, so this holds just for the 2 s after a song. 0.0003 of
            // full scale is about -70 dBFS, or samples between -10 and 10.
            if (frame < gapEnd) {
                v = next() * 0.0003F;
            } else {
                // Kept in double: an hour in, neighbouring float values are about 0.24 ms apart, a
                // tenth of the tone's 2.3 ms period, and the sine would come out distorted.
                const double t = static_cast<double>(frame) / kRate;
                // Swings between 0 and 1 about once a second, which makes the noise come in
                // bursts. Tone and noise together peak at 0.3 + 0.4 = 0.7, below the clamp.
                const float burst = static_cast<float>(0.5 + 0.5 * std::sin(t * 7.0));
                v = 0.3F * static_cast<float>(std::sin(t * 2764.6)) + 0.4F * burst * next();
            }
            // Both channels get the same sample; next() is called once per frame, not once per
            // channel.
            for (int c = 0; c < 2; ++c) {
                block[static_cast<std::size_t>(i * 2 + c)] =
                    static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0F, 1.0F) * 32767.0F));
            }
        }
        // The samples go out as they lie in memory, which matches the WAV byte order on a
        // little-endian machine.
        out.write(reinterpret_cast<const char*>(block.data()),  // NOLINT: bytes of the samples
                  static_cast<std::streamsize>(block.size() * 2));
    }
    // For example, a recording of 201 s starts its gap at 200 s, but gapEnd is 202 s, so the count
    // returns to 0.
    if (gapEnd >= frames) {
        --gaps;  // the last gap ran to the end: no sound follows it
    }
    // A failed write leaves the stream in its failed state, and later writes do nothing, so one
    // check after the loop covers the header and the blocks written before it.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return gaps;
}

// Reads the whole file once so that every run reads from the page cache.
void Warm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(std::size_t{1} << 20);
    // The read that meets the end of the file comes back short and ends the loop; its bytes have
    // been read from the file by then, so the tail is warmed too.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

// User and system time of this process (or of its ended children) so far, in seconds: less
// swayed than the wall clock when other work shares the machine.
double CpuSeconds(int who) {
    rusage usage{};
    // RUSAGE_SELF adds up all threads of the process, so work done on background threads counts.
    // RUSAGE_CHILDREN takes in a child once it has been waited for, which is why RunFfmpeg must
    // call waitpid before the caller reads the time again. Both totals keep growing, so callers
    // subtract an earlier reading.
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs ffmpeg on source with filter (none: a plain decode) and its output in log; the seconds it
// took.
double RunFfmpeg(const fs::path& source, const fs::path& log, const std::string& filter) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Truncated at each run, so the log holds the last run alone and counting its lines does not
    // add up the gaps of several runs.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args{"ffmpeg", "-hide_banner", "-nostats", "-i", source.string()};
    if (!filter.empty()) {
        // Options placed after the input and before the output apply to the output, so the filter
        // has to go in here, ahead of "-f null -".
        args.insert(args.end(), {"-af", filter});
    }
    args.insert(args.end(), {"-f", "null", "-"});
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        // These pointers reach into the strings of args, which must not change or go away until
        // the spawn is done. The null pointer added after the loop marks the end of the list.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error instead of setting errno. Without a child there is nothing to
    // wait for, and -1 tells the caller that there is no time to report.
    if (error != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Since(start);
    // A run that ended by a signal or with a nonzero status gives -1 as well, so that an early
    // failure does not pass for a fast run.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// Counts the lines that contain text; a line with two matches counts once, and a log that cannot
// be opened gives 0.
int CountLines(const fs::path& log, const std::string& text) {
    std::ifstream in(log);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The recording in IMA ADPCM: the whole summary from the sound GStreamer decodes from its blocks
// (as the window makes it), beside ffmpeg decoding the same file to nothing.
void BenchAdpcm(const fs::path& recording, const fs::path& work) {
    const fs::path path = work / "recording-ima.wav";
    const std::string command =
        "sox -q '" + recording.string() + "' -e ima-adpcm '" + path.string() + "'";
    // Without a converted file this part is skipped with a message rather than an exception, so
    // the results printed before it stand and Run still cleans up.
    if (std::system(command.c_str()) != 0) {
        std::printf("IMA ADPCM: not made (is sox installed?)\n");
        return;
    }
    Warm(path);
    korvane::Failure failure;
    std::shared_ptr<korvane::ByteSource> source = korvane::FileSource::Open(path, failure);
    korvane::WavLayout layout;
    // The source is tested first: the probe on the right of the || dereferences it.
    if (!source ||
        korvane::ProbeLayout(*source, source->Size(), layout).code != korvane::ErrorCode::kNone) {
        throw std::runtime_error("cannot probe " + path.string());
    }
    const std::int64_t dataEnd = korvane::SampleDataEnd(layout, source->Size());
    const std::int64_t frames = korvane::TotalFrames(layout, dataEnd);
    // Hands the decoder what the probe found: where the blocks start and end in the file, how they
    // are laid out and how many frames they hold in all.
    korvane::RawPcmSource blocks;
    blocks.dataStart = static_cast<std::uint64_t>(layout.nHeaderSize);
    blocks.dataEnd = static_cast<std::uint64_t>(dataEnd);
    blocks.formatTag = layout.nFormatTag;
    blocks.channels = layout.nChannels;
    blocks.sampleRate = layout.nSampleRate;
    blocks.bitsPerSample = layout.nBitsPerSample;
    blocks.blockAlign = static_cast<std::uint16_t>(layout.nBlockAlign);
    blocks.framesPerBlock = layout.nSamplesPerBlock;
    blocks.frames = static_cast<std::uint64_t>(frames);
    std::printf("IMA ADPCM: %.0f MB, %d-byte blocks of %d frames\n",
                static_cast<double>(fs::file_size(path)) / 1e6, layout.nBlockAlign,
                layout.nSamplesPerBlock);

    korvane::GstAudioDecoders decoders;
    double bestWhole = 1e9;
    double wholeCpu = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        // The clocks start before the decoder is opened, so its set-up is part of the time, as
        // ffmpeg's start is part of its own.
        const double cpu = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        std::shared_ptr<korvane::AudioDecoding> decoding = decoders.Open(
            {korvane::MediaSource{path.string(), blocks}, layout.nChannels, layout.nSampleRate});
        if (!decoding) {
            throw std::runtime_error("cannot decode " + path.string());
        }
        korvane::LevelSummary::DecodedSound sound;
        sound.channels = layout.nChannels;
        sound.sampleRate = layout.nSampleRate;
        sound.totalFrames = frames;
        // The captured shared pointer keeps the decoder alive for as long as the function exists,
        // beyond this round's local variable if need be.
        sound.pull = [decoding](std::int16_t* out, std::int64_t maxFrames) {
            return decoding->Read(out, maxFrames);
        };
        auto summary = korvane::LevelSummary::StartDecoded(std::move(sound));
        summary->Wait();
        // Checked after the wait because a summary that stopped early would otherwise be recorded
        // as a very good time.
        if (!summary->Done()) {
            throw std::runtime_error("the decoded summary did not end whole");
        }
        bestWhole = std::min(bestWhole, Since(start));
        wholeCpu = std::min(wholeCpu, CpuSeconds(RUSAGE_SELF) - cpu);
    }
    std::printf("summary from the decoded sound: whole %.3f s (%.3f s of processor time)\n",
                bestWhole, wholeCpu);

    const fs::path log = work / "ffmpeg-decode.log";
    double bestFfmpeg = 1e9;
    double ffmpegCpu = 1e9;
    for (int round = 0; round < 2; ++round) {
        // The children's total already holds the time of the sox run above; the difference leaves
        // it out.
        const double cpu = CpuSeconds(RUSAGE_CHILDREN);
        // RunFfmpeg reports failure as -1, which is below any real time and so stays the minimum:
        // one failed run of the two marks the whole result as not run.
        bestFfmpeg = std::min(bestFfmpeg, RunFfmpeg(path, log, ""));
        ffmpegCpu = std::min(ffmpegCpu, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    if (bestFfmpeg < 0) {
        std::printf("ffmpeg: not run (is it installed?)\n");
    } else {
        std::printf("ffmpeg decoding to nothing: %.3f s (%.3f s of processor time)\n", bestFfmpeg,
                    ffmpegCpu);
    }
}

int Run(int argc, char** argv) {
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const long minutes = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 60;
    const fs::path work = base / "korvane-levels-bench";
    fs::create_directories(work);
    const fs::path path = work / "recording.wav";
    const std::int64_t frames = minutes * 60 * std::int64_t{kRate};
    const int gapsWritten = MakeRecording(path, frames);
    Warm(path);
    std::printf("source: %ld minutes of 16-bit stereo at 44.1 kHz, %.0f MB, %d gaps of 2 s\n",
                minutes, static_cast<double>(fs::file_size(path)) / 1e6, gapsWritten);

    korvane::Failure failure;
    std::shared_ptr<korvane::ByteSource> source = korvane::FileSource::Open(path, failure);
    if (!source) {
        throw std::runtime_error("cannot open " + path.string());
    }
    korvane::WavLayout layout;
    if (korvane::ProbeLayout(*source, source->Size(), layout).code != korvane::ErrorCode::kNone) {
        throw std::runtime_error("cannot probe " + path.string());
    }
    // The probe, the summaries and the silence searches share this layout and data end, so they
    // cover the same sound.
    const std::int64_t dataEnd = korvane::SampleDataEnd(layout, source->Size());

    double bestTenth = 1e9;
    double bestWhole = 1e9;
    std::size_t bytes = 0;
    double query = 0;
    double zoomQuery = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        auto summary = korvane::LevelSummary::Start(source, layout, dataEnd);
        // Polls while the summary is being built, so the time for the first tenth can be late by
        // about one sleep. Under 10 frames the limit is 0 and the loop ends at once.
        while (summary->FramesDone() < summary->TotalFrames() / 10) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        bestTenth = std::min(bestTenth, Since(start));
        summary->Wait();
        bestWhole = std::min(bestWhole, Since(start));
        bytes = summary->Bytes();
        korvane::ColumnLevels columns;
        constexpr int kQueries = 100;
        // One query is too short to time well, so 100 are timed together and averaged. Unlike the
        // best times, query and zoomQuery are overwritten each round, and the last round's values
        // are printed.
        auto queryStart = Clock::now();
        for (int i = 0; i < kQueries; ++i) {
            summary->Columns(0, summary->TotalFrames(), 1920, columns);
        }
        query = Since(queryStart) / kQueries;
        // The worst zoom for the coarse levels: just under 16 entries per column.
        const std::int64_t span = 1920 * korvane::LevelSummary::kBlockFrames * 255;
        queryStart = Clock::now();
        for (int i = 0; i < kQueries; ++i) {
            summary->Columns(frames / 3, frames / 3 + span, 1920, columns);
        }
        zoomQuery = Since(queryStart) / kQueries;
    }
    // The size is scaled to an hour: 1.5 MB for 30 minutes prints as 3.00 MB per hour.
    std::printf("summary: first tenth %.3f s, whole %.3f s, %.2f MB (%.2f MB per hour)\n",
                bestTenth, bestWhole, static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / 1e6 * 60.0 / static_cast<double>(minutes));
    // The zoom is printed as 255 * 256 frames per column, which agrees with span above as long as
    // kBlockFrames is 256.
    std::printf(
        "query of 1920 columns: whole file %.3f ms, a zoom of %d frames per column %.3f ms\n",
        query * 1e3, 255 * 256, zoomQuery * 1e3);

    korvane::SilenceOptions options;
    double bestSilence = 1e9;
    double silenceCpu = 1e9;
    korvane::SilenceResult result;
    for (int round = 0; round < kRounds; ++round) {
        const double cpu = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();
        result = korvane::FindSilences(*source, layout, dataEnd, options);
        bestSilence = std::min(bestSilence, Since(start));
        silenceCpu = std::min(silenceCpu, CpuSeconds(RUSAGE_SELF) - cpu);
    }
    // The summaries of the rounds above ended with their loop, so a new one is built. It is waited
    // for before the clock starts, and the time covers the recount alone.
    auto summary = korvane::LevelSummary::Start(source, layout, dataEnd);
    summary->Wait();
    auto start = Clock::now();
    const korvane::SilenceResult estimate = korvane::EstimateSilences(*summary, options);
    const double estimateSeconds = Since(start);
    std::printf(
        "silence search: %.3f s (%.3f s of processor time), %zu gaps; recount from the "
        "summary %.3f ms, %zu gaps\n",
        bestSilence, silenceCpu, result.gaps.size(), estimateSeconds * 1e3, estimate.gaps.size());

    const fs::path log = work / "ffmpeg.log";
    double bestFfmpeg = 1e9;
    double ffmpegCpu = 1e9;
    for (int round = 0; round < 2; ++round) {
        const double cpu = CpuSeconds(RUSAGE_CHILDREN);
        // The gaps made above, 2 s long at about -70 dBFS, meet both limits of this filter:
        // quieter than -48 dB for at least 1 s.
        bestFfmpeg = std::min(bestFfmpeg, RunFfmpeg(path, log, "silencedetect=n=-48dB:d=1"));
        ffmpegCpu = std::min(ffmpegCpu, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    if (bestFfmpeg < 0) {
        std::printf("ffmpeg: not run (is it installed?)\n");
    } else {
        std::printf(
            "ffmpeg silencedetect: %.3f s (%.3f s of processor time), %d gaps; korvane is "
            "%.1f times faster (%.1f times less processor time)\n",
            bestFfmpeg, ffmpegCpu, CountLines(log, "silence_end"), bestFfmpeg / bestSilence,
            ffmpegCpu / silenceCpu);
    }
    // Has to come before the folder is removed, since sox reads the recording from it.
    BenchAdpcm(path, work);
    // Reached when nothing has thrown; after an exception the folder stays, with the recording and
    // any logs in it.
    fs::remove_all(work);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // A missing sox or ffmpeg is just a printed line and still ends with 0; an exception from
        // the engine's parts or from writing the recording ends with 1.
        return Run(argc, argv);
    } catch (const std::exception& error) {
        (void)std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
