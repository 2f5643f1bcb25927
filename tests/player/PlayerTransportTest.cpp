/*
 * Drives the player's transport controls against a fake media backend and checks which session
 * calls result, which state the player ends in and what the preview caption says. The table test
 * opens a file, uses the player's own buttons to reach a starting state, performs one operation
 * and compares the calls made from that point on. The plain tests after it cover what a row can't
 * express: playback time advanced through the fake event loop, session calls that are refused, and
 * a player that has no session.
 */
#include <gtest/gtest.h>

#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

using fakes::MediaStep;

enum class Op { Play, Pause, Stop };

// One row: from the state from, op must make exactly calls, in that order, and leave the state to
// and the caption. An empty calls means the session must not be touched.
struct TransportCase {
    const char* name;
    PlayerState from;
    Op op;
    std::vector<MediaStep> calls;
    PlayerState to;
    const char* caption;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
    // failure would show the struct's raw bytes.
    friend void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }
};

class PlayerTransportTest : public PlayerTest, public ::testing::WithParamInterface<TransportCase> {
  protected:
    // Brings a freshly opened player into state by the buttons.
    void Reach(PlayerState state) {
        ASSERT_TRUE(OpenFile());
        // Paused can only be entered from running here, so both states begin with Play. Stopped
        // needs no button, as opening a file already leaves the player there.
        if (state == PlayerState::STATE_RUNNING || state == PlayerState::STATE_PAUSED) {
            player->Play();
        }
        if (state == PlayerState::STATE_PAUSED) {
            player->Pause();
        }
        // A row that began in the wrong state would be testing another row's transition.
        ASSERT_EQ(player->State(), state);
    }
    void Do(Op op) {
        switch (op) {
            case Op::Play:
                player->Play();
                break;
            case Op::Pause:
                player->Pause();
                break;
            case Op::Stop:
                player->Stop();
                break;
        }
    }
};

TEST_P(PlayerTransportTest, CallsTheSessionAsTheStateAsksAndRefreshesTheCaption) {
    const TransportCase& c = GetParam();
    Reach(c.from);
    // Counted after Reach, so the calls made by opening the file and by the buttons pressed on the
    // way don't show up in the comparison.
    const std::size_t before = media.Calls().size();
    // No row expects this text, so the caption check proves that the operation wrote the caption
    // anew. Otherwise PauseWhenStopped would pass on the caption left by opening the file.
    Preview()->caption = "stale";

    Do(c.op);

    EXPECT_EQ(StepsSince(media, before), c.calls);
    EXPECT_EQ(player->State(), c.to);
    EXPECT_EQ(Caption(), c.caption);
}

// The closing Pause follows the Seek so that the session rests, cued, at the start. The session is
// then paused while the player itself reports stopped.
const std::vector<MediaStep> kStopSequence{MediaStep::Stop, MediaStep::Seek, MediaStep::Pause};

// The nine rows pair each of the three starting states with each operation. Play sets the rate
// even when already running, where it leaves out the session's Play. Pause calls the session only
// from running, and Stop does nothing to it when already stopped, yet the caption is refreshed in
// those cases too. The lambda turns the row names into test names, so they must be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerTransportTest,
    ::testing::Values(TransportCase{"PlayWhenStopped",
                                    PlayerState::STATE_STOPPED,
                                    Op::Play,
                                    {MediaStep::Play, MediaStep::SetRate},
                                    PlayerState::STATE_RUNNING,
                                    "song.wav  "},
                      TransportCase{"PlayWhenPaused",
                                    PlayerState::STATE_PAUSED,
                                    Op::Play,
                                    {MediaStep::Play, MediaStep::SetRate},
                                    PlayerState::STATE_RUNNING,
                                    "song.wav  "},
                      TransportCase{"PlayWhenRunning",
                                    PlayerState::STATE_RUNNING,
                                    Op::Play,
                                    {MediaStep::SetRate},
                                    PlayerState::STATE_RUNNING,
                                    "song.wav  "},
                      TransportCase{"PauseWhenStopped",
                                    PlayerState::STATE_STOPPED,
                                    Op::Pause,
                                    {},
                                    PlayerState::STATE_STOPPED,
                                    "song.wav  "},
                      TransportCase{"PauseWhenPaused",
                                    PlayerState::STATE_PAUSED,
                                    Op::Pause,
                                    {},
                                    PlayerState::STATE_PAUSED,
                                    "song.wav  (Paused)"},
                      TransportCase{"PauseWhenRunning",
                                    PlayerState::STATE_RUNNING,
                                    Op::Pause,
                                    {MediaStep::Pause},
                                    PlayerState::STATE_PAUSED,
                                    "song.wav  (Paused)"},
                      TransportCase{"StopWhenStopped",
                                    PlayerState::STATE_STOPPED,
                                    Op::Stop,
                                    {},
                                    PlayerState::STATE_STOPPED,
                                    "song.wav  "},
                      TransportCase{"StopWhenPaused", PlayerState::STATE_PAUSED, Op::Stop,
                                    kStopSequence, PlayerState::STATE_STOPPED, "song.wav  "},
                      TransportCase{"StopWhenRunning", PlayerState::STATE_RUNNING, Op::Stop,
                                    kStopSequence, PlayerState::STATE_STOPPED, "song.wav  "}),
    [](const ::testing::TestParamInfo<TransportCase>& test) { return test.param.name; });

TEST_F(PlayerTest, PlaySetsNormalSpeedAndStopRewindsToTheStartAndCues) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    EXPECT_EQ(media.CallsOf(MediaStep::SetRate).back()->rate, 1.0);
    events.Advance(7000);
    // Makes sure there is something to rewind: 7000 milliseconds of event loop time move the
    // session by 7 seconds.
    ASSERT_EQ(Session().Position(), 7 * kSecond);

    player->Stop();

    EXPECT_EQ(media.CallsOf(MediaStep::Seek).back()->value, 0);
    EXPECT_EQ(Session().Position(), 0);
    EXPECT_EQ(Session().State(), fakes::RunState::Paused);  // cued at the start
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
}

TEST_F(PlayerTest, RefusedSessionCallsLeaveTheStateAsItWas) {
    ASSERT_TRUE(OpenFile());

    // The 1 refuses a single call. The next Play goes through, which the STATE_RUNNING check after
    // the refused Pause relies on.
    media.Fail(MediaStep::Play, 1);
    player->Play();
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(media.Count(MediaStep::SetRate), 1);  // the rate is set all the same

    player->Play();
    media.Fail(MediaStep::Pause, 1);
    player->Pause();
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);

    // A stop counts whatever the session answers.
    media.Fail(MediaStep::Stop, 1);
    player->Stop();
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    // None of the three refusals brings up a message box.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PlayerTest, ACaptionIsRefreshedOnlyWhenTheRateCouldBeSet) {
    ASSERT_TRUE(OpenFile());
    Preview()->caption = "stale";
    media.Fail(MediaStep::SetRate, 1);
    player->Play();
    // The session's Play succeeded, so the state moves on although the rate call after it failed;
    // only the caption stays behind.
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_EQ(Caption(), "stale");
}

TEST_F(PlayerTest, TheTransportAndSeekingDoNothingWithoutASession) {
    // Built directly instead of through OpenFile, so no file has been opened and there is no
    // session.
    player = std::make_unique<TestPlayer>(platform, owner);
    player->Play();
    player->Pause();
    player->Stop();
    // With nothing to seek in, SeekTo reports success; false is kept for a seek that the session
    // refuses.
    EXPECT_TRUE(player->SeekTo(5 * kSecond));
    player->OnGraphNotify();
    player->RefreshPosition();
    EXPECT_EQ(player->State(), PlayerState::STATE_CLOSED);
    EXPECT_TRUE(media.Calls().empty());
    EXPECT_EQ(owner.ticks, 0);

    // Also once closed.
    ASSERT_TRUE(OpenFile());
    player->Close();
    // Taken after Close, so that any calls made by closing don't count.
    const std::size_t before = media.Calls().size();
    player->Play();
    player->Stop();
    EXPECT_TRUE(player->SeekTo(kSecond));
    EXPECT_EQ(media.Calls().size(), before);
    EXPECT_EQ(player->State(), PlayerState::STATE_CLOSED);
}

TEST_F(PlayerTest, SeekToSetsAnAbsolutePosition) {
    ASSERT_TRUE(OpenFile());
    const std::size_t before = media.Calls().size();

    EXPECT_TRUE(player->SeekTo(12 * kSecond));

    // A seek is a single call: no pause before it and no new rate after it.
    EXPECT_EQ(StepsSince(media, before), (std::vector<MediaStep>{MediaStep::Seek}));
    EXPECT_EQ(media.CallsOf(MediaStep::Seek).back()->value, 12 * kSecond);
    // At rest at the new place; neither the state nor the cached position moves.
    EXPECT_EQ(Session().Position(), 12 * kSecond);
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    // GetCurrentPos gives the player's cached position, not the session's, so it still reads 0
    // while the session is already at 12 seconds.
    EXPECT_EQ(player->GetCurrentPos(), 0);

    // The next Play starts there.
    player->Play();
    events.Advance(1000);
    // 12 seconds from the seek plus 1 second played; a start from the beginning would give 1
    // second.
    EXPECT_EQ(player->GetCurrentPos(), 13 * kSecond);
}

TEST_F(PlayerTest, SeekToANegativePositionSeeksToTheStart) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    events.Advance(3000);
    EXPECT_TRUE(player->SeekTo(-5));
    // The -5 is raised to 0 before it reaches the session.
    EXPECT_EQ(media.CallsOf(MediaStep::Seek).back()->value, 0);
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);  // plays on from there
    events.Advance(1000);
    // One second played since the seek. Had the seek been dropped, this would be 3 + 1 = 4
    // seconds.
    EXPECT_EQ(player->GetCurrentPos(), kSecond);
}

TEST_F(PlayerTest, ARefusedSeekLeavesThePlaybackWhereItWas) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    events.Advance(3000);
    media.Fail(MediaStep::Seek);

    EXPECT_FALSE(player->SeekTo(kSecond));
    // Still the 3 seconds played before the seek, not the 1 second asked for.
    EXPECT_EQ(Session().Position(), 3 * kSecond);
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace korvane::testing
