#include <gtest/gtest.h>

#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

using fakes::MediaStep;

enum class Op { Play, Pause, Stop };

struct TransportCase {
    const char* name;
    int from;
    Op op;
    std::vector<MediaStep> calls;
    int to;
    const char* caption;
    friend void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }
};

class PlayerTransportTest : public PlayerTest, public ::testing::WithParamInterface<TransportCase> {
  protected:
    // Brings a freshly opened player into state by the buttons.
    void Reach(int state) {
        ASSERT_TRUE(OpenFile());
        if (state == STATE_RUNNING || state == STATE_PAUSED) {
            player->Play();
        }
        if (state == STATE_PAUSED) {
            player->Pause();
        }
        ASSERT_EQ(player->m_nState, state);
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

TEST_P(PlayerTransportTest, CallsTheGraphAsTheStateAsksAndRefreshesTheCaption) {
    const TransportCase& c = GetParam();
    Reach(c.from);
    const std::size_t before = media.Calls().size();
    windows.SetWindowText(Preview(), "stale");

    Do(c.op);

    EXPECT_EQ(StepsSince(media, before), c.calls);
    EXPECT_EQ(player->m_nState, c.to);
    EXPECT_EQ(Caption(), c.caption);
}

const std::vector<MediaStep> kStopSequence{MediaStep::Stop, MediaStep::SetPositions,
                                           MediaStep::Pause};

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerTransportTest,
    ::testing::Values(
        TransportCase{"PlayWhenStopped",
                      STATE_STOPPED,
                      Op::Play,
                      {MediaStep::Run, MediaStep::SetRate},
                      STATE_RUNNING,
                      "song.wav  "},
        TransportCase{"PlayWhenPaused",
                      STATE_PAUSED,
                      Op::Play,
                      {MediaStep::Run, MediaStep::SetRate},
                      STATE_RUNNING,
                      "song.wav  "},
        TransportCase{"PlayWhenRunning",
                      STATE_RUNNING,
                      Op::Play,
                      {MediaStep::SetRate},
                      STATE_RUNNING,
                      "song.wav  "},
        TransportCase{
            "PauseWhenStopped", STATE_STOPPED, Op::Pause, {}, STATE_STOPPED, "song.wav  "},
        TransportCase{
            "PauseWhenPaused", STATE_PAUSED, Op::Pause, {}, STATE_PAUSED, "song.wav  (Paused)"},
        TransportCase{"PauseWhenRunning",
                      STATE_RUNNING,
                      Op::Pause,
                      {MediaStep::Pause},
                      STATE_PAUSED,
                      "song.wav  (Paused)"},
        TransportCase{"StopWhenStopped", STATE_STOPPED, Op::Stop, {}, STATE_STOPPED, "song.wav  "},
        TransportCase{"StopWhenPaused", STATE_PAUSED, Op::Stop, kStopSequence, STATE_STOPPED,
                      "song.wav  "},
        TransportCase{"StopWhenRunning", STATE_RUNNING, Op::Stop, kStopSequence, STATE_STOPPED,
                      "song.wav  "}),
    [](const ::testing::TestParamInfo<TransportCase>& info) { return info.param.name; });

TEST_F(PlayerTest, PlaySetsNormalSpeedAndStopRewindsToTheStartAndCues) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    EXPECT_EQ(media.CallsOf(MediaStep::SetRate).back()->rate, 1.0);
    windows.Advance(7000);
    ASSERT_EQ(Graph().Position(), 7 * kSecond);

    player->Stop();

    EXPECT_EQ(media.CallsOf(MediaStep::SetPositions).back()->value, 0);
    EXPECT_EQ(Graph().Position(), 0);
    EXPECT_EQ(Graph().RunState(), fakes::GraphRunState::Paused);  // cued at the start
    EXPECT_EQ(player->m_nState, STATE_STOPPED);
}

TEST_F(PlayerTest, FailedGraphCallsLeaveTheStateAsItWas) {
    ASSERT_TRUE(OpenFile());

    media.Fail(MediaStep::Run, E_FAIL, 1);
    player->Play();
    EXPECT_EQ(player->m_nState, STATE_STOPPED);
    EXPECT_EQ(media.Count(MediaStep::SetRate), 1);  // the rate is set all the same

    player->Play();
    media.Fail(MediaStep::Pause, E_FAIL, 1);
    player->Pause();
    EXPECT_EQ(player->m_nState, STATE_RUNNING);

    // A stop counts whatever the graph answers.
    media.Fail(MediaStep::Stop, E_FAIL, 1);
    player->Stop();
    EXPECT_EQ(player->m_nState, STATE_STOPPED);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PlayerTest, ACaptionIsRefreshedOnlyWhenTheRateCouldBeSet) {
    ASSERT_TRUE(OpenFile());
    windows.SetWindowText(Preview(), "stale");
    media.Fail(MediaStep::SetRate, E_FAIL, 1);
    player->Play();
    EXPECT_EQ(player->m_nState, STATE_RUNNING);
    EXPECT_EQ(Caption(), "stale");
}

TEST_F(PlayerTest, TheTransportAndSeekingDoNothingWithoutAGraph) {
    player = std::make_unique<TestPlayer>(platform, ownerHandle);
    player->Play();
    player->Pause();
    player->Stop();
    EXPECT_EQ(player->SeekTo(5 * kSecond), S_OK);
    EXPECT_EQ(player->OnGraphNotify(), S_OK);
    EXPECT_EQ(player->m_nState, STATE_CLOSED);
    EXPECT_TRUE(media.Calls().empty());

    // Also once closed.
    ASSERT_TRUE(OpenFile());
    player->Close();
    const std::size_t before = media.Calls().size();
    player->Play();
    player->Stop();
    EXPECT_EQ(player->SeekTo(kSecond), S_OK);
    EXPECT_EQ(media.Calls().size(), before);
    EXPECT_EQ(player->m_nState, STATE_CLOSED);
}

TEST_F(PlayerTest, SeekToSetsMediaTimeAndAnAbsolutePosition) {
    ASSERT_TRUE(OpenFile());
    const std::size_t before = media.Calls().size();

    EXPECT_EQ(player->SeekTo(12 * kSecond), S_OK);

    EXPECT_EQ(StepsSince(media, before),
              (std::vector<MediaStep>{MediaStep::IsFormatSupported, MediaStep::GetTimeFormat,
                                      MediaStep::SetTimeFormat, MediaStep::SetPositions}));
    EXPECT_EQ(media.CallsOf(MediaStep::IsFormatSupported).back()->argFormat, TimeFormat::MediaTime);
    EXPECT_EQ(media.CallsOf(MediaStep::SetTimeFormat).back()->argFormat, TimeFormat::MediaTime);
    EXPECT_EQ(media.CallsOf(MediaStep::SetPositions).back()->value, 12 * kSecond);
    // At rest at the new place; neither the state nor the cached position moves.
    EXPECT_EQ(Graph().Position(), 12 * kSecond);
    EXPECT_EQ(player->m_nState, STATE_STOPPED);
    EXPECT_EQ(player->GetCurrentPos(), 0);

    // The next Play starts there.
    player->Play();
    windows.Advance(1000);
    EXPECT_EQ(player->GetCurrentPos(), 13 * kSecond);
}

TEST_F(PlayerTest, SeekToANegativePositionSeeksToTheStart) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    windows.Advance(3000);
    EXPECT_EQ(player->SeekTo(-5), S_OK);
    EXPECT_EQ(media.CallsOf(MediaStep::SetPositions).back()->value, 0);
    EXPECT_EQ(player->m_nState, STATE_RUNNING);  // plays on from there
    windows.Advance(1000);
    EXPECT_EQ(player->GetCurrentPos(), kSecond);
}

TEST_F(PlayerTest, SeekToPutsBackAnotherTimeFormat) {
    media.AddFile("/music/frames.wav",
                  fakes::FakeMediaFile{60 * kSecond, 0, 0, TimeFormat::Sample});
    ASSERT_TRUE(OpenFile("/music/frames.wav"));

    media.Fail(MediaStep::SetTimeFormat, E_FAIL, 0);  // no script: every call succeeds
    EXPECT_EQ(player->SeekTo(kSecond), S_OK);
    const auto sets = media.CallsOf(MediaStep::SetTimeFormat);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[1]->argFormat, TimeFormat::Sample);
    // The seek itself was given in media time.
    EXPECT_EQ(media.CallsOf(MediaStep::SetPositions).back()->format, TimeFormat::MediaTime);
    EXPECT_EQ(Graph().Format(), TimeFormat::Sample);
}

struct SeekFailure {
    const char* name;
    MediaStep step;
    HResult scripted;
    HResult returned;
    int positionsSet;
    friend void PrintTo(const SeekFailure& c, std::ostream* os) { *os << c.name; }
};

class PlayerSeekFailureTest : public PlayerTest,
                              public ::testing::WithParamInterface<SeekFailure> {};

TEST_P(PlayerSeekFailureTest, EndsTheSeekWithTheCode) {
    const SeekFailure& f = GetParam();
    ASSERT_TRUE(OpenFile());
    media.Fail(f.step, f.scripted);

    EXPECT_EQ(player->SeekTo(kSecond), f.returned);
    EXPECT_EQ(media.Count(MediaStep::SetPositions), f.positionsSet);
    EXPECT_EQ(player->m_nState, STATE_STOPPED);
    EXPECT_TRUE(boxes.Shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, PlayerSeekFailureTest,
    ::testing::Values(SeekFailure{"MediaTimeNotSupported", MediaStep::IsFormatSupported, S_FALSE,
                                  E_NOINTERFACE, 0},
                      SeekFailure{"GetTimeFormat", MediaStep::GetTimeFormat, E_FAIL, E_FAIL, 0},
                      SeekFailure{"SetTimeFormat", MediaStep::SetTimeFormat, E_UNEXPECTED,
                                  E_UNEXPECTED, 0},
                      SeekFailure{"SetPositions", MediaStep::SetPositions, E_FAIL, E_FAIL, 1}),
    [](const ::testing::TestParamInfo<SeekFailure>& info) { return info.param.name; });

}  // namespace
}  // namespace korvane::testing
