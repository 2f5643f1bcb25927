// The decoders' contract, run on the fake (files declared with their decoded frames) and on
// GStreamer decoding compressed WAVs that ffmpeg makes in the test's folder from sound made in
// code: IMA and Microsoft ADPCM from their blocks, IMA and u-law through the file's parser.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/gst/GstAudioDecoder.h"
#include "tests/fakes/FakeAudioDecoders.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

constexpr std::uint32_t kRate = 8000;
constexpr std::int64_t kFrames = kRate;  // one second
// A 400 Hz tone over [kToneFirst, kToneEnd), silence around it; the second channel at half the
// first one's level, so that the channels' order shows.
constexpr std::int64_t kToneFirst = 2000;
constexpr std::int64_t kToneEnd = 6000;
constexpr double kLevels[] = {0.5, 0.25};

double ValueAt(std::int64_t frame, int channel) {
    if (frame < kToneFirst || frame >= kToneEnd) {
        return 0;
    }
    return kLevels[channel] * std::sin(2 * M_PI * 400.0 * static_cast<double>(frame) / kRate);
}

enum class Coding { kImaBlocks, kMsBlocks, kImaParsed, kMulawParsed };

struct Sound {
    Coding coding;
    std::uint16_t channels;
    const char* name;
};

std::vector<std::int16_t> ToneSamples(int channels) {
    std::vector<std::int16_t> samples;
    for (std::int64_t f = 0; f < kFrames; ++f) {
        for (int c = 0; c < channels; ++c) {
            samples.push_back(static_cast<std::int16_t>(std::lround(ValueAt(f, c) * 32767)));
        }
    }
    return samples;
}

class FakeDecoders {
  public:
    AudioDecoders& Decoders() { return decoders_; }
    // The request for the tone in sound's coding.
    DecodeRequest MakeTone(const Sound& sound) {
        const std::string path = std::string(sound.name) + ".wav";
        decoders_.AddFile(path, {sound.channels, ToneSamples(sound.channels)});
        return {MediaSource{path}, sound.channels, kRate};
    }
    // A file that is not sound.
    DecodeRequest MakeText() {
        decoders_.AddFile("notes.txt", {1, {}, fakes::FakeDecodedFile::After::kFail});
        return {MediaSource{"notes.txt"}, 1, kRate};
    }
    // A sound far longer than a test waits for.
    DecodeRequest MakeLong() {
        decoders_.AddFile("long.wav", {1, ToneSamples(1), fakes::FakeDecodedFile::After::kStall});
        return {MediaSource{"long.wav"}, 1, kRate};
    }
    std::string Missing() { return "missing.wav"; }

  private:
    fakes::FakeAudioDecoders decoders_;
};

// The header of an IMA ADPCM mono file of blocks 256-byte blocks at kRate, its sample data left
// out: blocks of zeros are silence.
test::Bytes ImaHeader(std::uint32_t blocks) {
    constexpr std::uint32_t kBlockBytes = 256;
    constexpr std::uint32_t kBlockFrames = 505;
    test::Bytes fmt;
    test::AppendLe16(fmt, 0x11);
    test::AppendLe16(fmt, 1);
    test::AppendLe32(fmt, kRate);
    test::AppendLe32(fmt, kRate * kBlockBytes / kBlockFrames);
    test::AppendLe16(fmt, kBlockBytes);
    test::AppendLe16(fmt, 4);
    test::AppendLe16(fmt, 2);
    test::AppendLe16(fmt, kBlockFrames);
    test::Bytes fact;
    test::AppendLe32(fact, blocks * kBlockFrames);
    test::WavBuilder builder;
    builder.Chunk("fmt ", fmt)
        .Chunk("fact", fact)
        .DataHeaderOnly(std::uint64_t{blocks} * kBlockBytes);
    return builder.Build();
}

class GstDecoders {
  public:
    AudioDecoders& Decoders() { return decoders_; }
    DecodeRequest MakeTone(const Sound& sound) {
        const test::PcmFormat format{sound.channels, kRate, 16, 1};
        test::WavBuilder builder;
        builder.Fmt(format).Data(static_cast<std::uint32_t>(kFrames));
        test::Bytes pcm = builder.Build();
        const std::vector<std::int16_t> samples = ToneSamples(sound.channels);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const auto value = static_cast<std::uint16_t>(samples[i]);
            pcm[builder.DataOffset() + 2 * i] = static_cast<std::uint8_t>(value);
            pcm[builder.DataOffset() + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
        }
        const auto plain = folder_ / "plain.wav";
        const auto path = folder_ / (std::string(sound.name) + ".wav");
        test::WriteFile(plain, pcm);
        const bool ms = sound.coding == Coding::kMsBlocks;
        const bool mulaw = sound.coding == Coding::kMulawParsed;
        const std::string command = "ffmpeg -loglevel error -y -i '" + plain.string() + "' -c:a " +
                                    (ms      ? "adpcm_ms"
                                     : mulaw ? "pcm_mulaw"
                                             : "adpcm_ima_wav") +
                                    " '" + path.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << "ffmpeg makes " << path;
        DecodeRequest request{MediaSource{path.string()}, sound.channels, kRate};
        if (sound.coding == Coding::kImaBlocks || ms) {
            request.source.samples = test::BlocksOf(test::ReadFile(path));
        }
        return request;
    }
    DecodeRequest MakeText() {
        const auto path = folder_ / "notes.txt";
        test::WriteFile(path, test::Bytes(4000, 'x'));
        return {MediaSource{path.string()}, 1, kRate};
    }
    // Ten hours of IMA ADPCM silence in a sparse file, decoded from its blocks.
    DecodeRequest MakeLong() {
        constexpr std::uint32_t kBlocks = 10 * 3600 * kRate / 505;
        const auto path = folder_ / "long.wav";
        const test::Bytes header = ImaHeader(kBlocks);
        test::WriteSparseFile(path, header, header.size() + std::uint64_t{kBlocks} * 256);
        std::vector<std::uint8_t> head(header.begin(), header.end());
        head.resize(head.size() + 256, 0);
        DecodeRequest request{MediaSource{path.string()}, 1, kRate};
        request.source.samples = test::BlocksOf(head);
        request.source.samples->dataEnd =
            request.source.samples->dataStart + std::uint64_t{kBlocks} * 256;
        return request;
    }
    std::string Missing() { return (folder_ / "missing.wav").string(); }

  private:
    test::TempFolder folder_;
    GstAudioDecoders decoders_;
};

template <typename Decoders>
class AudioDecoderContract : public ::testing::Test {
  protected:
    Decoders decoders_;
};

using Implementations = ::testing::Types<FakeDecoders, GstDecoders>;
TYPED_TEST_SUITE(AudioDecoderContract, Implementations);

// The whole sound, in order, in the channels asked for: the tone where it was made at the level
// it was made, silence around it. A decoder may give the rest of a last block past the frames.
TYPED_TEST(AudioDecoderContract, DecodesTheWholeSoundInOrder) {
    if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg is not installed: no compressed WAV to decode";
    }
    const Sound sounds[] = {{Coding::kImaBlocks, 1, "ima-mono"},
                            {Coding::kImaBlocks, 2, "ima-stereo"},
                            {Coding::kMsBlocks, 2, "ms-stereo"},
                            {Coding::kImaParsed, 2, "ima-parsed"},
                            {Coding::kMulawParsed, 1, "mulaw-parsed"}};
    for (const Sound& sound : sounds) {
        SCOPED_TRACE(sound.name);
        const DecodeRequest request = this->decoders_.MakeTone(sound);
        auto decoding = this->decoders_.Decoders().Open(request);
        ASSERT_NE(decoding, nullptr);
        std::vector<std::int16_t> samples;
        std::vector<std::int16_t> run(std::size_t{1000} * sound.channels);
        std::int64_t got = 0;
        while ((got = decoding->Read(run.data(), 1000)) > 0) {
            ASSERT_LE(got, 1000);
            samples.insert(samples.end(), run.begin(),
                           run.begin() + static_cast<std::ptrdiff_t>(got * sound.channels));
        }
        ASSERT_EQ(got, 0) << "the end, not a failure";
        EXPECT_EQ(decoding->Read(run.data(), 1000), 0);
        const auto frames = static_cast<std::int64_t>(samples.size()) / sound.channels;
        ASSERT_GE(frames, kFrames);
        EXPECT_LT(frames, kFrames + 2048);
        const auto peak = [&](int channel, std::int64_t first, std::int64_t end) {
            double high = 0;
            for (std::int64_t f = first; f < end; ++f) {
                const std::int16_t s =
                    samples[static_cast<std::size_t>(f * sound.channels + channel)];
                high = std::max(high, std::abs(s / 32768.0));
            }
            return high;
        };
        for (int c = 0; c < sound.channels; ++c) {
            SCOPED_TRACE(c);
            EXPECT_NEAR(peak(c, kToneFirst + 100, kToneEnd - 100), kLevels[c], 0.05);
            EXPECT_LT(peak(c, 0, kToneFirst - 100), 0.02);
            EXPECT_LT(peak(c, kToneEnd + 100, kFrames), 0.02);
            EXPECT_GT(peak(c, kToneFirst, kToneFirst + 40), kLevels[c] / 4) << "the tone starts";
        }
    }
}

TYPED_TEST(AudioDecoderContract, WhatIsNotSoundGivesNoFrames) {
    auto& decoders = this->decoders_.Decoders();
    EXPECT_EQ(decoders.Open({MediaSource{this->decoders_.Missing()}, 1, kRate}), nullptr);
    EXPECT_EQ(decoders.Open({MediaSource{}, 1, kRate}), nullptr);
    DecodeRequest text = this->decoders_.MakeText();
    auto decoding = decoders.Open(text);
    if (decoding != nullptr) {
        std::vector<std::int16_t> run(1000);
        EXPECT_EQ(decoding->Read(run.data(), 1000), -1);
        EXPECT_EQ(decoding->Read(run.data(), 1000), -1);
    }
    text.channels = 0;
    EXPECT_EQ(decoders.Open(text), nullptr);
}

// A stop from another thread ends the reads long before the end of the sound; every later read
// fails at once.
TYPED_TEST(AudioDecoderContract, AStopFromAnotherThreadEndsTheReads) {
    auto decoding = this->decoders_.Decoders().Open(this->decoders_.MakeLong());
    ASSERT_NE(decoding, nullptr);
    std::atomic<std::int64_t> frames{0};
    std::atomic<std::int64_t> last{1};
    std::thread reader([&] {
        std::vector<std::int16_t> run(4096);
        std::int64_t got = 0;
        while ((got = decoding->Read(run.data(), 4096)) > 0) {
            frames += got;
        }
        last = got;
    });
    while (frames == 0 && last > 0) {
        std::this_thread::yield();
    }
    decoding->Stop();
    reader.join();
    EXPECT_EQ(last, -1);
    EXPECT_LT(frames, std::int64_t{3600} * kRate);
    std::vector<std::int16_t> run(16);
    EXPECT_EQ(decoding->Read(run.data(), 16), -1);
}

}  // namespace
}  // namespace korvane
