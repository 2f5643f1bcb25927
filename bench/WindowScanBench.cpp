// Whether the real window answers input while it works: the window (Qt, offscreen unless a
// display is given, and GStreamer playing into a fake sink) opens one hour of 44.1 kHz 16-bit
// stereo from the page cache; until the level summary has ended, a key press is posted to the
// waveform every 10 ms and a 1 ms timer ticks. Then it cuts 1 GiB "By size" into 10 pieces,
// beside korvane-split parts on the same file, in turns, with the same key presses and ticks while
// the window cuts. Prints how long the open held the window, how long the scan took, each cut's
// time, and the longest wait of a key press and between two ticks during the scan and the cuts.
// A benchmark, not a test: run it by hand on a quiet machine.
//
//   QT_QPA_PLATFORM=offscreen korvane-window-bench [FOLDER] [MINUTES] [CUTS] [KORVANE-SPLIT]
//   (defaults: /tmp, 60, 3, korvane-split beside the build's bench folder)

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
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
#include "OneFileChoosers.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "res/Resources.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/WaveformController.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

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

// Reads the file once so that the scan reads it from the page cache; what earlier writes left to
// write back is written first, so that no cut pays for the one before.
void Warm(const fs::path& path) {
    ::sync();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(std::size_t{1} << 20);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
}

// Posts a key press to target every 10 ms and ticks a 1 ms timer while it lives: how long the
// window keeps its input waiting.
class InputProbe {
  public:
    explicit InputProbe(QWidget* target) : last_(Clock::now()) {
        target->installEventFilter(&keys_);
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            gaps_.push_back(MsBetween(last_, now));
            last_ = now;
        });
        ticker_.start(1);
        QObject::connect(&typist_, &QTimer::timeout, [this, target] { keys_.Post(target); });
        typist_.start(10);
        target_ = target;
    }
    ~InputProbe() { target_->removeEventFilter(&keys_); }
    InputProbe(const InputProbe&) = delete;
    InputProbe& operator=(const InputProbe&) = delete;

    void Stop() {
        ticker_.stop();
        typist_.stop();
    }
    const std::vector<double>& KeyWaits() const { return keys_.Waits(); }
    const std::vector<double>& TickGaps() const { return gaps_; }

  private:
    KeyLatency keys_;
    QTimer ticker_;
    QTimer typist_;
    std::vector<double> gaps_;
    Clock::time_point last_;
    QWidget* target_ = nullptr;
};

// korvane-split parts SOURCE 10 OUTDIR as its own process; its time in ms, or -1 when it failed.
double TimeSplitParts(const fs::path& program, const fs::path& wav, const fs::path& out) {
    fs::remove_all(out);
    std::string args[] = {program.string(), "parts", wav.string(), "10", out.string()};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                    args[3].data(), args[4].data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    int status = 0;
    (void)waitpid(pid, &status, 0);
    const double ms = MsBetween(start, Clock::now());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

struct WindowCutTiming {
    double ms = -1;  // from the click on Start to the "Splitting is done!" box
    double worstKeyMs = 0;
    double worstTickMs = 0;
    std::size_t keys = 0;
};

// The message box on the screen, if any.
QMessageBox* ShownBox() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

// The window's "By size" cut into 10 pieces in out: the fields typed, Start clicked, and the
// event loop run (by the window itself or here) until its box says it is done.
WindowCutTiming TimeWindowCut(const korvane::qt::QtMainWindowView& window, const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    const auto control = [&window](int id) { return window.Form().Control(id); };
    qobject_cast<QLineEdit*>(control(korvane::res::IDC_SPLIT_COUNT))->setText("10");
    qobject_cast<QRadioButton*>(control(korvane::res::IDC_MODE_BY_SIZE))->click();
    qobject_cast<QLineEdit*>(control(korvane::res::IDC_OUTPUT_FOLDER))
        ->setText(QString::fromStdString(out.string() + "/"));
    auto* start = qobject_cast<QAbstractButton*>(control(korvane::res::IDC_START_BY_SIZE));

    WindowCutTiming timing;
    std::optional<Clock::time_point> done;
    Clock::time_point clicked;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (QMessageBox* box = ShownBox(); box != nullptr && !done) {
            done = Clock::now();
            box->done(QMessageBox::Ok);
        }
    });
    answerer.start(1);
    InputProbe probe(window.Widget());
    clicked = Clock::now();
    start->click();  // the window of old cut inside this call, re-entering the event loop
    while (!done && MsBetween(clicked, Clock::now()) < 300'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    probe.Stop();
    if (done && ShownBox() == nullptr) {
        timing.ms = MsBetween(clicked, *done);
    }
    timing.worstKeyMs = Worst(probe.KeyWaits());
    timing.worstTickMs = Worst(probe.TickGaps());
    timing.keys = probe.KeyWaits().size();
    return timing;
}

// The cuts in turns, each from a warm page cache: korvane-split, then the window.
void CompareCuts(korvane::CMainDlg& dlg, const korvane::qt::QtMainWindowView& window,
                 const fs::path& work, const fs::path& program, int cuts) {
    const fs::path wav = work / "Big.wav";
    korvane::bench::MakeNoiseWav(wav, std::uint32_t{1} << 30);
    dlg.OpenSourceFile(wav.string());
    while (dlg.Waveform() != nullptr && !dlg.Waveform()->HasWholeSummary()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    std::printf("cut: 1 GiB of 44.1 kHz 16-bit stereo into 10 pieces, page cache\n");
    std::vector<double> splits;
    std::vector<double> windows;
    double worstKey = 0;
    double worstTick = 0;
    for (int i = 0; i < cuts; ++i) {
        Warm(wav);
        splits.push_back(TimeSplitParts(program, wav, work / "split"));
        fs::remove_all(work / "split");
        Warm(wav);
        const WindowCutTiming cut = TimeWindowCut(window, work / "window");
        fs::remove_all(work / "window");
        windows.push_back(cut.ms);
        worstKey = std::max(worstKey, cut.worstKeyMs);
        worstTick = std::max(worstTick, cut.worstTickMs);
        std::printf(
            "  korvane-split parts %8.1f ms | window By size %8.1f ms, %zu key presses, "
            "worst wait %.2f ms, worst 1 ms tick gap %.2f ms\n",
            splits.back(), cut.ms, cut.keys, cut.worstKeyMs, cut.worstTickMs);
    }
    const auto best = [](const std::vector<double>& values) {
        return *std::min_element(values.begin(), values.end());
    };
    std::printf(
        "best of %d: korvane-split %.1f ms, window %.1f ms (%.2fx); median: %.1f ms, "
        "%.1f ms (%.2fx)\n",
        cuts, best(splits), best(windows), best(windows) / best(splits), Median(splits),
        Median(windows), Median(windows) / Median(splits));
    std::printf("while the window cut: worst key press wait %.2f ms, worst 1 ms tick gap %.2f ms\n",
                worstKey, worstTick);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const int minutes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 60;
    const int cuts = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const fs::path program =
        argc > 4
            ? fs::path(argv[4])
            : fs::absolute(fs::path(argv[0])).parent_path().parent_path() / "cli" / "korvane-split";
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
    korvane::bench::OneFileChoosers choosers(wav.string());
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
    canvas->removeEventFilter(&keys);
    CompareCuts(dlg, *window, work, program, cuts);
    dlg.DestroyWindow();
    fs::remove_all(work);
    return 0;
}
