// Whether the real window answers input while the level summary of a long file is built: the
// window (Qt, offscreen unless a display is given, and GStreamer playing into a fake sink) opens
// one hour of 44.1 kHz 16-bit stereo from the page cache; until the summary has ended, a key
// press is posted to the waveform every 10 ms and a 1 ms timer ticks. Prints how long the open
// held the window, how long the scan took, and the longest wait of a key press and between two
// ticks during the scan. A benchmark, not a test: run it by hand on a quiet machine.
//
//   QT_QPA_PLATFORM=offscreen korvane-window-bench [FOLDER] [MINUTES]   (defaults: /tmp, 60)

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/WaveformController.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Opens the one file it was given, whatever the window asks.
class OneFileChoosers final : public korvane::Choosers {
  public:
    explicit OneFileChoosers(std::string path) : path_(std::move(path)) {}
    std::optional<korvane::ChosenFile> ChooseFileToOpen(
        const korvane::FileChooserRequest&) override {
        return korvane::ChosenFile{path_, fs::path(path_).filename().string()};
    }
    std::optional<korvane::ChosenFile> ChooseFileToSave(
        const korvane::FileChooserRequest&) override {
        return std::nullopt;
    }
    std::optional<std::string> ChooseFolder(const korvane::Window*, std::string_view,
                                            std::string_view) override {
        return std::nullopt;
    }

  private:
    std::string path_;
};

// Records how long each posted key press waited before the waveform got it.
class KeyLatency final : public QObject {
  public:
    void Post(QObject* target) {
        posted_.push_back(Clock::now());
        QCoreApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && handled_ < posted_.size()) {
            waits_.push_back(MsBetween(posted_[handled_++], Clock::now()));
        }
        return QObject::eventFilter(watched, event);
    }
    const std::vector<double>& Waits() const { return waits_; }

  private:
    std::vector<Clock::time_point> posted_;
    std::size_t handled_ = 0;
    std::vector<double> waits_;
};

double Worst(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the file once so that the scan reads it from the page cache.
void Warm(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(std::size_t{1} << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const fs::path work = folder / "korvane-window-bench";
    fs::create_directories(work / "config");
    // The window's settings go to the scratch folder, never to the user's own.
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    const fs::path wav = work / "Hour.wav";
    const auto dataSize = static_cast<std::uint32_t>(std::int64_t{minutes} * 60 * 44'100 * 4);
    korvane::bench::MakeNoiseWav(wav, dataSize);
    Warm(wav);

    QApplication application(argc, argv);
    korvane::qt::QtEventLoop events;
    korvane::GstMediaGraphFactory media(events, "fakesink sync=true");
    korvane::qt::QtPlatform qtPlatform(events, media);
    OneFileChoosers choosers(wav.string());
    korvane::Platform& real = qtPlatform.platform();
    korvane::Platform platform{real.boxes,          choosers,     real.shell,    real.settings,
                               real.windows,        events,       real.previews, media,
                               real.silenceDialogs, real.decoders};
    korvane::CMainApp app(platform);
    korvane::CMainDlg dlg(platform, app);
    dlg.Create();
    const auto* window = dynamic_cast<const korvane::qt::QtMainWindowView*>(dlg.OwnerWindow());
    if (window == nullptr) {
        (void)std::fputs("the main window is not a Qt window\n", stderr);
        return 1;
    }
    window->Widget()->show();
    QCoreApplication::processEvents();

    const Clock::time_point openStart = Clock::now();
    dlg.OnOpenWav();
    const Clock::time_point scanStart = Clock::now();
    if (dlg.Waveform() == nullptr || !dlg.Waveform()->IsOpen()) {
        (void)std::fputs("the file did not open\n", stderr);
        return 1;
    }

    KeyLatency keys;
    QWidget* canvas = window->QtWaveform().Canvas();
    canvas->installEventFilter(&keys);
    std::vector<double> tickGaps;
    Clock::time_point lastTick = scanStart;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        tickGaps.push_back(MsBetween(lastTick, now));
        lastTick = now;
    });
    ticker.start(1);
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] { keys.Post(canvas); });
    typist.start(10);

    Clock::time_point scanEnd = scanStart;
    while (!dlg.Waveform()->HasWholeSummary() && MsBetween(scanStart, Clock::now()) < 60'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        scanEnd = Clock::now();
    }
    ticker.stop();
    typist.stop();
    QCoreApplication::processEvents();

    std::printf("file: %d min of 44.1 kHz 16-bit stereo, %.0f MB, page cache\n", minutes,
                static_cast<double>(dataSize) / 1e6);
    std::printf("open (held the window):   %8.1f ms\n", MsBetween(openStart, scanStart));
    std::printf("scan to the whole summary:%8.1f ms\n", MsBetween(scanStart, scanEnd));
    std::printf("key presses during scan:  %8zu, wait median %.2f ms, worst %.2f ms\n",
                keys.Waits().size(), Median(keys.Waits()), Worst(keys.Waits()));
    std::printf("1 ms timer during scan:   %8zu ticks, gap median %.2f ms, worst %.2f ms\n",
                tickGaps.size(), Median(tickGaps), Worst(tickGaps));
    dlg.DestroyWindow();
    fs::remove_all(work);
    return 0;
}
