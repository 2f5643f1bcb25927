/*
 * Checks how the player reacts to passing time and to events from its media session. A tick each
 * second refreshes the cached positions and tells the owner, whether the player runs, is paused or
 * is stopped. The end of the stream stops and rewinds it, while an error leaves it running. Time
 * moves only through events.Advance, and posted events can be handed over with
 * events.DeliverPosted, so the tests can expect exact counts.
 */
#include <gtest/gtest.h>

#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

using fakes::MediaStep;

TEST_F(PlayerTest, EverySecondThePositionsAreRefreshedAndTheOwnerTold) {
    ASSERT_TRUE(OpenFile());
    player->Play();

    for (int second = 1; second <= 3; ++second) {
        events.Advance(1000);
        EXPECT_EQ(player->GetCurrentPos(), second * kSecond);
        EXPECT_EQ(player->GetStopPos(), 60 * kSecond);
        EXPECT_EQ(owner.ticks, second);
        // The tick carries the positions.
        EXPECT_EQ(owner.position, second * kSecond);
        EXPECT_EQ(owner.stop, 60 * kSecond);
    }

    // Between ticks the cached value stays as it was, and reading it asks the session nothing.
    events.Advance(600);
    const std::size_t before = media.Calls().size();
    EXPECT_EQ(player->GetCurrentPos(), 3 * kSecond);
    EXPECT_EQ(player->GetStopPos(), 60 * kSecond);
    EXPECT_EQ(media.Calls().size(), before);
}

TEST_F(PlayerTest, PausedAndStoppedPlayersStillTickWithUnchangedPositions) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    events.Advance(2000);
    player->Pause();
    events.Advance(3000);
    // Two ticks while playing and three while paused; the position stays at the 2 s reached before
    // the pause.
    EXPECT_EQ(owner.ticks, 5);
    EXPECT_EQ(player->GetCurrentPos(), 2 * kSecond);

    player->Stop();
    events.Advance(1000);
    EXPECT_EQ(owner.ticks, 6);
    EXPECT_EQ(player->GetCurrentPos(), 0);
}

TEST_F(PlayerTest, TheTickReadsTheStopPositionThenTheCurrentOne) {
    ASSERT_TRUE(OpenFile());
    // Taken after opening, so the steps of the opening itself are left out of the comparison.
    const std::size_t before = media.Calls().size();
    events.Advance(1000);
    EXPECT_EQ(StepsSince(media, before),
              (std::vector<MediaStep>{MediaStep::StopPosition, MediaStep::CurrentPosition}));
}

TEST_F(PlayerTest, TheEndOfTheStreamStopsRewindsAndCues) {
    // A length of 2.5 s puts the end between two ticks. The tick at 2 s still sees playback, and
    // the one at 3 s already reads the rewound position 0.
    media.AddFile("/music/short.wav",
                  fakes::FakeMediaFile{static_cast<std::int64_t>(2.5 * kSecond)});
    ASSERT_TRUE(OpenFile("/music/short.wav"));
    player->Play();
    events.Advance(2000);
    EXPECT_EQ(player->GetCurrentPos(), 2 * kSecond);

    events.Advance(1000);  // the end at 2.5 s, then the tick at 3 s

    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    // The player counts as stopped while its session is paused at 0, ready for the next Play.
    EXPECT_EQ(Session().State(), fakes::RunState::Paused);
    EXPECT_EQ(Session().Position(), 0);
    EXPECT_EQ(player->GetCurrentPos(), 0);
    EXPECT_EQ(Caption(), "short.wav  ");
    // Not looped, not closed: the window and the tick stay.
    EXPECT_NE(player->PreviewWindow(), nullptr);
    EXPECT_EQ(owner.closeRequests, 0);
    events.Advance(1000);
    // Two ticks before the end, one in the second that contains it and one after: the end does not
    // interrupt the ticking.
    EXPECT_EQ(owner.ticks, 4);
    EXPECT_EQ(player->GetCurrentPos(), 0);

    // Play starts again from the beginning.
    player->Play();
    events.Advance(1000);
    EXPECT_EQ(player->GetCurrentPos(), kSecond);
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
}

TEST_F(PlayerTest, ASecondEndOfStreamFindsThePlayerStopped) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    events.Advance(1000);
    // Both ends are queued before either is delivered, so the second is already on its way when
    // the first stops the player.
    Session().PostEndOfStream();
    Session().PostEndOfStream();

    events.DeliverPosted();

    // The first end stops; the second finds the player stopped and only refreshes the caption.
    EXPECT_EQ(media.Count(MediaStep::Stop), 1);
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
}

TEST_F(PlayerTest, AnErrorWhilePlayingChangesNothing) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    const std::size_t before = media.Calls().size();
    Session().PostError();
    events.DeliverPosted();

    // An unchanged call log shows that the error made the player ask nothing of the backend, not
    // even a stop.
    EXPECT_EQ(media.Calls().size(), before);
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_EQ(Session().State(), fakes::RunState::Running);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace korvane::testing
