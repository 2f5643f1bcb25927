// How soon Space is heard: the real window (Qt, offscreen unless a display is given, GStreamer
// playing into a clocked fake audio sink) opens a minute of 44.1 kHz 16-bit stereo and, ROUNDS
// times, pauses at another place, lets the pipeline settle, and presses Space: the time from the
// key press to the first buffer the audio sink renders. Beside it, the same on a bare GStreamer
// playbin of the same file and sink going from PAUSED to PLAYING: the floor that GStreamer itself
// sets. Prints the median and the worst of each; then loops half a second for a few seconds and
// prints the silence between its passes. A benchmark, not a test: run it by hand.
//
//   QT_QPA_PLATFORM=offscreen korvane-listen-bench [ROUNDS] [--direct]
//   (default 20 rounds; --direct calls the Space handler instead of pressing the key)

#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "OneFileChoosers.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kSink = "fakesink sync=true signal-handoffs=true";
constexpr std::int64_t kMinutes = 1;
constexpr std::int64_t kRate = 44'100;
constexpr int kSettleMs = 150;
constexpr int kWaitMs = 2000;

// The time of the first buffer any fake sink renders once armed; set on a streaming thread.
std::atomic<std::int64_t> g_firstHandoffNs{0};
std::atomic<bool> g_armed{false};

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// While recording: every rendered buffer's time of rendering, position and length.
struct Rendered {
    std::int64_t atNs = 0;
    GstClockTime pts = 0;
    GstClockTime duration = 0;
};
std::mutex g_renderedMutex;
std::vector<Rendered> g_rendered;
std::atomic<bool> g_recording{false};

gboolean OnHandoff(GSignalInvocationHint* /*hint*/, guint count, const GValue* values,
                   gpointer /*data*/) {
    const std::int64_t now = NowNs();
    if (g_armed.exchange(false)) {
        g_firstHandoffNs.store(now);
    }
    if (g_recording.load() && count > 1) {
        const auto* buffer = static_cast<const GstBuffer*>(g_value_get_boxed(&values[1]));
        if (buffer != nullptr) {
            const std::lock_guard lock(g_renderedMutex);
            g_rendered.push_back({now, GST_BUFFER_PTS(buffer), GST_BUFFER_DURATION(buffer)});
        }
    }
    return TRUE;  // stays hooked
}

// Every fake sink's "handoff", whichever pipeline it is in.
bool HookHandoffs() {
    GstElement* probe = gst_element_factory_make("fakesink", nullptr);
    if (probe == nullptr) {
        return false;
    }
    const guint signal = g_signal_lookup("handoff", G_OBJECT_TYPE(probe));
    gst_object_unref(gst_object_ref_sink(probe));
    if (signal == 0) {
        return false;
    }
    g_signal_add_emission_hook(signal, 0, &OnHandoff, nullptr, nullptr);
    return true;
}

void Spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Arms the hook, runs press and waits for the first rendered buffer: the milliseconds between.
std::optional<double> TimeToFirstBuffer(const std::function<void()>& press) {
    g_firstHandoffNs.store(0);
    g_armed.store(true);
    const std::int64_t start = NowNs();
    press();
    QElapsedTimer waited;
    waited.start();
    while (g_firstHandoffNs.load() == 0 && waited.elapsed() < kWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    g_armed.store(false);
    const std::int64_t first = g_firstHandoffNs.load();
    if (first == 0) {
        return std::nullopt;
    }
    return static_cast<double>(first - start) / 1e6;
}

// The floor: a bare playbin of the file into the same sink, paused at a place, set to PLAYING.
class BarePipeline {
  public:
    explicit BarePipeline(const fs::path& wav) {
        playbin_ = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_parse_bin_from_description(kSink, TRUE, nullptr);
        gchar* uri = gst_filename_to_uri(wav.c_str(), nullptr);
        g_object_set(playbin_, "uri", uri, "audio-sink", sink, nullptr);
        g_free(uri);
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
        gst_element_get_state(playbin_, nullptr, nullptr, GST_CLOCK_TIME_NONE);
    }
    ~BarePipeline() {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }
    BarePipeline(const BarePipeline&) = delete;
    BarePipeline& operator=(const BarePipeline&) = delete;

    std::optional<double> Round(std::int64_t positionNs) {
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
        gst_element_seek_simple(
            playbin_, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), positionNs);
        gst_element_get_state(playbin_, nullptr, nullptr, GST_CLOCK_TIME_NONE);
        Spin(kSettleMs);
        return TimeToFirstBuffer([this] { gst_element_set_state(playbin_, GST_STATE_PLAYING); });
    }

  private:
    GstElement* playbin_ = nullptr;
};

struct Figures {
    double median = 0.0;
    double worst = 0.0;
};

Figures Summary(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? Figures{} : Figures{values[values.size() / 2], values.back()};
}

// The window's rounds: paused at a new place each time, then Space (or its handler).
std::optional<std::vector<double>> WindowRounds(korvane::CMainDlg& dlg, QWidget* window, int rounds,
                                                bool direct) {
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        dlg.OnPause();
        dlg.OnWaveSeek((i % (kMinutes * 50)) * kRate + kRate / 3);
        Spin(kSettleMs);
        const std::optional<double> ms = TimeToFirstBuffer([&] {
            if (direct) {
                dlg.OnPlayPause();
            } else {
                QTest::keyClick(window, Qt::Key_Space);
            }
        });
        if (!ms || dlg.Player() == nullptr ||
            dlg.Player()->State() != korvane::PlayerState::STATE_RUNNING) {
            return std::nullopt;
        }
        times.push_back(*ms);
        Spin(50);
    }
    dlg.OnPause();
    return times;
}

// Loops half a second of the file for a few seconds: the silences between the passes, each the
// time from the end of a pass's last buffer to the start of the next pass's first, in ms.
std::vector<double> LoopGaps(korvane::CMainDlg& dlg) {
    {
        const std::lock_guard lock(g_renderedMutex);
        g_rendered.clear();
    }
    dlg.OnWaveSpan(10 * kRate, 10 * kRate + kRate / 2);
    g_recording.store(true);
    dlg.OnLoopSelection();
    Spin(3200);
    g_recording.store(false);
    dlg.OnStop();
    const std::lock_guard lock(g_renderedMutex);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < g_rendered.size(); ++i) {
        const Rendered& before = g_rendered[i - 1];
        const Rendered& after = g_rendered[i];
        if (after.pts < before.pts) {
            const auto endOfBefore = before.atNs + static_cast<std::int64_t>(before.duration);
            gaps.push_back(static_cast<double>(after.atNs - endOfBefore) / 1e6);
        }
    }
    return gaps;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 && argv[1][0] != '-' ? std::max(1, std::atoi(argv[1])) : 20;
    const bool direct = argc > 1 && std::strcmp(argv[argc - 1], "--direct") == 0;

    const fs::path work = fs::temp_directory_path() / "korvane-listen-bench";
    fs::create_directories(work / "config");
    fs::create_directories(work / "data");
    // The window's settings and kept marks go to the scratch folder, never to the user's own.
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    const fs::path wav = work / "Minute.wav";
    korvane::bench::MakeNoiseWav(wav, static_cast<std::uint32_t>(kMinutes * 60 * kRate * 4));

    QApplication application(argc, argv);
    korvane::qt::QtEventLoop events;
    korvane::GstMediaGraphFactory media(events, kSink);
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
    if (window == nullptr || !HookHandoffs()) {
        (void)std::fputs("no Qt main window or no fake sink\n", stderr);
        return 1;
    }
    window->Widget()->show();
    QCoreApplication::processEvents();
    dlg.OnOpenWav();
    if (dlg.Player() == nullptr) {
        (void)std::fputs("the file did not open\n", stderr);
        return 1;
    }

    const std::optional<std::vector<double>> windowTimes =
        WindowRounds(dlg, window->Widget(), rounds, direct);
    const std::vector<double> loopGaps = windowTimes ? LoopGaps(dlg) : std::vector<double>{};
    dlg.OnCloseFile();
    if (!windowTimes) {
        (void)std::fputs(direct ? "the Space handler did not start playback\n"
                                : "Space did not start playback (try --direct)\n",
                         stderr);
        return 1;
    }
    std::vector<double> bareTimes;
    {
        BarePipeline bare(wav);
        for (int i = 0; i < rounds; ++i) {
            if (const std::optional<double> ms =
                    bare.Round(((i % (kMinutes * 50)) * kRate + kRate / 3) * GST_SECOND / kRate)) {
                bareTimes.push_back(*ms);
            }
        }
    }
    dlg.DestroyWindow();
    fs::remove_all(work);

    const Figures ours = Summary(*windowTimes);
    const Figures floor = Summary(bareTimes);
    std::printf("%s to the first buffer at the audio sink, %d rounds (goal: under 100 ms)\n",
                direct ? "Space's handler" : "Space", rounds);
    std::printf("  window:       median %7.2f ms, worst %7.2f ms\n", ours.median, ours.worst);
    std::printf("  bare playbin: median %7.2f ms, worst %7.2f ms (PAUSED to PLAYING)\n",
                floor.median, floor.worst);
    const Figures gaps = Summary(loopGaps);
    std::printf(
        "Loop selection of 0.5 s, %zu passes: silence between passes median %.2f ms, "
        "worst %.2f ms\n",
        loopGaps.size(), gaps.median, gaps.worst);
    return ours.worst < 100.0 ? 0 : 1;
}
