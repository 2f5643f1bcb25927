// What the window hands the player for a source's sample data, and the word to the user when
// playback has no sound output.

#include <optional>
#include <vector>

#include "tests/ui/SourceFixture.h"
#include "ui/Profile.h"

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

// Told once a run, at the first Play that has no sound output, by a notice that leaves the
// window usable while it is up; the sound's absence changes nothing else.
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
    EXPECT_TRUE(boxes.Shown()[0].notice);
    EXPECT_EQ(boxes.Shown()[0].owner, dlg->OwnerWindow());
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);

    // With the notice still up, the transport works and nothing more is said.
    ASSERT_EQ(boxes.OpenNotices(), 1u);
    Click(IDC_STOP);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_STOPPED);
    Click(IDC_PLAY);
    OpenSilent("quiet2.wav");
    Click(IDC_PLAY);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    boxes.CloseNotice(false);
    EXPECT_EQ(settings.Find(profile::kSection, profile::kHideNoSoundOutput), nullptr);
}

// "Do not show this again" is kept in the settings: later runs say nothing; without it, every
// run says it once.
TEST_F(SourceOutputTest, DoNotShowAgainKeepsTheNoticeAwayInLaterRuns) {
    for (const bool tick : {false, true}) {
        SCOPED_TRACE(tick);
        boxes.Clear();
        app.StartRun();
        OpenSilent(tick ? "b.wav" : "a.wav");
        Click(IDC_PLAY);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        boxes.CloseNotice(tick);
    }
    const std::string* hidden = settings.Find(profile::kSection, profile::kHideNoSoundOutput);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(*hidden, "1");

    boxes.Clear();
    app.StartRun();
    OpenSilent("c.wav");
    Click(IDC_PLAY);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);
}

// A notice still up when the window goes is never answered into a window that is gone.
TEST_F(SourceOutputTest, ANoticeLeftUpOutlivesTheWindowHarmlessly) {
    OpenSilent("quiet.wav");
    Click(IDC_PLAY);
    ASSERT_EQ(boxes.OpenNotices(), 1u);
    dlg.reset();
    boxes.CloseNotice(true);
    EXPECT_EQ(settings.Find(profile::kSection, profile::kHideNoSoundOutput), nullptr);
}

}  // namespace
}  // namespace korvane::test
