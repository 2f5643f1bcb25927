// How soon the window shows a file: the benchmark starts a process of its own that is the window
// program (Qt, GStreamer, the application opening the file given at start-up, as `korvane FILE`
// does), and times from just before the process is spawned to the end of the waveform's first
// paint with the file open, several times. The file is an hour of 44.1 kHz 16-bit stereo (or
// MINUTES) in FOLDER, read once before so that it comes from the page cache. The child runs with
// a scratch home and configuration folder (one untimed start first builds its GStreamer registry),
// its messages going to a log in FOLDER.
// A benchmark, not a test: run it by hand.
//
//   QT_QPA_PLATFORM=offscreen korvane-first-paint-bench [FOLDER] [MINUTES] [RUNS]
//   (defaults: the temporary folder, 60, 7)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/gst/GstAudioDecoder.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFlag = "--window";
constexpr const char* kWaveformName = "waveform";  // the waveform canvas's object name

// CLOCK_MONOTONIC is one clock for every process: the parent's start and the child's paint
// compare directly.
std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Prints the moment the waveform's first paint with a file open has ended, and ends the process.
class FirstPaintWatch final : public QObject {
  public:
    FirstPaintWatch() {
        after_.setSingleShot(true);
        QObject::connect(&after_, &QTimer::timeout, [] {
            std::printf("%lld\n", static_cast<long long>(MonotonicNs()));
            (void)std::fflush(stdout);
            std::_Exit(0);
        });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!seen_ && event->type() == QEvent::Paint && widget != nullptr &&
            widget->objectName() == kWaveformName &&
            widget->window()->windowTitle().endsWith(QStringLiteral(" - Korvane"))) {
            seen_ = true;
            after_.start(0);  // after the paint itself: the next turn of the event loop
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool seen_ = false;
    QTimer after_;
};

// The window program with the file open at start-up, as app/main.cpp builds it.
int RunWindow(int argc, char** argv, const std::string& file) {
    QCoreApplication::setApplicationName(QStringLiteral("korvane"));
    QApplication application(argc, argv);
    FirstPaintWatch watch;
    application.installEventFilter(&watch);
    korvane::qt::QtEventLoop events;
    korvane::GstMediaGraphFactory media(events);
    korvane::GstAudioDecoders decoders;
    korvane::qt::QtPlatform platform(events, media, decoders);
    korvane::CMainApp app(platform.platform(), korvane::HomeFolderFromEnvironment, file);
    app.InitInstance();
    return 1;  // the window closed before it painted a file
}

// Spawns the window for file (its messages into log) and returns the milliseconds from the spawn
// to its first paint, or a negative number when it printed none.
double TimeOneStart(const std::string& self, const std::string& file, const fs::path& log) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    std::vector<std::string> words{self, kChildFlag, file};
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const std::int64_t start = MonotonicNs();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    std::string out;
    std::array<char, 256> buffer{};
    for (ssize_t got = 0; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;) {
        out.append(buffer.data(), static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    if (spawned == 0) {
        ::waitpid(child, &status, 0);
    }
    if (spawned != 0 || out.empty()) {
        return -1;
    }
    return static_cast<double>(std::strtoll(out.c_str(), nullptr, 10) - start) / 1e6;
}

// The child's home, configuration and data folders: scratch ones, so that no run of the
// benchmark touches the user's settings or kept marks.
void UseScratchHome(const fs::path& scratch) {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildFlag) == 0) {
        return RunWindow(1, argv, argv[2]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const int minutes = argc > 2 ? std::atoi(argv[2]) : 60;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    const fs::path file = folder / "korvane-first-paint.wav";
    const fs::path scratch = folder / "korvane-first-paint-home";
    const auto bytes = static_cast<std::uint32_t>(std::int64_t{minutes} * 60 * 44'100 * 4);
    korvane::bench::MakeNoiseWav(file, bytes);
    {
        std::ifstream warm(file, std::ios::binary);
        std::vector<char> chunk(std::size_t{1} << 20);
        while (warm.read(chunk.data(), static_cast<std::streamsize>(chunk.size()))) {
        }
    }
    UseScratchHome(scratch);
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path log = folder / "korvane-first-paint.log";  // the window's own messages
    fs::remove(log);
    // One start first, untimed: it builds the scratch home's GStreamer registry, as every user's
    // first start does once.
    if (TimeOneStart(self, file.string(), log) < 0) {
        (void)std::fprintf(stderr, "the window painted no file\n");
        return 1;
    }
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(std::max(runs, 0)));
    std::printf("first paint of the window with %d minutes of 44.1 kHz stereo, from the spawn:\n",
                minutes);
    for (int r = 0; r < runs; ++r) {
        const double ms = TimeOneStart(self, file.string(), log);
        if (ms < 0) {
            (void)std::fprintf(stderr, "the window painted no file\n");
            return 1;
        }
        times.push_back(ms);
        std::printf("  run %d: %.1f ms\n", r + 1, ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("  best %.1f ms, median %.1f ms, worst %.1f ms (goal: under 500 ms)\n",
                times.front(), times[times.size() / 2], times.back());
    std::printf("  the window's messages: %s\n", log.c_str());
    fs::remove(file);
    fs::remove_all(scratch);
    return 0;
}
