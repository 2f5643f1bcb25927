// The media backend's contract, run on the fake backend (files declared with their length, time
// on the virtual clock) and on GStreamer playing WAV files made in code through a clocked fakesink
// with Qt's event loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "tests/contracts/ContractSupport.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

// Media times are counted in units of which kUnitsPerSecond make a second, so the tests write them
// as milliseconds times kMs.
constexpr std::int64_t kMs = kUnitsPerSecond / 1000;
// One channel, 8000 frames a second, 16 bits. The frame counts given to MakeClip are read against
// this rate: 800 frames are 0.1 s, 16000 are 2 s.
const test::PcmFormat kPhone{1, 8000, 16};

std::int64_t LengthOf(std::uint32_t frames) {
    // The cast comes first so that the product is formed in 64 bits, and multiplying before
    // dividing keeps parts of a second: 4000 frames give half of kUnitsPerSecond, where 4000 /
    // 8000 alone would give 0.
    return static_cast<std::int64_t>(frames) * kUnitsPerSecond / kPhone.sampleRate;
}

class FakeMedia {
  public:
    MediaBackend& Backend() { return backend_; }
    // A playable file of frames 8 kHz mono frames.
    std::string MakeClip(const std::string& name, std::uint32_t frames) {
        // Nothing is written to disk. The declared length is all the fake is told, and the name
        // then serves as the path for Open and MeasureLength.
        backend_.AddFile(name, fakes::FakeMediaFile{LengthOf(frames)});
        return name;
    }
    // A file that is not media.
    std::string MakeText(const std::string& name) { return name; }
    // Like the name from MakeText, this one is not passed to AddFile, so to the fake both are
    // simply files it was not told of.
    std::string Missing() { return "missing.wav"; }
    MediaSource SourceOf(const std::string& path) { return MediaSource{path}; }
    bool RunUntil(const std::function<bool()>& done, int limitMs) {
        return contract::RunFakeUntil(loop_, done, limitMs);
    }

  private:
    // The loop stands before the backend because the backend's initializer takes it; members are
    // built in this order and destroyed in reverse.
    fakes::FakeEventLoop loop_;
    fakes::FakeMediaBackend backend_{loop_};
};

// GStreamer on files made in code: read by its WAV parser, or (kRawSamples) played as their
// sample bytes, as the window plays a PCM WAV.
template <bool kRawSamples>
class GstMediaOf {
  public:
    MediaBackend& Backend() { return backend_; }
    std::string MakeClip(const std::string& name, std::uint32_t frames) {
        const auto path = folder_ / name;
        test::WriteFile(path, test::MakeCanonicalWav(kPhone, frames));
        return path.string();
    }
    std::string MakeText(const std::string& name) {
        const auto path = folder_ / name;
        // The file exists and can be read, so the backend has to refuse it for its content and not
        // because opening it failed.
        test::WriteFile(path, test::Bytes{'n', 'o', 't', ' ', 'm', 'e', 'd', 'i', 'a', '\n'});
        return path.string();
    }
    std::string Missing() { return (folder_ / "missing.wav").string(); }
    MediaSource SourceOf(const std::string& path) {
        MediaSource source{path};
        std::error_code error;
        // The error_code overload does not throw. For a missing file or an empty path it sets
        // error, and the source goes on with its path alone, so that refusing it is left to the
        // backend.
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        // The text file fails the .wav test and is handed over by path in the raw variant too. A
        // file no longer than its header has no samples to describe.
        if (kRawSamples && path.ends_with(".wav") && !error && size > kHeader) {
            // The header's 44 bytes are skipped and the format comes from kPhone, as the file's
            // own header is not read here. For 4000 frames of 2 bytes, size is 44 + 8000 = 8044.
            source.samples = RawPcmSource{kHeader,
                                          size,
                                          kWaveFormatPcm,
                                          kPhone.channels,
                                          kPhone.sampleRate,
                                          kPhone.bitsPerSample,
                                          kPhone.BlockAlign()};
        }
        return source;
    }
    bool RunUntil(const std::function<bool()>& done, int limitMs) {
        return contract::RunQtUntil(done, limitMs);
    }

  private:
    static constexpr std::uint64_t kHeader = 44;  // a canonical header
    // Declared first and so destroyed last: the clips stay on disk until the backend that may be
    // reading them is gone.
    test::TempFolder folder_;
    qt::QtEventLoop loop_;
    // The fakesink throws the samples away, but with sync=true it waits for each buffer's time on
    // the clock. A 0.3 s clip therefore takes about 0.3 s to play, with no sound device needed.
    GstMediaGraphFactory backend_{loop_, "fakesink sync=true"};
};
using GstMedia = GstMediaOf<false>;
using GstRawMedia = GstMediaOf<true>;

template <typename Media>
class MediaBackendContract : public ::testing::Test {
  protected:
    // The callbacks do nothing but count, and they hold this, so a session must not outlive the
    // fixture. The tests keep theirs in a local variable, which goes before the fixture does.
    std::unique_ptr<MediaSession> Open(const std::string& path) {
        MediaCallbacks callbacks;
        callbacks.endOfStream = [this] { ++ends_; };
        callbacks.error = [this] { ++errors_; };
        return media_.Backend().Open(media_.SourceOf(path), std::move(callbacks));
    }
    // The longest stretch a test plays is 0.5 s. Five seconds leave room for a slow start, and a
    // stream whose end is not reported fails the test instead of hanging it.
    bool RunUntil(const std::function<bool()>& done, int limitMs = 5000) {
        return media_.RunUntil(done, limitMs);
    }

    Media media_;
    int ends_ = 0;
    int errors_ = 0;
};

using Backends = ::testing::Types<FakeMedia, GstMedia, GstRawMedia>;
// Each test body below is compiled and run once for each of the three backends, so its tolerances
// and limits have to suit all of them.
TYPED_TEST_SUITE(MediaBackendContract, Backends);

TYPED_TEST(MediaBackendContract, FilesThatCannotBePlayedAreNotOpenedNorMeasured) {
    for (const std::string& path :
         {this->media_.Missing(), this->media_.MakeText("notes.txt"), std::string()}) {
        SCOPED_TRACE(path);
        // The refusal has to show at once as a null session, not later through the error callback.
        EXPECT_EQ(this->Open(path), nullptr);
        EXPECT_EQ(this->media_.Backend().MeasureLength(path), std::nullopt);
    }
}

TYPED_TEST(MediaBackendContract, OpenedFileRestsAtItsStartWithItsLengthAndNoVideo) {
    const std::string clip = this->media_.MakeClip("clip.wav", 4000);  // 0.5 s
    // Measured without a session, and compared exactly: the length has to follow from the number
    // of frames, not from an estimate.
    EXPECT_EQ(this->media_.Backend().MeasureLength(clip), LengthOf(4000));
    auto session = this->Open(clip);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->StopPosition(), LengthOf(4000));
    EXPECT_EQ(session->CurrentPosition(), 0);
    EXPECT_EQ(session->GetVideoSize(), std::nullopt);
    // A condition that stays false makes RunUntil use up its whole limit. This is how the tests
    // let time pass, so the result is ignored.
    this->RunUntil([] { return false; }, 100);
    EXPECT_EQ(session->CurrentPosition(), 0) << "not playing until asked";
}

TYPED_TEST(MediaBackendContract, PlaysToTheEndAndSaysSoOnce) {
    auto session = this->Open(this->media_.MakeClip("clip.wav", 2400));  // 0.3 s
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->Play());
    // No loop has been run since Play, so an end counted here could only have come from inside the
    // call.
    EXPECT_EQ(this->ends_, 0) << "the end is posted, never reported from inside a call";
    ASSERT_TRUE(this->RunUntil([&] { return this->ends_ > 0; }));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()),
                static_cast<double>(session->StopPosition()), 20 * kMs);
    // Time for a second, unwanted report to arrive before the count is checked.
    this->RunUntil([] { return false; }, 100);
    EXPECT_EQ(this->ends_, 1);
    EXPECT_EQ(this->errors_, 0);
}

TYPED_TEST(MediaBackendContract, SeeksAreKeptWithinTheFileAndPlayOnFromThere) {
    auto session = this->Open(this->media_.MakeClip("clip.wav", 16000));  // 2 s
    ASSERT_NE(session, nullptr);
    // Paused, the position cannot run on between a seek and the reading after it.
    ASSERT_TRUE(session->Pause());
    // Pairs of the position asked for and the one expected: before the start gives 0, 100 s gives
    // the clip's end at 2 s, and the last pair checks that the start can be reached again from
    // there.
    const std::pair<std::int64_t, std::int64_t> seeks[] = {
        {1200 * kMs, 1200 * kMs},
        {-5, 0},
        {100 * kUnitsPerSecond, 2000 * kMs},
        {0, 0},
    };
    for (const auto& [asked, at] : seeks) {
        SCOPED_TRACE(asked);
        ASSERT_TRUE(session->Seek(asked));
        EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), static_cast<double>(at),
                    10 * kMs);
    }
    // From 1.8 s, playing reaches the end in about 0.2 s.
    ASSERT_TRUE(session->Seek(1800 * kMs));
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(this->RunUntil([&] { return this->ends_ > 0; }));
    EXPECT_EQ(this->errors_, 0);
}

TYPED_TEST(MediaBackendContract, ARangeEndsTheStreamAtItsEndUntilASeekLiftsIt) {
    auto session = this->Open(this->media_.MakeClip("clip.wav", 16000));  // 2 s
    ASSERT_NE(session, nullptr);
    EXPECT_FALSE(session->SeekRange(500 * kMs, 500 * kMs)) << "an empty range";
    EXPECT_FALSE(session->SeekRange(500 * kMs, 100 * kMs)) << "a reversed range";
    // The two refused ranges must not have moved the position either.
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 0.0, 10 * kMs);

    ASSERT_TRUE(session->SeekRange(400 * kMs, 700 * kMs));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 400.0 * kMs, 10 * kMs);
    ASSERT_TRUE(session->Play());
    ASSERT_TRUE(this->RunUntil([&] { return this->ends_ > 0; }));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 700.0 * kMs, 20 * kMs);
    this->RunUntil([] { return false; }, 100);
    // Still one after another 100 ms: stopping at 0.7 s is reported once, like the end of a file.
    EXPECT_EQ(this->ends_, 1);

    // Again from the range's start, still playing: it ends there once more.
    ASSERT_TRUE(session->SeekRange(400 * kMs, 700 * kMs));
    // The count is not reset within the test, so each wait asks for one more than the last. No
    // Play is needed, as SeekRange leaves a playing session playing.
    ASSERT_TRUE(this->RunUntil([&] { return this->ends_ > 1; }));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 700.0 * kMs, 20 * kMs);

    // A seek plays on past the range, to the end of the file.
    ASSERT_TRUE(session->Seek(1500 * kMs));
    // Were the old range still in force, its end at 0.7 s would lie behind the new position of 1.5
    // s. The end has to come at 2 s instead.
    ASSERT_TRUE(this->RunUntil([&] { return this->ends_ > 2; }));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 2000.0 * kMs, 20 * kMs);
    // A range past the end is kept within the file.
    ASSERT_TRUE(session->SeekRange(1800 * kMs, 100 * kUnitsPerSecond));
    ASSERT_TRUE(this->RunUntil([&] { return this->ends_ > 3; }));
    EXPECT_NEAR(static_cast<double>(session->CurrentPosition()), 2000.0 * kMs, 20 * kMs);
    EXPECT_EQ(this->errors_, 0);
}

TYPED_TEST(MediaBackendContract, NothingIsReportedAfterTheSessionIsGone) {
    auto session = this->Open(this->media_.MakeClip("clip.wav", 800));  // 0.1 s
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->Play());
    // Destroyed right after Play, before any loop has run, while the stream is starting and its
    // end is still to come.
    session.reset();
    // Three times the clip's length, so an end that was still due or already posted would be
    // counted by now.
    this->RunUntil([] { return false; }, 300);
    EXPECT_EQ(this->ends_, 0);
    EXPECT_EQ(this->errors_, 0);
}

}  // namespace
}  // namespace korvane
