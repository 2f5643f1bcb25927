// The GStreamer media session, playing WAV files made in code through "fakesink sync=true", so that
// playback runs at the real pace without a sound card.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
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

// Only a hang reaches these bounds, however busy the machine (the sanitizers and the leak tracer
// slow GStreamer down many times over).
constexpr auto kDeadline = 120s;
constexpr GstWaits kPatientWaits{120'000, 120'000, 120'000};
constexpr std::int64_t kMs = kUnitsPerSecond / 1000;

const PcmFormat kCd{2, 44100, 16};
const PcmFormat kPhone{1, 8000, 16};

class GstMediaGraphTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& name, const Bytes& bytes) {
        const auto path = folder / name;
        test::WriteFile(path, bytes);
        return path.string();
    }

    // Opens path with callbacks that count what the session reports.
    std::unique_ptr<MediaSession> Open(const std::string& path, MediaBackend& backend) {
        MediaCallbacks callbacks;
        callbacks.endOfStream = [this] { ++ends; };
        callbacks.error = [this] { ++errors; };
        return backend.Open(MediaSource{path}, std::move(callbacks));
    }
    std::unique_ptr<MediaSession> Open(const std::string& path) { return Open(path, factory); }

    std::unique_ptr<MediaSession> OpenWav(const PcmFormat& format, std::uint32_t frames) {
        auto session = Open(Write("clip.wav", test::MakeCanonicalWav(format, frames)));
        EXPECT_NE(session, nullptr);
        return session;
    }

    // Waits for the count-th posted call and runs what has been posted.
    bool WaitAndRun(std::size_t count) {
        const bool posted = events.WaitForPosts(count, kDeadline);
        events.RunPosted();
        return posted;
    }

    test::TempFolder folder;
    test::PostRecorder events;
    GstMediaGraphFactory factory{events, "fakesink sync=true", kPatientWaits};
    int ends = 0;
    int errors = 0;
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

        const std::optional<std::int64_t> measured = factory.MeasureLength(path);
        ASSERT_TRUE(measured.has_value());
        EXPECT_NEAR(static_cast<double>(*measured), static_cast<double>(exact), 1);
        EXPECT_EQ(*measured / kUnitsPerSecond, dataBytes / c.format.ByteRate());

        auto session = Open(path);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->StopPosition(), *measured);
    }
}

// A new session is cued at the start and not playing.
TEST_F(GstMediaGraphTest, OpenedSessionRestsAtStart) {
    auto session = OpenWav(kPhone, 16000);
    EXPECT_EQ(session->CurrentPosition(), 0);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(session->CurrentPosition(), 0);
    EXPECT_EQ(events.PostCount(), 0u);
}

TEST_F(GstMediaGraphTest, PlayAdvancesAndPauseHolds) {
    auto session = OpenWav(kCd, 2 * 44100);
    ASSERT_TRUE(session->Play());
    EXPECT_TRUE(test::PollUntil([&] { return session->CurrentPosition() > 100 * kMs; }, kDeadline));

    ASSERT_TRUE(session->Pause());
    // Once paused, the position stays put (let the pause settle before taking the reference).
    std::this_thread::sleep_for(100ms);
    const std::int64_t held = session->CurrentPosition();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(session->CurrentPosition(), held);

    ASSERT_TRUE(session->Play());
    EXPECT_TRUE(test::PollUntil([&] { return session->CurrentPosition() > held; }, kDeadline));
}

TEST_F(GstMediaGraphTest, SeekWhilePausedRestsAtTarget) {
    auto session = OpenWav(kPhone, 16000);
    ASSERT_TRUE(session->Seek(1200 * kMs));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 1200 * kMs, 10 * kMs);
    std::this_thread::sleep_for(100ms);
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 1200 * kMs, 10 * kMs);

    // Negative positions mean the start; positions past the end mean the end.
    ASSERT_TRUE(session->Seek(-5));
    EXPECT_EQ(session->CurrentPosition(), 0);
    ASSERT_TRUE(session->Seek(100 * kUnitsPerSecond));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()),
                static_cast<double>(session->StopPosition()), 10 * kMs);
}

TEST_F(GstMediaGraphTest, SeekWhilePlayingPlaysOnFromTarget) {
    auto session = OpenWav(kPhone, 16000);
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(test::PollUntil([&] { return session->CurrentPosition() > 0; }, kDeadline));
    ASSERT_TRUE(session->Seek(1000 * kMs));
    EXPECT_GE(session->CurrentPosition(), 1000 * kMs - 10 * kMs);
    EXPECT_TRUE(
        test::PollUntil([&] { return session->CurrentPosition() > 1050 * kMs; }, kDeadline));
}

// The player's stop: Stop, rewind to 0, Pause. The session rests at 0 and plays again from there.
TEST_F(GstMediaGraphTest, StopKeepsTheSessionSeekable) {
    auto session = OpenWav(kPhone, 16000);
    ASSERT_TRUE(session->Seek(1000 * kMs));
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(
        test::PollUntil([&] { return session->CurrentPosition() > 1000 * kMs; }, kDeadline));

    ASSERT_TRUE(session->Stop());
    ASSERT_TRUE(session->Seek(0));
    ASSERT_TRUE(session->Pause());
    EXPECT_EQ(session->CurrentPosition(), 0);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(session->CurrentPosition(), 0);

    ASSERT_TRUE(session->Play());
    EXPECT_TRUE(test::PollUntil([&] { return session->CurrentPosition() > 0; }, kDeadline));
}

// The end of the stream is posted from GStreamer's thread and reported on the thread that runs
// the posted calls; rewinding after it lets the file play to the end again.
TEST_F(GstMediaGraphTest, EndOfStreamIsPostedToTheEventLoop) {
    auto session = OpenWav(kPhone, 16000);
    ASSERT_TRUE(session->Seek(1800 * kMs));
    ASSERT_TRUE(session->Play());

    ASSERT_TRUE(events.WaitForPosts(1, kDeadline));
    EXPECT_EQ(ends, 0);  // nothing before the event loop runs the call
    events.RunPosted();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()),
                static_cast<double>(session->StopPosition()), 20 * kMs);

    // Rewind as the player does, then play the last bit again.
    ASSERT_TRUE(session->Stop());
    ASSERT_TRUE(session->Seek(0));
    ASSERT_TRUE(session->Pause());
    EXPECT_EQ(session->CurrentPosition(), 0);
    ASSERT_TRUE(session->Seek(1900 * kMs));
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(WaitAndRun(2));
    EXPECT_EQ(ends, 2);
}

// A data chunk of odd size is followed by a pad byte; such a file plays to its end like any other.
TEST_F(GstMediaGraphTest, OddSizedDataChunkPlaysToTheEnd) {
    auto session = OpenWav({1, 8000, 8}, 8001);
    ASSERT_TRUE(session->Seek(session->StopPosition()));  // the slider's right end
    ASSERT_TRUE(session->Seek(900 * kMs));
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(WaitAndRun(1));
    EXPECT_EQ(ends, 1);
    EXPECT_GT(session->CurrentPosition(), 1000 * kMs);
}

// A call posted just before the session went does nothing when it runs.
TEST_F(GstMediaGraphTest, CallbacksOfASessionThatIsGoneDoNothing) {
    auto session = OpenWav(kPhone, 16000);
    ASSERT_TRUE(session->Seek(1900 * kMs));
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(events.WaitForPosts(1, kDeadline));
    session.reset();
    EXPECT_EQ(events.RunPosted(), 1);
    EXPECT_EQ(ends, 0);
}

TEST_F(GstMediaGraphTest, Rate) {
    auto session = OpenWav(kPhone, 16000);
    EXPECT_TRUE(session->SetRate(1.0));
    EXPECT_FALSE(session->SetRate(0.0));
    EXPECT_FALSE(session->SetRate(-1.0));
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(session->SetRate(2.0));
    // Twice as fast: 2 s of media run out well before 2 s pass (the deadline is only a guard).
    ASSERT_TRUE(WaitAndRun(1));
    EXPECT_EQ(ends, 1);
}

TEST_F(GstMediaGraphTest, AudioOnlyFileHasNoVideo) {
    auto session = OpenWav(kPhone, 8000);
    EXPECT_EQ(session->GetVideoSize(), std::nullopt);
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
        auto session = Open(path.string());
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->GetVideoSize(), (VideoSize{c.expectWidth, c.expectHeight}));
    }
}

// Files that cannot be played fail both ways, cleanly.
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
        EXPECT_EQ(factory.MeasureLength(path), std::nullopt);
        EXPECT_EQ(Open(path), nullptr);
    }
    const auto missing = (folder / "missing.wav").string();
    EXPECT_EQ(factory.MeasureLength(missing), std::nullopt);
    EXPECT_EQ(Open(missing), nullptr);
}

// Errors of the output: an audio output that fails to start makes the file unplayable; one that
// fails when playback starts makes Play fail and posts the error.
TEST_F(GstMediaGraphTest, OutputErrorsAreReported) {
    const auto path = Write("clip.wav", test::MakeCanonicalWav(kPhone, 8000));
    for (const char* sink : {"fakesink state-error=ready-to-paused", "no-such-audio-sink"}) {
        SCOPED_TRACE(sink);
        GstMediaGraphFactory failing{events, sink};
        EXPECT_EQ(Open(path, failing), nullptr);
    }
    events.RunPosted();
    errors = 0;

    GstMediaGraphFactory failing{events, "fakesink sync=true state-error=paused-to-playing"};
    auto session = Open(path, failing);
    ASSERT_NE(session, nullptr);
    const std::size_t before = events.PostCount();
    EXPECT_FALSE(session->Play());
    ASSERT_TRUE(WaitAndRun(before + 1));
    EXPECT_GE(errors, 1);
    EXPECT_EQ(ends, 0);
}

// Opening, playing and dropping sessions (playing, at the end, unplayable) and measuring files
// leaves no GStreamer object alive (the leaks tracer counts them; LSan checks the rest).
TEST_F(GstMediaGraphTest, NothingIsLeftAllocated) {
    const auto good = Write("good.wav", test::MakeCanonicalWav(kPhone, 2000));
    const auto bad = Write("bad.wav", test::WavBuilder().Fmt(kPhone).Build());  // no data chunk
    auto cycle = [&] {
        EXPECT_TRUE(factory.MeasureLength(good).has_value());
        EXPECT_FALSE(factory.MeasureLength(bad).has_value());
        {
            auto session = Open(good);
            ASSERT_NE(session, nullptr);
            const std::size_t before = events.PostCount();
            ASSERT_TRUE(session->Play());
            ASSERT_TRUE(WaitAndRun(before + 1));  // played to the end
        }
        {
            auto session = Open(good);
            ASSERT_NE(session, nullptr);
            ASSERT_TRUE(session->Play());  // dropped while playing
        }
        EXPECT_EQ(Open(bad), nullptr);
        events.RunPosted();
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
