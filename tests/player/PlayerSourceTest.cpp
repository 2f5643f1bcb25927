// What the player hands the backend for uncompressed sample data, and how it tells that playback
// has no sound output.

#include <gtest/gtest.h>

#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

TEST_F(PlayerTest, AGivenRawSourceIsOpenedAsSampleBytesAndForgottenOnClose) {
    player = std::make_unique<TestPlayer>(platform, owner);
    const RawPcmSource raw{44, 44 + 4'000'000'000ull, kWaveFormatPcm, 2, 44100, 16, 4};
    ASSERT_TRUE(player->Open(kSongPath, raw));

    ASSERT_EQ(media.Count(fakes::MediaStep::Open), 1);
    const fakes::MediaCall& open = *media.CallsOf(fakes::MediaStep::Open).front();
    EXPECT_EQ(open.path, kSongPath);
    ASSERT_TRUE(open.samples.has_value());
    EXPECT_EQ(open.samples->dataStart, raw.dataStart);
    EXPECT_EQ(open.samples->dataEnd, raw.dataEnd);
    EXPECT_EQ(open.samples->blockAlign, raw.blockAlign);

    player->Close();
    EXPECT_FALSE(player->m_rawSource.has_value());

    // Without one, the file is opened by path alone.
    ASSERT_TRUE(OpenFile());
    ASSERT_EQ(media.Count(fakes::MediaStep::Open), 2);
    EXPECT_FALSE(media.CallsOf(fakes::MediaStep::Open).back()->samples.has_value());
}

TEST_F(PlayerTest, PlaysSilentlyOnlyWhenTheSessionFoundNoSoundOutput) {
    ASSERT_TRUE(OpenFile());
    EXPECT_FALSE(player->PlaysSilently());
    player->Close();

    fakes::FakeMediaFile silent{60 * kSecond};
    silent.audioOutput = AudioOutput::Silent;
    media.AddFile(kSongPath, silent);
    ASSERT_TRUE(OpenFile());
    EXPECT_TRUE(player->PlaysSilently());
    player->Close();
    EXPECT_FALSE(player->PlaysSilently());  // no session, nothing plays
}

}  // namespace
}  // namespace korvane::testing
