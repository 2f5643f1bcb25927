#include <gtest/gtest.h>

#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

using fakes::MediaStep;

TEST_F(PlayerTest, EverySecondThePositionsAreRefreshedAndATickIsPosted) {
    ASSERT_TRUE(OpenFile());
    player->Play();

    for (int second = 1; second <= 3; ++second) {
        windows.Advance(1000);
        EXPECT_EQ(player->GetCurrentPos(), second * kSecond);
        EXPECT_EQ(player->GetStopPos(), 60 * kSecond);
        EXPECT_EQ(owner.Count(WM_POSITIONTICK), second);
    }
    // Posted, never sent, with no data.
    int posted = 0;
    for (const auto& p : windows.PostedLog()) {
        if (p.message.id == WM_POSITIONTICK) {
            ++posted;
            EXPECT_EQ(p.window, ownerHandle);
            EXPECT_EQ(p.message.wParam, 0u);
            EXPECT_EQ(p.message.lParam, 0);
        }
    }
    EXPECT_EQ(posted, 3);

    // Between ticks the cached value stays as it was.
    windows.Advance(600);
    EXPECT_EQ(player->GetCurrentPos(), 3 * kSecond);
}

TEST_F(PlayerTest, PausedAndStoppedPlayersStillTickWithUnchangedPositions) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    windows.Advance(2000);
    player->Pause();
    windows.Advance(3000);
    EXPECT_EQ(owner.Count(WM_POSITIONTICK), 5);
    EXPECT_EQ(player->GetCurrentPos(), 2 * kSecond);

    player->Stop();
    windows.Advance(1000);
    EXPECT_EQ(owner.Count(WM_POSITIONTICK), 6);
    EXPECT_EQ(player->GetCurrentPos(), 0);
}

TEST_F(PlayerTest, TheTickReadsInMediaTimeAndPutsBackOnlyAnotherFormat) {
    ASSERT_TRUE(OpenFile());
    std::size_t before = media.Calls().size();
    windows.Advance(1000);
    EXPECT_EQ(StepsSince(media, before),
              (std::vector<MediaStep>{MediaStep::IsFormatSupported, MediaStep::GetTimeFormat,
                                      MediaStep::SetTimeFormat, MediaStep::GetStopPosition,
                                      MediaStep::GetCurrentPosition}));

    media.AddFile("/music/frames.wav",
                  fakes::FakeMediaFile{60 * kSecond, 0, 0, TimeFormat::Sample});
    ASSERT_TRUE(OpenFile("/music/frames.wav"));
    before = media.Calls().size();
    windows.Advance(1000);
    const std::vector<MediaStep> steps = StepsSince(media, before);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps.back(), MediaStep::SetTimeFormat);
    EXPECT_EQ(media.Calls().back().argFormat, TimeFormat::Sample);
    EXPECT_EQ(media.CallsOf(MediaStep::GetCurrentPosition).back()->format, TimeFormat::MediaTime);
}

struct TickFailure {
    const char* name;
    MediaStep step;
    HResult scripted;
    HResult returned;
    bool stopPosRefreshed;
    friend void PrintTo(const TickFailure& c, std::ostream* os) { *os << c.name; }
};

class PlayerTickFailureTest : public PlayerTest,
                              public ::testing::WithParamInterface<TickFailure> {};

TEST_P(PlayerTickFailureTest, EndsTheTickWithoutPostingAndTriesAgainNextSecond) {
    const TickFailure& f = GetParam();
    ASSERT_TRUE(OpenFile());
    player->Play();
    media.Fail(f.step, f.scripted, 1);

    EXPECT_EQ(player->RefreshPosition(), f.returned);
    EXPECT_EQ(player->GetStopPos(), f.stopPosRefreshed ? 60 * kSecond : 0);
    EXPECT_EQ(player->GetCurrentPos(), 0);
    windows.DeliverPosted();
    EXPECT_EQ(owner.Count(WM_POSITIONTICK), 0);
    EXPECT_TRUE(boxes.Shown().empty());

    windows.Advance(1000);
    EXPECT_EQ(owner.Count(WM_POSITIONTICK), 1);
    EXPECT_EQ(player->GetCurrentPos(), kSecond);
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, PlayerTickFailureTest,
    ::testing::Values(TickFailure{"MediaTimeNotSupported", MediaStep::IsFormatSupported, S_FALSE,
                                  E_NOINTERFACE, false},
                      TickFailure{"GetTimeFormat", MediaStep::GetTimeFormat, E_FAIL, E_FAIL, false},
                      TickFailure{"SetTimeFormat", MediaStep::SetTimeFormat, E_FAIL, E_FAIL, false},
                      TickFailure{"GetStopPosition", MediaStep::GetStopPosition, E_FAIL, E_FAIL,
                                  false},
                      TickFailure{"GetCurrentPosition", MediaStep::GetCurrentPosition, E_UNEXPECTED,
                                  E_UNEXPECTED, true}),
    [](const ::testing::TestParamInfo<TickFailure>& info) { return info.param.name; });

TEST_F(PlayerTest, NoTickIsPostedOnceTheMainDialogIsGone) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    windows.DestroyWindow(ownerHandle);
    const std::size_t posted = windows.PostedLog().size();

    EXPECT_EQ(player->RefreshPosition(), S_OK);

    EXPECT_EQ(windows.PostedLog().size(), posted);
    EXPECT_EQ(player->GetStopPos(), 60 * kSecond);
}

TEST_F(PlayerTest, TheEndOfTheStreamStopsRewindsAndCues) {
    media.AddFile("/music/short.wav",
                  fakes::FakeMediaFile{static_cast<std::int64_t>(2.5 * kSecond)});
    ASSERT_TRUE(OpenFile("/music/short.wav"));
    player->Play();
    windows.Advance(2000);
    EXPECT_EQ(player->GetCurrentPos(), 2 * kSecond);

    windows.Advance(1000);  // the end at 2.5 s, then the tick at 3 s

    EXPECT_EQ(player->m_nState, STATE_STOPPED);
    EXPECT_EQ(Graph().RunState(), fakes::GraphRunState::Paused);
    EXPECT_EQ(Graph().Position(), 0);
    EXPECT_EQ(Graph().QueuedEvents(), 0u);
    EXPECT_EQ(Graph().EventsFreed(), 1);
    EXPECT_EQ(player->GetCurrentPos(), 0);
    EXPECT_EQ(Caption(), "short.wav  ");
    // Not looped, not closed: the window and the tick stay.
    EXPECT_TRUE(windows.IsWindow(Preview()));
    EXPECT_EQ(owner.Count(WM_COMMAND), 0);
    windows.Advance(1000);
    EXPECT_EQ(owner.Count(WM_POSITIONTICK), 4);
    EXPECT_EQ(player->GetCurrentPos(), 0);

    // Play starts again from the beginning.
    player->Play();
    windows.Advance(1000);
    EXPECT_EQ(player->GetCurrentPos(), kSecond);
    EXPECT_EQ(player->m_nState, STATE_RUNNING);
}

TEST_F(PlayerTest, OneNotificationDrainsEveryQueuedEvent) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    windows.Advance(1000);
    Graph().QueueEvent(MediaEvent{EC_USERABORT, 7, 8});
    Graph().QueueEvent(MediaEvent{EC_COMPLETE, 0, 0});
    Graph().QueueEvent(MediaEvent{EC_ERRORABORT, 0, 0});
    Graph().QueueEvent(MediaEvent{EC_COMPLETE, 0, 0});
    const std::size_t before = media.Calls().size();

    // The first notification takes all four; the three others find the queue empty.
    windows.DeliverPosted();

    EXPECT_EQ(Graph().QueuedEvents(), 0u);
    EXPECT_EQ(Graph().EventsFreed(), 4);
    // The first end stops; the second finds the player stopped and only refreshes the caption.
    EXPECT_EQ(media.Count(MediaStep::Stop), 1);
    EXPECT_EQ(player->m_nState, STATE_STOPPED);
    EXPECT_EQ(StepsSince(media, before).front(), MediaStep::GetEvent);
}

TEST_F(PlayerTest, AbortEventsAreReleasedAndChangeNothing) {
    ASSERT_TRUE(OpenFile());
    player->Play();
    Graph().QueueEvent(MediaEvent{EC_USERABORT, 0, 0});
    Graph().QueueEvent(MediaEvent{EC_ERRORABORT, 0, 0});
    windows.DeliverPosted();

    EXPECT_EQ(Graph().EventsFreed(), 2);
    EXPECT_EQ(player->m_nState, STATE_RUNNING);
    EXPECT_EQ(Graph().RunState(), fakes::GraphRunState::Running);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PlayerTest, OnGraphNotifyAnswersWithTheLastRelease) {
    ASSERT_TRUE(OpenFile());
    EXPECT_EQ(player->OnGraphNotify(), S_OK);  // nothing queued

    Graph().QueueEvent(MediaEvent{EC_USERABORT, 0, 0});
    Graph().QueueEvent(MediaEvent{EC_USERABORT, 0, 0});
    media.Script(MediaStep::FreeEventParams, S_FALSE, 1);
    media.Fail(MediaStep::FreeEventParams, E_FAIL, 0);
    EXPECT_EQ(player->OnGraphNotify(), S_OK);

    Graph().QueueEvent(MediaEvent{EC_USERABORT, 0, 0});
    media.Fail(MediaStep::FreeEventParams, E_FAIL, 1);
    EXPECT_EQ(player->OnGraphNotify(), E_FAIL);
}

TEST_F(PlayerTest, OtherTimersAndTheCursorTimerAnswerZero) {
    ASSERT_TRUE(OpenFile());
    EXPECT_EQ(windows.Send(Preview(), Message{WM_TIMER, TIMER_CURSOR, 0}), 0);
    EXPECT_EQ(windows.Send(Preview(), Message{WM_TIMER, 77, 0}), 0);
    windows.DeliverPosted();
    EXPECT_EQ(owner.Count(WM_POSITIONTICK), 0);
}

}  // namespace
}  // namespace korvane::testing
