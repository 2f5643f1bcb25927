// The GStreamer media graph, playing WAV files made in code through "fakesink sync=true", so that
// playback runs at the real pace without a sound card.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/gst/GstMediaGraphFactory.h"
#include "tests/platform_gst/GstTestSupport.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::PcmFormat;

constexpr auto kDeadline = 5s;  // generous: only bounds a test that would otherwise hang
constexpr std::int64_t kMs = kUnitsPerSecond / 1000;
constexpr WindowHandle kPreview = 0x4242;

const PcmFormat kCd{2, 44100, 16};
const PcmFormat kPhone{1, 8000, 16};

// A rendered graph and all its interfaces.
struct Rendered {
    std::shared_ptr<MediaGraph> graph;
    std::shared_ptr<MediaControl> control;
    std::shared_ptr<MediaSeeking> seeking;
    std::shared_ptr<MediaEvents> events;
    std::shared_ptr<VideoWindow> video;
    std::shared_ptr<BasicVideo> basicVideo;
    std::shared_ptr<BasicAudio> audio;

    std::int64_t Position() const {
        std::int64_t position = -1;
        EXPECT_EQ(seeking->GetCurrentPosition(position), S_OK);
        return position;
    }
};

class GstMediaGraphTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const auto path = folder / name;
        test::WriteFile(path, bytes);
        return path.string();
    }

    HResult Render(const std::string& path, Rendered& out) {
        EXPECT_EQ(factory.CreateGraph(out.graph), S_OK);
        const HResult hr = out.graph->RenderFile(path);
        EXPECT_EQ(out.graph->QueryMediaControl(out.control), S_OK);
        EXPECT_EQ(out.graph->QueryMediaSeeking(out.seeking), S_OK);
        EXPECT_EQ(out.graph->QueryMediaEvents(out.events), S_OK);
        EXPECT_EQ(out.graph->QueryVideoWindow(out.video), S_OK);
        EXPECT_EQ(out.graph->QueryBasicVideo(out.basicVideo), S_OK);
        EXPECT_EQ(out.graph->QueryBasicAudio(out.audio), S_OK);
        return hr;
    }

    Rendered RenderWav(const PcmFormat& format, std::uint32_t frames) {
        Rendered r;
        EXPECT_EQ(Render(Write("clip.wav", test::MakeCanonicalWav(format, frames)), r), S_OK);
        return r;
    }

    test::TempFolder folder;
    test::PostRecorder windows;
    GstMediaGraphFactory factory{windows, "fakesink sync=true"};
};

// The length from the discoverer and from the rendered graph agree with the data chunk: exactly,
// and in whole seconds as data bytes / byte rate truncated.
TEST_F(GstMediaGraphTest, LengthAgreesWithDataChunk) {
    struct Case {
        const char* name;
        PcmFormat format;
        std::uint32_t frames;
        Bytes wav;
    };
    const PcmFormat mono8{1, 8000, 8};
    const Case cases[] = {
        {"exactly 2 s", kCd, 2 * 44100, test::MakeCanonicalWav(kCd, 2 * 44100)},
        {"one frame short of 2 s", kCd, 2 * 44100 - 1, test::MakeCanonicalWav(kCd, 2 * 44100 - 1)},
        {"2.5 s", kPhone, 20000, test::MakeCanonicalWav(kPhone, 20000)},
        {"odd-sized data chunk with its pad byte", mono8, 8001,
         test::MakeCanonicalWav(mono8, 8001)},
        {"chunks before and after the data", kPhone, 12000,
         test::WavBuilder()
             .Fmt(kPhone)
             .Chunk("LIST", Bytes{'I', 'N', 'F', 'O'})
             .Data(12000)
             .Chunk("id3 ", Bytes(33, 0))
             .Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write("len.wav", c.wav);
        const std::int64_t dataBytes = std::int64_t{c.frames} * c.format.BlockAlign();
        const std::int64_t exact = dataBytes * kUnitsPerSecond / c.format.ByteRate();

        std::int64_t measured = -1;
        ASSERT_EQ(factory.MeasureDuration(path, measured), S_OK);
        EXPECT_NEAR(measured, exact, 1);
        EXPECT_EQ(measured / kUnitsPerSecond, dataBytes / c.format.ByteRate());

        Rendered r;
        ASSERT_EQ(Render(path, r), S_OK);
        std::int64_t stop = -1;
        ASSERT_EQ(r.seeking->GetStopPosition(stop), S_OK);
        EXPECT_EQ(stop, measured);
    }
}

// RenderFile leaves the graph cued at the start and not running.
TEST_F(GstMediaGraphTest, RenderedGraphRestsAtStart) {
    Rendered r = RenderWav(kPhone, 16000);
    EXPECT_EQ(r.Position(), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(r.Position(), 0);
    EXPECT_TRUE(r.events != nullptr);
    MediaEvent event;
    EXPECT_EQ(r.events->GetEvent(event, 0), E_ABORT);
}

TEST_F(GstMediaGraphTest, RunAdvancesAndPauseHolds) {
    Rendered r = RenderWav(kCd, 2 * 44100);
    ASSERT_EQ(r.control->Run(), S_OK);
    EXPECT_TRUE(test::PollUntil([&] { return r.Position() > 100 * kMs; }, kDeadline));

    ASSERT_EQ(r.control->Pause(), S_OK);
    // Once paused, the position stays put (let the pause settle before taking the reference).
    std::this_thread::sleep_for(100ms);
    const std::int64_t held = r.Position();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(r.Position(), held);

    ASSERT_EQ(r.control->Run(), S_OK);
    EXPECT_TRUE(test::PollUntil([&] { return r.Position() > held; }, kDeadline));
}

TEST_F(GstMediaGraphTest, SeekWhilePausedRestsAtTarget) {
    Rendered r = RenderWav(kPhone, 16000);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(1200 * kMs)));
    EXPECT_NEAR(r.Position(), 1200 * kMs, 10 * kMs);
    std::this_thread::sleep_for(100ms);
    EXPECT_NEAR(r.Position(), 1200 * kMs, 10 * kMs);

    // Negative positions mean the start; positions past the end mean the end.
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(-5)));
    EXPECT_EQ(r.Position(), 0);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(100 * kUnitsPerSecond)));
    std::int64_t stop = 0;
    ASSERT_EQ(r.seeking->GetStopPosition(stop), S_OK);
    EXPECT_NEAR(r.Position(), stop, 10 * kMs);
}

TEST_F(GstMediaGraphTest, SeekWhilePlayingPlaysOnFromTarget) {
    Rendered r = RenderWav(kPhone, 16000);
    ASSERT_EQ(r.control->Run(), S_OK);
    ASSERT_TRUE(test::PollUntil([&] { return r.Position() > 0; }, kDeadline));
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(1000 * kMs)));
    EXPECT_GE(r.Position(), 1000 * kMs - 10 * kMs);
    EXPECT_TRUE(test::PollUntil([&] { return r.Position() > 1050 * kMs; }, kDeadline));
}

// The player's stop: Stop, rewind to 0, Pause. The graph rests at 0 and plays again from there.
TEST_F(GstMediaGraphTest, StopKeepsTheGraphSeekable) {
    Rendered r = RenderWav(kPhone, 16000);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(1000 * kMs)));
    ASSERT_EQ(r.control->Run(), S_OK);
    ASSERT_TRUE(test::PollUntil([&] { return r.Position() > 1000 * kMs; }, kDeadline));

    ASSERT_EQ(r.control->Stop(), S_OK);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(0)));
    ASSERT_EQ(r.control->Pause(), S_OK);
    EXPECT_EQ(r.Position(), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(r.Position(), 0);

    ASSERT_EQ(r.control->Run(), S_OK);
    EXPECT_TRUE(test::PollUntil([&] { return r.Position() > 0; }, kDeadline));
}

// The end of the stream queues EC_COMPLETE and posts the notification from GStreamer's thread;
// rewinding after it lets the file play to the end again.
TEST_F(GstMediaGraphTest, EndOfStreamQueuesCompleteAndNotifies) {
    Rendered r = RenderWav(kPhone, 16000);
    ASSERT_EQ(r.events->SetNotifyWindow(kPreview, WM_GRAPHNOTIFY, 7), S_OK);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(1800 * kMs)));
    ASSERT_EQ(r.control->Run(), S_OK);

    ASSERT_TRUE(windows.WaitForPosts(1, kDeadline));
    const auto post = windows.Posts().front();
    EXPECT_EQ(post.window, kPreview);
    EXPECT_EQ(post.message.id, WM_GRAPHNOTIFY);
    EXPECT_EQ(post.message.lParam, 7);

    MediaEvent event;
    ASSERT_EQ(r.events->GetEvent(event, 0), S_OK);
    EXPECT_EQ(event.code, EC_COMPLETE);
    EXPECT_EQ(r.events->FreeEventParams(event), S_OK);
    EXPECT_EQ(r.events->GetEvent(event, 0), E_ABORT);

    std::int64_t stop = 0;
    ASSERT_EQ(r.seeking->GetStopPosition(stop), S_OK);
    EXPECT_NEAR(r.Position(), stop, 20 * kMs);

    // Rewind as the player does, then play the last bit again.
    ASSERT_EQ(r.control->Stop(), S_OK);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(0)));
    ASSERT_EQ(r.control->Pause(), S_OK);
    EXPECT_EQ(r.Position(), 0);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(1900 * kMs)));
    ASSERT_EQ(r.control->Run(), S_OK);
    ASSERT_EQ(r.events->GetEvent(event, 5000), S_OK);  // waits for the event
    EXPECT_EQ(event.code, EC_COMPLETE);
    EXPECT_TRUE(windows.WaitForPosts(2, kDeadline));
}

// A data chunk of odd size is followed by a pad byte; such a file plays to its end like any other.
TEST_F(GstMediaGraphTest, OddSizedDataChunkPlaysToTheEnd) {
    Rendered r = RenderWav({1, 8000, 8}, 8001);
    std::int64_t stop = 0;
    ASSERT_EQ(r.seeking->GetStopPosition(stop), S_OK);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(stop)));  // the slider's right end
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(900 * kMs)));
    ASSERT_EQ(r.control->Run(), S_OK);
    MediaEvent event;
    ASSERT_EQ(r.events->GetEvent(event, 5000), S_OK);
    EXPECT_EQ(event.code, EC_COMPLETE);
    EXPECT_GT(r.Position(), 1000 * kMs);
}

// Without a window nothing is posted; naming one later announces what is already queued.
TEST_F(GstMediaGraphTest, NotifyWindowCanBeWithdrawnAndNamedLate) {
    Rendered r = RenderWav(kPhone, 16000);
    ASSERT_EQ(r.events->SetNotifyWindow(kPreview, WM_GRAPHNOTIFY, 0), S_OK);
    ASSERT_EQ(r.events->SetNotifyWindow(kNoWindow, 0, 0), S_OK);
    ASSERT_TRUE(Succeeded(r.seeking->SetPositions(1900 * kMs)));
    ASSERT_EQ(r.control->Run(), S_OK);
    MediaEvent event;
    ASSERT_EQ(r.events->GetEvent(event, 5000), S_OK);
    EXPECT_EQ(event.code, EC_COMPLETE);
    EXPECT_TRUE(windows.Posts().empty());
    EXPECT_EQ(r.events->GetEvent(event, 30), E_ABORT);  // waits 30 ms, then gives up
}

TEST_F(GstMediaGraphTest, OnlyMediaTimeIsSupported) {
    Rendered r = RenderWav(kPhone, 8000);
    EXPECT_EQ(r.seeking->IsFormatSupported(TimeFormat::MediaTime), S_OK);
    for (TimeFormat other :
         {TimeFormat::None, TimeFormat::Frame, TimeFormat::Sample, TimeFormat::Byte}) {
        EXPECT_EQ(r.seeking->IsFormatSupported(other), S_FALSE);
        EXPECT_TRUE(Failed(r.seeking->SetTimeFormat(other)));
    }
    TimeFormat format = TimeFormat::None;
    ASSERT_EQ(r.seeking->GetTimeFormat(format), S_OK);
    EXPECT_EQ(format, TimeFormat::MediaTime);
    EXPECT_EQ(r.seeking->SetTimeFormat(TimeFormat::MediaTime), S_OK);
}

TEST_F(GstMediaGraphTest, RateAndVolume) {
    Rendered r = RenderWav(kPhone, 16000);
    EXPECT_EQ(r.seeking->SetRate(1.0), S_OK);
    EXPECT_TRUE(Failed(r.seeking->SetRate(0.0)));
    EXPECT_TRUE(Failed(r.seeking->SetRate(-1.0)));
    ASSERT_EQ(r.control->Run(), S_OK);
    ASSERT_TRUE(Succeeded(r.seeking->SetRate(2.0)));
    // Twice as fast: 2 s of media run out well before 2 s pass (the deadline is only a guard).
    MediaEvent event;
    ASSERT_EQ(r.events->GetEvent(event, 5000), S_OK);
    EXPECT_EQ(event.code, EC_COMPLETE);

    EXPECT_EQ(r.audio->SetVolume(0), S_OK);
    EXPECT_EQ(r.audio->SetVolume(-10000), S_OK);
    EXPECT_TRUE(Failed(r.audio->SetVolume(1)));
    EXPECT_TRUE(Failed(r.audio->SetVolume(-10001)));
}

TEST_F(GstMediaGraphTest, AudioOnlyFileHasNoVideoInterfaces) {
    Rendered r = RenderWav(kPhone, 8000);
    bool visible = false;
    int width = 0;
    int height = 0;
    Rect rect;
    EXPECT_EQ(r.video->GetVisible(visible), E_NOINTERFACE);
    EXPECT_EQ(r.video->SetVisible(false), E_NOINTERFACE);
    EXPECT_EQ(r.video->SetOwner(kPreview), E_NOINTERFACE);
    EXPECT_EQ(r.video->SetMessageDrain(kPreview), E_NOINTERFACE);
    EXPECT_EQ(r.video->SetWindowPosition(0, 0, 10, 10), E_NOINTERFACE);
    EXPECT_EQ(r.video->GetWindowPosition(rect), E_NOINTERFACE);
    EXPECT_EQ(r.basicVideo->GetVideoSize(width, height), E_NOINTERFACE);
}

// The native size has the pixel aspect applied: wide pixels widen it, tall pixels heighten it.
TEST_F(GstMediaGraphTest, VideoSizeAppliesPixelAspect) {
    struct Case {
        int width, height, parN, parD;
        int expectWidth, expectHeight;
    };
    const Case cases[] = {
        {160, 120, 1, 1, 160, 120}, {160, 120, 2, 1, 320, 120}, {160, 120, 1, 2, 160, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parN << ":" << c.parD);
        const auto path = folder / "video.avi";
        ASSERT_TRUE(test::MakeRawVideoAvi(path, c.width, c.height, c.parN, c.parD));
        Rendered r;
        ASSERT_EQ(Render(path.string(), r), S_OK);
        int width = 0;
        int height = 0;
        ASSERT_EQ(r.basicVideo->GetVideoSize(width, height), S_OK);
        EXPECT_EQ(width, c.expectWidth);
        EXPECT_EQ(height, c.expectHeight);
        bool visible = false;
        EXPECT_EQ(r.video->GetVisible(visible), S_OK);
        EXPECT_EQ(r.video->SetWindowPosition(0, 0, width, height), S_OK);
        Rect rect;
        ASSERT_EQ(r.video->GetWindowPosition(rect), S_OK);
        EXPECT_EQ(rect, (Rect{0, 0, width, height}));
    }
}

// Files that cannot be played fail both ways, cleanly, leaving the caller's length untouched.
TEST_F(GstMediaGraphTest, UnplayableFilesFailCleanly) {
    test::WavBuilder noData;
    noData.Fmt(kCd);
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"text.wav", Bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"no-data-chunk.wav", noData.Build()},
        {"empty.wav", Bytes{}},
        {"zero-samples.wav", test::MakeCanonicalWav(kCd, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write(c.name, c.bytes);
        std::int64_t length = 12345;
        EXPECT_TRUE(Failed(factory.MeasureDuration(path, length)));
        EXPECT_EQ(length, 12345);

        Rendered r;
        EXPECT_TRUE(Failed(Render(path, r)));
        // A graph that did not render refuses to run or seek.
        EXPECT_TRUE(Failed(r.control->Run()));
        EXPECT_TRUE(Failed(r.seeking->SetPositions(0)));
        EXPECT_TRUE(Failed(r.seeking->GetStopPosition(length)));
    }
    std::int64_t length = 0;
    const auto missing = (folder / "missing.wav").string();
    EXPECT_TRUE(Failed(factory.MeasureDuration(missing, length)));
    Rendered r;
    EXPECT_TRUE(Failed(Render(missing, r)));
}

// Errors of the output: an audio output that fails to start makes the file unplayable; one that
// fails when playback starts makes Run fail and queues EC_ERRORABORT with a notification.
TEST_F(GstMediaGraphTest, OutputErrorsAreReported) {
    const auto path = Write("clip.wav", test::MakeCanonicalWav(kPhone, 8000));
    for (const char* sink : {"fakesink state-error=ready-to-paused", "no-such-audio-sink"}) {
        SCOPED_TRACE(sink);
        GstMediaGraphFactory failing{windows, sink};
        std::shared_ptr<MediaGraph> graph;
        ASSERT_EQ(failing.CreateGraph(graph), S_OK);
        EXPECT_TRUE(Failed(graph->RenderFile(path)));
    }

    GstMediaGraphFactory failing{windows, "fakesink sync=true state-error=paused-to-playing"};
    Rendered r;
    ASSERT_EQ(failing.CreateGraph(r.graph), S_OK);
    ASSERT_EQ(r.graph->RenderFile(path), S_OK);
    ASSERT_EQ(r.graph->QueryMediaControl(r.control), S_OK);
    ASSERT_EQ(r.graph->QueryMediaEvents(r.events), S_OK);
    ASSERT_EQ(r.events->SetNotifyWindow(kPreview, WM_GRAPHNOTIFY, 0), S_OK);
    EXPECT_TRUE(Failed(r.control->Run()));
    MediaEvent event;
    ASSERT_EQ(r.events->GetEvent(event, 5000), S_OK);
    EXPECT_EQ(event.code, EC_ERRORABORT);
    EXPECT_TRUE(windows.WaitForPosts(1, kDeadline));
}

// Rendering, playing and dropping graphs (playing, at the end, unplayable) and measuring files
// leaves no GStreamer object alive (the leaks tracer counts them; LSan checks the rest).
TEST_F(GstMediaGraphTest, NothingIsLeftAllocated) {
    const auto good = Write("good.wav", test::MakeCanonicalWav(kPhone, 2000));
    const auto bad = Write("bad.wav", test::WavBuilder().Fmt(kPhone).Build());  // no data chunk
    auto cycle = [&] {
        std::int64_t length = 0;
        EXPECT_EQ(factory.MeasureDuration(good, length), S_OK);
        EXPECT_TRUE(Failed(factory.MeasureDuration(bad, length)));
        {
            Rendered r;
            ASSERT_EQ(Render(good, r), S_OK);
            r.events->SetNotifyWindow(kPreview, WM_GRAPHNOTIFY, 0);
            ASSERT_EQ(r.control->Run(), S_OK);
            MediaEvent event;
            ASSERT_EQ(r.events->GetEvent(event, 5000), S_OK);  // played to the end
        }
        {
            Rendered r;
            ASSERT_EQ(Render(good, r), S_OK);
            ASSERT_EQ(r.control->Run(), S_OK);  // dropped while playing
        }
        Rendered r;
        EXPECT_TRUE(Failed(Render(bad, r)));
    };
    cycle();  // loads the plugins and their one-time objects
    test::GstObjectTracker tracker;
    if (!tracker.Active()) {
        GTEST_SKIP() << "the GStreamer leaks tracer is not active";
    }
    cycle();
    // Streaming threads drop their last references just after they are joined; give them a moment.
    std::map<std::string, int> alive;
    test::PollUntil([&] { return (alive = tracker.Alive()).empty(); }, 2s);
    EXPECT_EQ(alive, (std::map<std::string, int>{}));
}

}  // namespace
}  // namespace korvane
