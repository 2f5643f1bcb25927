// Opens, plays, seeks and closes a WAV file (or the media file given) many times with the real
// platform (Qt offscreen, GStreamer with a fake audio sink), so that a leak checker can show that
// nothing grows with the cycles:
//
//   heaptrack build-bench/bench/korvane-player-cycles 100 [FILE]
//   valgrind --leak-check=full build-bench/bench/korvane-player-cycles 100
//   GST_TRACERS=leaks GST_DEBUG=GST_TRACER:7 build-bench/bench/korvane-player-cycles 100 VIDEO
//
// At the end GStreamer is shut down, so that its leaks tracer lists every object still alive.
//
// Run it once with 100 and once with 1,000 cycles: what GStreamer and Qt keep for the whole
// process is the same in both; anything that grows with the count is a leak.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/gst/GstRuntime.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "player/MediaPlayer.h"

namespace {

// The main window's stand-in: it counts the position ticks and ignores the rest.
class Owner final : public korvane::PlayerOwner {
  public:
    korvane::Rect OwnerWindowRect() const override { return {}; }
    void OnPositionTick(std::int64_t /*position*/, std::int64_t /*stop*/) override { ++ticks; }
    void OnPreviewCloseRequested() override {}
    void UpdateOwner() override {}
    void StackOwner(korvane::WindowStacking) override {}
    int ticks = 0;
};

// One second of 16-bit stereo silence at 44,100 Hz.
void WriteSource(const std::string& path) {
    const std::uint32_t dataSize = 176'400;
    std::vector<unsigned char> wav(44 + dataSize, 0);
    const auto put = [&wav](std::size_t at, std::uint32_t value, std::size_t width) {
        for (std::size_t i = 0; i < width; ++i) {
            wav[at + i] = static_cast<unsigned char>(value >> (8 * i));
        }
    };
    std::copy_n("RIFF", 4, wav.begin());
    put(4, dataSize + 36, 4);
    std::copy_n("WAVEfmt ", 8, wav.begin() + 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, 2, 2);
    put(24, 44'100, 4);
    put(28, 176'400, 4);
    put(32, 4, 2);
    put(34, 16, 2);
    std::copy_n("data", 4, wav.begin() + 36);
    put(40, dataSize, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written =
        file != nullptr && std::fwrite(wav.data(), 1, wav.size(), file) == wav.size();
    if (file == nullptr || std::fclose(file) != 0 || !written) {
        (void)std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

void Spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Windows are deleted later; a modal loop would do this on its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 100;

    QTemporaryDir folder;
    std::string source = folder.filePath("cycle.wav").toStdString();
    if (argc > 2) {
        source = argv[2];  // any media file, e.g. a video with sound
    } else {
        WriteSource(source);
    }

    int opened = 0;
    {
        korvane::qt::QtEventLoop events;
        korvane::GstMediaGraphFactory media(events, "fakesink sync=true");
        auto platform = std::make_unique<korvane::qt::QtPlatform>(events, media);
        Owner owner;
        for (int i = 0; i < cycles; ++i) {
            auto player = std::make_unique<korvane::CMediaPlayer>(platform->platform(), owner);
            if (player->Open(source)) {
                ++opened;
                player->Play();
                Spin(10);
                player->SeekTo(5'000'000);  // half a second in, while playing
                Spin(10);
                player->Close();
            }
            player.reset();
            Spin(1);
        }
        platform.reset();
    }
    korvane::gst::ShutDown();
    std::printf("%d of %d cycles opened and played the file\n", opened, cycles);
    return opened == cycles ? 0 : 1;
}
