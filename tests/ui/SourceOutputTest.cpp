// What the window hands the player for a source's sample data, and the word to the user when
// playback has no sound output.

#include <optional>
#include <vector>

#include "tests/ui/SourceFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;

class SourceOutputTest : public SourceFixture {
  protected:
    std::string OpenSilent(const std::string& name) {
        const std::string path = AddSource(name, 60 * kSecond);
        fakes::FakeMediaFile silent{60 * kSecond};
        silent.audioOutput = AudioOutput::Silent;
        media.AddFile(path, silent);
        ChooseAndOpen(path);
        return path;
    }
};

// Integer and float PCM reach the player as their sample bytes and format, from the probed
// layout (the data chunk's bounds, not the file's end); other formats are played by path.
TEST_F(SourceOutputTest, PcmSourcesArePlayedAsTheirSampleBytes) {
    struct Case {
        const char* name;
        PcmFormat format;
        std::uint16_t tagInFile;
        std::optional<std::uint16_t> rawTag;  // nullopt: rendered by path
    };
    const Case cases[] = {
        {"cd.wav", {2, 44100, 16}, 1, kWaveFormatPcm},
        {"phone.wav", {1, 8000, 8}, 1, kWaveFormatPcm},
        {"float.wav", {2, 8000, 32}, 3, kWaveFormatIeeeFloat},
        {"alaw.wav", {1, 8000, 8}, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WavBuilder builder;
        builder.Fmt(c.format).Data(16000).Chunk("LIST", Bytes(10, 'x'));
        Bytes bytes = builder.Build();
        bytes[20] = static_cast<std::uint8_t>(c.tagInFile);
        const std::string path = OpenSource(c.name, 2 * kSecond, bytes);
        const std::vector<const fakes::MediaCall*> opens = media.CallsOf(fakes::MediaStep::Open);
        ASSERT_FALSE(opens.empty());
        ASSERT_EQ(opens.back()->path, path);
        if (!c.rawTag) {
            EXPECT_FALSE(opens.back()->samples.has_value());
            continue;
        }
        ASSERT_TRUE(opens.back()->samples.has_value());
        const RawPcmSource& raw = *opens.back()->samples;
        EXPECT_EQ(raw.dataStart, builder.DataOffset());
        EXPECT_EQ(raw.dataEnd, builder.DataEnd());
        EXPECT_EQ(raw.formatTag, *c.rawTag);
        EXPECT_EQ(raw.channels, c.format.channels);
        EXPECT_EQ(raw.sampleRate, c.format.sampleRate);
        EXPECT_EQ(raw.bitsPerSample, c.format.bitsPerSample);
        EXPECT_EQ(raw.blockAlign, c.format.BlockAlign());
    }
}

// Told once a run, at the first Play that has no sound output; the sound's absence changes
// nothing else.
TEST_F(SourceOutputTest, SilentPlaybackIsToldOnceARun) {
    OpenSource("loud.wav", 60 * kSecond);
    Click(IDC_PLAY);
    EXPECT_TRUE(boxes.Shown().empty());

    OpenSilent("quiet.wav");
    EXPECT_TRUE(boxes.Shown().empty());  // opening says nothing
    Click(IDC_PLAY);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("No sound output was found"), std::string::npos);
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);

    Click(IDC_STOP);
    Click(IDC_PLAY);
    OpenSilent("quiet2.wav");
    Click(IDC_PLAY);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

}  // namespace
}  // namespace korvane::test
