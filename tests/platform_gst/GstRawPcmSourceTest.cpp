// Sample bytes played straight from the file: sources past 2 and 4 GiB (sparse files with real
// headers, made in no time), the sample formats that take this path, and the session built on it.

#include <fcntl.h>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/gst/GstRawPcmSource.h"
#include "platform/gst/GstRuntime.h"
#include "tests/platform_gst/GstTestSupport.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using namespace std::chrono_literals;
using test::Bytes;

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
constexpr std::int64_t kMs = kUnitsPerSecond / 1000;

void PutLe(Bytes& bytes, std::size_t at, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// A sparse file: a 44-byte WAV header (its size fields hold what 32 bits can), then dataBytes of
// 16-bit stereo 44.1 kHz samples that are zero except the first and last frames, then a LIST
// chunk that must never be heard. False where the file system cannot make it.
struct SparseSource {
    std::string path;
    RawPcmSource source;
    Bytes firstFrame{0x34, 0x12, 0x78, 0x56};
    Bytes lastFrame{0xbc, 0x7a, 0xef, 0x0d};

    bool Make(const std::string& where, std::uint64_t dataBytes) {
        path = where;
        source = {44, 44 + dataBytes, kWaveFormatPcm, 2, 44100, 16, 4};
        Bytes header(44, 0);
        const auto fourcc = [&](std::size_t at, const char* id) {
            std::copy(id, id + 4, header.begin() + static_cast<std::ptrdiff_t>(at));
        };
        const auto clamp32 = [](std::uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : v; };
        fourcc(0, "RIFF");
        PutLe(header, 4, clamp32(36 + dataBytes + 16), 4);
        fourcc(8, "WAVE");
        fourcc(12, "fmt ");
        PutLe(header, 16, 16, 4);
        PutLe(header, 20, kWaveFormatPcm, 2);
        PutLe(header, 22, 2, 2);
        PutLe(header, 24, 44100, 4);
        PutLe(header, 28, std::uint64_t{44100} * 4, 4);
        PutLe(header, 32, 4, 2);
        PutLe(header, 34, 16, 2);
        fourcc(36, "data");
        PutLe(header, 40, clamp32(dataBytes), 4);
        const Bytes list{'L', 'I', 'S', 'T', 8,    0,    0,    0,
                         'I', 'N', 'F', 'O', 0xff, 0xff, 0xff, 0xff};

        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        if (fd < 0) {
            return false;
        }
        const auto at = [](std::uint64_t offset) { return static_cast<off_t>(offset); };
        const bool ok = ::ftruncate(fd, at(source.dataEnd + list.size())) == 0 &&
                        ::pwrite(fd, header.data(), header.size(), 0) == 44 &&
                        ::pwrite(fd, firstFrame.data(), 4, at(source.dataStart)) == 4 &&
                        ::pwrite(fd, lastFrame.data(), 4, at(source.dataEnd - 4)) == 4 &&
                        ::pwrite(fd, list.data(), list.size(), at(source.dataEnd)) ==
                            static_cast<ssize_t>(list.size());
        ::close(fd);
        return ok;
    }
};

// playbin playing a feeder into a fake sink as fast as it can, keeping what reaches the sink.
class Listener {
  public:
    explicit Listener(const std::shared_ptr<gst::RawPcmFeeder>& feeder) {
        playbin_ = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr)));
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        g_object_set(sink, "sync", FALSE, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(sink, "handoff", G_CALLBACK(&Listener::OnBuffer), this);
        g_signal_connect(sink, "preroll-handoff", G_CALLBACK(&Listener::OnBuffer), this);
        g_object_set(playbin_, "uri", "appsrc://", "audio-sink", sink, nullptr);
        gst::RawPcmFeeder::ConnectTo(playbin_, feeder);
    }
    ~Listener() {
        gst_element_set_state(playbin_, GST_STATE_NULL);
        gst_object_unref(playbin_);
    }

    bool Cue() {
        gst_element_set_state(playbin_, GST_STATE_PAUSED);
        return gst_element_get_state(playbin_, nullptr, nullptr, 10 * GST_SECOND) ==
               GST_STATE_CHANGE_SUCCESS;
    }
    gint64 Duration() {
        gint64 duration = -1;
        gst_element_query_duration(playbin_, GST_FORMAT_TIME, &duration);
        return duration;
    }
    bool SeekAndCue(gint64 position) {
        const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (!gst_element_seek_simple(playbin_, GST_FORMAT_TIME, flags, position)) {
            return false;
        }
        Forget();
        return Cue();
    }
    // Plays to the end: true on the end of the stream, false on an error or after 20 s.
    bool PlayToEnd() {
        gst_element_set_state(playbin_, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(playbin_);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        const bool ended = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        if (message != nullptr) {
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        return ended;
    }
    gint64 Position() {
        gint64 position = -1;
        gst_element_query_position(playbin_, GST_FORMAT_TIME, &position);
        return position;
    }

    // What the sink got since the last cue: the first and last frame and the byte count. The
    // prerolled buffer is handed over twice (preroll, then render); it is counted once.
    struct Heard {
        Bytes first;
        Bytes last;
        std::uint64_t bytes = 0;
    };
    Heard Got() {
        std::lock_guard lock(mutex_);
        return heard_;
    }

  private:
    void Forget() {
        std::lock_guard lock(mutex_);
        heard_ = {};
        lastBuffer_ = nullptr;
    }
    static void OnBuffer(GstElement*, GstBuffer* buffer, GstPad*, gpointer self) {
        auto* listener = static_cast<Listener*>(self);
        std::lock_guard lock(listener->mutex_);
        if (buffer == listener->lastBuffer_) {
            return;
        }
        listener->lastBuffer_ = buffer;
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        Heard& heard = listener->heard_;
        if (heard.bytes == 0 && map.size >= 4) {
            heard.first.assign(map.data, map.data + 4);
        }
        if (map.size >= 4) {
            heard.last.assign(map.data + map.size - 4, map.data + map.size);
        }
        heard.bytes += map.size;
        gst_buffer_unmap(buffer, &map);
    }

    GstElement* playbin_;
    std::mutex mutex_;
    Heard heard_;
    const GstBuffer* lastBuffer_ = nullptr;
};

class RawPcmSourceTest : public ::testing::Test {
  protected:
    void SetUp() override { gst::EnsureInitialized(); }

    // Opens the source's samples with callbacks that count the ends of the stream.
    std::unique_ptr<MediaSession> Open(MediaBackend& backend, const std::string& path,
                                       const RawPcmSource& samples) {
        MediaCallbacks callbacks;
        callbacks.endOfStream = [this] { ++ends; };
        callbacks.error = [this] { ++errors; };
        return backend.Open(MediaSource{path, samples}, std::move(callbacks));
    }
    // Plays the session until one more call is posted (the end of the stream), then runs what
    // has been posted.
    bool PlayUntilPosted(MediaSession& session) {
        const std::size_t before = events.PostCount();
        if (!session.Play()) {
            return false;
        }
        const bool posted = events.WaitForPosts(before + 1, 5s);
        events.RunPosted();
        return posted;
    }

    test::TempFolder folder;
    test::PostRecorder events;
    int ends = 0;
    int errors = 0;
};

// Past 2 GiB (where the WAV parser gives up), and past 4 GiB as a 64-bit source would place its
// data: the exact length, the file's first sample, a seek to one second before the end that
// hears exactly that second, its last sample and nothing of the chunk after it, and the end.
TEST_F(RawPcmSourceTest, BigSourcesAreHeardWholeAndExactly) {
    for (const std::uint64_t dataBytes : {3 * kGiB + kGiB / 2, 5 * kGiB}) {
        SCOPED_TRACE(dataBytes);
        SparseSource big;
        const std::string path = (folder / "big.wav").string();
        if (!big.Make(path, dataBytes)) {
            GTEST_SKIP() << "no sparse file of " << dataBytes << " bytes here";
        }
        const std::uint64_t frames = dataBytes / 4;
        const auto length = static_cast<gint64>(gst_util_uint64_scale(frames, GST_SECOND, 44100));
        {
            const auto feeder = gst::RawPcmFeeder::Open(big.path, big.source);
            ASSERT_TRUE(feeder);
            EXPECT_EQ(feeder->Duration(), static_cast<GstClockTime>(length));
            Listener listener(feeder);
            ASSERT_TRUE(listener.Cue());
            EXPECT_EQ(listener.Duration(), length);
            EXPECT_EQ(listener.Got().first, big.firstFrame);

            ASSERT_TRUE(listener.SeekAndCue(length - static_cast<gint64>(GST_SECOND)));
            ASSERT_TRUE(listener.PlayToEnd());
            EXPECT_EQ(listener.Position(), length);
            const Listener::Heard heard = listener.Got();
            EXPECT_EQ(heard.bytes, 44100u * 4);
            EXPECT_EQ(heard.last, big.lastFrame);
        }
        std::filesystem::remove(path);
    }
}

// The formats that play as raw samples, and those that need a parser or decoder.
TEST_F(RawPcmSourceTest, FormatsThatPlayRaw) {
    struct Case {
        std::uint16_t tag, channels, bits, blockAlign;
        const char* format;  // nullptr: not played raw
    };
    const Case cases[] = {
        {kWaveFormatPcm, 1, 8, 1, "U8"},
        {kWaveFormatPcm, 2, 16, 4, "S16LE"},
        {kWaveFormatPcm, 2, 24, 6, "S24LE"},
        {kWaveFormatPcm, 2, 20, 6, "S24LE"},  // 20 valid bits in 3 bytes
        {kWaveFormatPcm, 1, 12, 2, "S16LE"},
        {kWaveFormatPcm, 6, 32, 24, "S32LE"},
        {kWaveFormatIeeeFloat, 2, 32, 8, "F32LE"},
        {kWaveFormatIeeeFloat, 1, 64, 8, "F64LE"},
        {2, 2, 4, 2048, nullptr},                   // ADPCM
        {6, 1, 8, 1, nullptr},                      // A-law
        {kWaveFormatIeeeFloat, 2, 24, 6, nullptr},  // no 24-bit float
        {kWaveFormatPcm, 2, 16, 3, nullptr},        // frame size does not fit the channels
        {kWaveFormatPcm, 1, 24, 2, nullptr},        // more bits than the sample holds
        {kWaveFormatPcm, 0, 16, 2, nullptr},
        {kWaveFormatPcm, 1, 40, 5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + "/" + std::to_string(c.channels) + "/" +
                     std::to_string(c.bits) + "/" + std::to_string(c.blockAlign));
        const RawPcmSource source{44, 44, c.tag, c.channels, 8000, c.bits, c.blockAlign};
        GstCaps* caps = gst::RawPcmCaps(source);
        ASSERT_EQ(caps != nullptr, c.format != nullptr);
        if (caps != nullptr) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            EXPECT_STREQ(gst_structure_get_string(s, "format"), c.format);
            gint channels = 0;
            EXPECT_TRUE(gst_structure_get_int(s, "channels", &channels));
            EXPECT_EQ(channels, c.channels);
            gst_caps_unref(caps);
        }
    }
    RawPcmSource noRate{44, 48, kWaveFormatPcm, 1, 0, 16, 2};
    EXPECT_EQ(gst::RawPcmCaps(noRate), nullptr);
}

// IMA and Microsoft ADPCM play as blocks for the decoder when a block's frames are those its size
// gives and the decoder takes the block and the channels.
TEST_F(RawPcmSourceTest, AdpcmBlocksThatPlay) {
    struct Case {
        std::uint16_t tag, channels, blockAlign;
        std::uint32_t framesPerBlock;
        const char* layout;  // nullptr: not played as blocks
    };
    const Case cases[] = {
        {kWaveFormatImaAdpcm, 1, 256, 505, "dvi"},
        {kWaveFormatImaAdpcm, 2, 2048, 2041, "dvi"},
        {kWaveFormatMsAdpcm, 1, 1024, 2036, "microsoft"},
        {kWaveFormatMsAdpcm, 2, 512, 500, "microsoft"},
        {kWaveFormatImaAdpcm, 1, 256, 504, nullptr},  // not the frames 256 bytes hold
        {kWaveFormatImaAdpcm, 1, 256, 1, nullptr},
        {kWaveFormatMsAdpcm, 3, 1024, 676, nullptr},  // more channels than the decoder takes
        {kWaveFormatImaAdpcm, 1, 32, 57, nullptr},    // a block smaller than it takes
        {kWaveFormatPcm, 1, 2, 505, nullptr},         // PCM has one frame per block
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + "/" + std::to_string(c.channels) + "/" +
                     std::to_string(c.blockAlign) + "/" + std::to_string(c.framesPerBlock));
        RawPcmSource source{44, 44, c.tag, c.channels, 44100, 4, c.blockAlign};
        source.framesPerBlock = c.framesPerBlock;
        GstCaps* caps = gst::RawPcmCaps(source);
        ASSERT_EQ(caps != nullptr, c.layout != nullptr);
        if (caps != nullptr) {
            const GstStructure* s = gst_caps_get_structure(caps, 0);
            EXPECT_STREQ(gst_structure_get_name(s), "audio/x-adpcm");
            EXPECT_STREQ(gst_structure_get_string(s, "layout"), c.layout);
            gint blockAlign = 0;
            EXPECT_TRUE(gst_structure_get_int(s, "block_align", &blockAlign));
            EXPECT_EQ(blockAlign, c.blockAlign);
            gst_caps_unref(caps);
        }
    }
}

// Makes a 44.1 kHz ADPCM file with sox: 15 s of silence, then 5 s of tone. False without sox.
bool MakeWithSox(const std::string& path, const char* encoding, int channels) {
    const std::string command = "sox -q -n -r 44100 -c " + std::to_string(channels) + " -e " +
                                encoding + " '" + path + "' synth 5 sine 440 pad 15 0 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

// 20.0 s of IMA ADPCM (mono, where GStreamer's WAV parser reads half the length and plays half of
// it, and stereo) and of Microsoft ADPCM: the session's length is the file's, a seek lands where
// it was asked, and playing near the end plays on to the end; from 15 s the whole 5 s of tone is
// heard, and from the start all 20 s.
TEST_F(RawPcmSourceTest, AdpcmSourcesPlayForTheirWholeLength) {
    struct Case {
        const char* encoding;
        int channels;
    };
    const Case cases[] = {{"ima-adpcm", 1}, {"ima-adpcm", 2}, {"ms-adpcm", 1}};
    constexpr std::uint64_t kFrames = std::uint64_t{20} * 44100;
    constexpr std::uint64_t kFromFifteen = std::uint64_t{5} * 44100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.encoding) + " x" + std::to_string(c.channels));
        const std::string path = (folder / "adpcm.wav").string();
        if (!MakeWithSox(path, c.encoding, c.channels)) {
            GTEST_SKIP() << "sox is not installed: no ADPCM file to play";
        }
        const RawPcmSource source = test::BlocksOf(test::ReadFile(path));
        ASSERT_GT(source.framesPerBlock, 1u);
        ASSERT_EQ(source.frames, kFrames);
        const std::uint64_t capacity =
            (source.dataEnd - source.dataStart) / source.blockAlign * source.framesPerBlock;
        ASSERT_GE(capacity, kFrames);
        {
            GstMediaGraphFactory factory(events, "fakesink sync=true");
            auto session = Open(factory, path, source);
            ASSERT_NE(session, nullptr);
            const std::int64_t stop = session->StopPosition();
            EXPECT_EQ(stop, 20 * kUnitsPerSecond);
            ASSERT_TRUE(session->Seek(15 * kUnitsPerSecond));
            EXPECT_NEAR(static_cast<double>(session->CurrentPosition()),
                        static_cast<double>(15 * kUnitsPerSecond), 100 * kMs);
            ASSERT_TRUE(session->Seek(stop - 300 * kMs));
            const int endsBefore = ends;
            const auto started = std::chrono::steady_clock::now();
            ASSERT_TRUE(PlayUntilPosted(*session));
            EXPECT_GE(std::chrono::steady_clock::now() - started, 250ms) << "ended early";
            EXPECT_EQ(ends, endsBefore + 1);
            EXPECT_EQ(session->CurrentPosition(), stop);
        }
        const auto feeder = gst::RawPcmFeeder::Open(path, source);
        ASSERT_TRUE(feeder);
        Listener listener(feeder);
        ASSERT_TRUE(listener.Cue());
        EXPECT_EQ(listener.Duration(), static_cast<gint64>(20 * GST_SECOND));
        // Decoded 16-bit samples; the last block's unused frames may be heard too, and a seek
        // may start at the beginning of the block that holds its position.
        const std::uint64_t frameBytes = std::uint64_t{2} * static_cast<unsigned>(c.channels);
        ASSERT_TRUE(listener.SeekAndCue(static_cast<gint64>(15 * GST_SECOND)));
        ASSERT_TRUE(listener.PlayToEnd());
        const std::uint64_t fromFifteen = listener.Got().bytes / frameBytes;
        EXPECT_GE(fromFifteen, kFromFifteen);
        EXPECT_LE(fromFifteen, kFromFifteen + (capacity - kFrames) + source.framesPerBlock);
        ASSERT_TRUE(listener.SeekAndCue(0));
        ASSERT_TRUE(listener.PlayToEnd());
        const std::uint64_t whole = listener.Got().bytes / frameBytes;
        EXPECT_GE(whole, kFrames);
        EXPECT_LE(whole, capacity);
    }
    EXPECT_EQ(errors, 0);
}

// The session on a raw source past 2 GiB, at the real pace: the slider's length is exact, a seek
// near the end plays to the end and completes there, and the file plays again after a rewind.
TEST_F(RawPcmSourceTest, SessionPlaysABigSourceToItsEnd) {
    SparseSource big;
    if (!big.Make((folder / "big.wav").string(), 3 * kGiB + kGiB / 2)) {
        GTEST_SKIP() << "no sparse file here";
    }
    GstMediaGraphFactory factory(events, "fakesink sync=true");
    auto session = Open(factory, big.path, big.source);
    ASSERT_NE(session, nullptr);

    const std::uint64_t frames = (big.source.dataEnd - big.source.dataStart) / 4;
    const std::int64_t stop = session->StopPosition();
    EXPECT_EQ(stop, static_cast<std::int64_t>(frames * kUnitsPerSecond / 44100));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(session->Seek(stop - 300 * kMs));
        EXPECT_EQ(session->CurrentPosition(), stop - 300 * kMs);
        ASSERT_TRUE(PlayUntilPosted(*session));
        EXPECT_EQ(ends, round + 1);
        EXPECT_EQ(session->CurrentPosition(), stop);
        // The player's rewind after the end.
        ASSERT_TRUE(session->Stop());
        ASSERT_TRUE(session->Seek(0));
        ASSERT_TRUE(session->Pause());
    }
    EXPECT_EQ(errors, 0);
    session.reset();
    std::filesystem::remove(big.path);
}

// Every raw format negotiates with the audio chain and plays to the end; a trailing part of a
// frame is left out of the length; a format that needs the parser still plays through it.
TEST_F(RawPcmSourceTest, SessionPlaysEachRawFormatAndFallsBackForOthers) {
    GstMediaGraphFactory factory(events, "fakesink sync=false");
    struct Case {
        test::PcmFormat format;
        std::uint16_t tag;
    };
    const Case cases[] = {
        {{1, 8000, 8}, kWaveFormatPcm},        {{2, 8000, 24}, kWaveFormatPcm},
        {{6, 8000, 16}, kWaveFormatPcm},       {{2, 8000, 32}, kWaveFormatIeeeFloat},
        {{1, 8000, 64}, kWaveFormatIeeeFloat}, {{2, 8000, 16}, 0x0002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format.channels) + "x" +
                     std::to_string(c.format.bitsPerSample) + " tag " + std::to_string(c.tag));
        test::WavBuilder builder;
        builder.Fmt(c.format).Data(4000);  // half a second
        const std::string path = (folder / "clip.wav").string();
        test::WriteFile(path, builder.Build());
        const RawPcmSource samples{builder.DataOffset(),
                                   builder.DataEnd() - 1,  // a partial last frame
                                   c.tag,
                                   c.format.channels,
                                   c.format.sampleRate,
                                   c.format.bitsPerSample,
                                   c.format.BlockAlign()};
        const int endsBefore = ends;
        auto session = Open(factory, path, samples);
        ASSERT_NE(session, nullptr);
        // Raw: 3999 whole frames. Through the parser (the tag it reads is PCM): all 4000.
        const std::int64_t frames = c.tag == 0x0002 ? 4000 : 3999;
        EXPECT_EQ(session->StopPosition(), frames * kUnitsPerSecond / 8000);
        ASSERT_TRUE(PlayUntilPosted(*session));
        EXPECT_EQ(ends, endsBefore + 1);
    }
    EXPECT_EQ(errors, 0);
}

// A source whose data holds not one whole frame, or whose file is gone, cannot be played.
TEST_F(RawPcmSourceTest, SessionRefusesEmptyAndMissingSources) {
    GstMediaGraphFactory factory(events, "fakesink sync=false");
    const std::string path = (folder / "tiny.wav").string();
    test::WriteFile(path, test::MakeCanonicalWav({2, 8000, 16}, 1));
    for (const auto& [file, end] : {std::pair{path, 44 + 3}, {path + ".gone", 44 + 4}}) {
        const RawPcmSource samples{44, static_cast<std::uint64_t>(end), kWaveFormatPcm, 2, 8000, 16,
                                   4};
        EXPECT_EQ(Open(factory, file, samples), nullptr) << file;
    }
}

}  // namespace
}  // namespace korvane
