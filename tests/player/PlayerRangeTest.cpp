// Playing a range of the file: once, stopping at its end, or over and over, on the fake media
// graph and the virtual clock.

#include <gtest/gtest.h>

#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

using fakes::RunState;

class PlayerRangeTest : public PlayerTest {
  protected:
    void SetUp() override { ASSERT_TRUE(OpenFile()); }  // 60 s
    std::int64_t Position() const { return Session().Position(); }
};

TEST_F(PlayerRangeTest, ARangeStopsPausedAtItsEndAndPlayGoesOnFromThere) {
    ASSERT_TRUE(player->PlayRange(10 * kSecond, 12 * kSecond, false));
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_EQ(Position(), 10 * kSecond);
    events.Advance(1000);
    EXPECT_EQ(Position(), 11 * kSecond);

    events.Advance(3000);  // the end at 12 s
    EXPECT_EQ(player->State(), PlayerState::STATE_PAUSED);
    EXPECT_FALSE(player->PlaysRange());
    EXPECT_EQ(Position(), 12 * kSecond);
    EXPECT_EQ(Session().State(), RunState::Paused);
    EXPECT_EQ(Caption(), "song.wav  (Paused)");

    // Play goes on past the range's end; Stop rewinds.
    player->Play();
    events.Advance(2000);
    EXPECT_EQ(Position(), 14 * kSecond);
    player->Stop();
    EXPECT_EQ(Position(), 0);
}

TEST_F(PlayerRangeTest, ALoopStartsAgainAtEveryEndUntilStopped) {
    ASSERT_TRUE(player->PlayRange(20 * kSecond, 21 * kSecond, true));
    EXPECT_TRUE(player->LoopsRange());
    events.Advance(2500);  // two ends, half way through the third time
    EXPECT_EQ(player->RangeRepeats(), 2);
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_EQ(Position(), 20 * kSecond + kSecond / 2);

    // Pause and Play keep the loop.
    player->Pause();
    events.Advance(5000);
    player->Play();
    events.Advance(1000);
    EXPECT_EQ(player->RangeRepeats(), 3);
    EXPECT_TRUE(player->LoopsRange());

    player->Stop();
    EXPECT_FALSE(player->PlaysRange());
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(Position(), 0);
}

TEST_F(PlayerRangeTest, ASeekLetsGoOfTheRange) {
    ASSERT_TRUE(player->PlayRange(20 * kSecond, 21 * kSecond, true));
    player->SeekTo(50 * kSecond);
    EXPECT_FALSE(player->PlaysRange());
    events.Advance(11'000);  // to the end of the file, which rewinds as always
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(Position(), 0);
}

TEST_F(PlayerRangeTest, ARefusedRangeChangesNothing) {
    player->Play();
    events.Advance(3000);
    EXPECT_FALSE(player->PlayRange(5 * kSecond, 5 * kSecond, false));
    media.Fail(fakes::MediaStep::SeekRange, 1);
    EXPECT_FALSE(player->PlayRange(5 * kSecond, 6 * kSecond, false));
    EXPECT_FALSE(player->PlaysRange());
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_EQ(Position(), 3 * kSecond);

    player->Close();
    EXPECT_FALSE(player->PlayRange(5 * kSecond, 6 * kSecond, false));
}

}  // namespace
}  // namespace korvane::testing
