// The transport buttons, the position readout, the seek slider and the two capture buttons, with
// the real player on the fake media graph and the virtual clock.

#include <cstdint>

#include "tests/ui/SourceFixture.h"
#include "ui/SeekSlider.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
using fakes::RunState;

class TransportTest : public SourceFixture {};

// One position tick: pos and stop are in media units, 10,000,000 to a second, and slider is the
// thumb's place on a scale of 0 to 600.
struct TickCase {
    std::int64_t pos;
    std::int64_t stop;
    const char* readout;
    int slider;
};

class TickTest : public TransportTest, public ::testing::WithParamInterface<TickCase> {};

TEST_P(TickTest, TheTickShowsThePositionAndMovesTheSlider) {
    const TickCase& c = GetParam();
    OpenSource("song.wav", c.stop);
    TickAt(c.pos);
    EXPECT_EQ(Readout(), c.readout);
    EXPECT_EQ(Thumb(), c.slider);
    // A repaint shows the same.
    window->SetText(MainField::Position, "");
    // The field was blanked first, so the second check passes only if painting writes the readout
    // again.
    Paint();
    EXPECT_EQ(Readout(), c.readout);
}

// Both results round down. At 3725.9 of 7200 seconds the readout drops the 0.9 and shows 01:02:05,
// and the thumb is 600 * 3725.9 / 7200 = 310.49, so 310. One unit before the end still gives 599;
// the end itself gives 600. Hours may grow past two digits: 360,001 seconds read 100:00:01.
INSTANTIATE_TEST_SUITE_P(
    Positions, TickTest,
    ::testing::Values(TickCase{90 * kSecond, 180 * kSecond, "00:01:30", 300},
                      TickCase{3725 * kSecond + 9'000'000, 7200 * kSecond, "01:02:05", 310},
                      TickCase{180 * kSecond - 1, 180 * kSecond, "00:02:59", 599},
                      TickCase{180 * kSecond, 180 * kSecond, "00:03:00", 600},
                      TickCase{0, 180 * kSecond, "00:00:00", 0},
                      TickCase{360'001 * kSecond, 720'000 * kSecond, "100:00:01", 300}));

TEST_F(TransportTest, BeforeTheFirstTickTheSliderStaysAtZeroAndAReleaseSeeksNothing) {
    OpenSource("song.wav", 180 * kSecond);
    media.ClearCalls();
    Paint();
    EXPECT_EQ(Readout(), "00:00:00");
    EXPECT_EQ(Thumb(), 0);
    PressSlider(300);
    ReleaseSlider();
    EXPECT_TRUE(Seeks().empty());
}

struct SeekCase {
    int thumb;
    std::int64_t stop;
    std::int64_t target;
};

class SeekTest : public TransportTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(SeekTest, ReleasingTheSliderSeeksOnceToItsShareOfTheStopPosition) {
    const SeekCase& c = GetParam();
    OpenSource("song.wav", c.stop);
    // A tick has to come first: a release before any tick seeks nothing, whatever the thumb's
    // place.
    TickAt(0);
    PressSlider(c.thumb);
    EXPECT_TRUE(Seeks().empty());  // the press alone seeks nothing
    ReleaseSlider();
    EXPECT_EQ(Seeks(), std::vector<std::int64_t>{c.target});
    EXPECT_EQ(Thumb(), c.thumb);
}

// The target is stop * thumb / 600, rounded down: 1,800,000,000 * 150 / 600 = 450,000,000, and
// 70,000,000 * 1 / 600 = 116,666.67 becomes 116,666. The page-size case expects 12 of 60 seconds,
// a fifth of the scale, so a page is 120 steps.
INSTANTIATE_TEST_SUITE_P(
    Targets, SeekTest,
    ::testing::Values(SeekCase{150, 1'800'000'000, 450'000'000}, SeekCase{0, 1'800'000'000, 0},
                      SeekCase{600, 1'800'000'000, 1'800'000'000},
                      SeekCase{599, 1'800'000'000, 1'797'000'000},
                      SeekCase{1, 7 * kSecond, 116'666},
                      SeekCase{CSeekSlider::kPageSize, 60 * kSecond, 12 * kSecond}));

TEST_F(TransportTest, HoldingTheSliderFreezesTheReadoutUntilTheReleaseSeeks) {
    OpenSource("song.wav", 180 * kSecond);
    Click(IDC_PLAY);
    events.Advance(2000);
    EXPECT_EQ(Readout(), "00:00:02");
    media.ClearCalls();

    PressSlider(450);
    events.Advance(3000);  // three ticks while the button is held
    Paint();
    EXPECT_EQ(Readout(), "00:00:02");
    EXPECT_EQ(Thumb(), 450);

    ReleaseSlider();
    // 450 / 600 of 180 seconds is 135. One second of play later the tick shows 136 seconds,
    // 00:02:16, and puts the thumb at 600 * 136 / 180 = 453.33, so 453; moving the thumb that way
    // must not seek again.
    EXPECT_EQ(Seeks(), std::vector<std::int64_t>{135 * kSecond});
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:02:16");
    EXPECT_EQ(Thumb(), 453);
    EXPECT_EQ(Seeks().size(), 1u);
}

TEST_F(TransportTest, EveryKeyboardStepOfTheThumbSeeksThere) {
    OpenSource("song.wav", 180 * kSecond);
    Click(IDC_PLAY);
    events.Advance(1000);
    media.ClearCalls();
    // An arrow key, Page Up, End, Home, Page Down: each step seeks at once.
    for (int thumb : {7, 127, 600, 0, 480}) {
        window->StepSeek(thumb);
    }
    // Each thumb step is worth 0.3 seconds of the 180, so 7 gives 2.1 seconds, or 21,000,000
    // units, and 480 gives 144 seconds. After one more second the position is 145 seconds, which
    // puts the thumb at 483.33, cut to 483.
    EXPECT_EQ(Seeks(), (std::vector<std::int64_t>{21'000'000, 381'000'000, 180 * kSecond, 0,
                                                  144 * kSecond}));
    // The position follows: the next tick shows it, and the thumb stays where the step put it.
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:02:25");
    EXPECT_EQ(Thumb(), 483);
}

TEST_F(TransportTest, TheEndOfTheMediaRewindsTheReadout) {
    OpenSource("song.wav", 10 * kSecond);
    Click(IDC_PLAY);
    events.Advance(9000);
    EXPECT_EQ(Readout(), "00:00:09");
    EXPECT_EQ(Thumb(), 540);
    // Playback reaches the end at 10 seconds, inside this two-second advance, so the player has
    // stopped and rewound before the checks.
    events.Advance(2000);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(Readout(), "00:00:00");
    EXPECT_EQ(Thumb(), 0);
    // Play starts again from the beginning.
    Click(IDC_PLAY);
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:00:01");
}

TEST_F(TransportTest, TheButtonsDriveThePlayer) {
    OpenSource("song.wav", 60 * kSecond);
    Click(IDC_PLAY);
    EXPECT_EQ(media.LastSession()->State(), RunState::Running);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);
    events.Advance(5000);
    Click(IDC_PAUSE);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_PAUSED);
    // Paused time does not count: after these three seconds the readout stays at 5, and one more
    // second of play makes it 6.
    events.Advance(3000);
    EXPECT_EQ(Readout(), "00:00:05");
    Click(IDC_PLAY);
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:00:06");
    Click(IDC_STOP);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_STOPPED);
    events.Advance(1000);
    EXPECT_EQ(Readout(), "00:00:00");
}

TEST_F(TransportTest, WithNoFileOpenTheTransportDoesNothing) {
    Type(IDC_START_MINUTE, "3");
    Type(IDC_END_MINUTE, "4");
    for (int id : {IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_START_TIME, IDC_END_TIME}) {
        Click(id);
    }
    PressSlider(200);
    ReleaseSlider();
    EXPECT_TRUE(media.Calls().empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(window->GetItemText(IDC_START_MINUTE), "3");
    EXPECT_EQ(window->GetItemText(IDC_END_MINUTE), "4");
    EXPECT_EQ(Thumb(), 200);  // only a tick or the next open moves it back
    Paint();
    EXPECT_EQ(Readout(), "00:00:00");
}

TEST_F(TransportTest, StartAndEndTimeTakeTheCachedPositionInWholeSeconds) {
    OpenSource("song.wav", 7200 * kSecond);
    Click(IDC_START_TIME);  // nothing cached during the first second
    EXPECT_EQ(window->GetItemText(IDC_START_SECOND), "0");

    TickAt(3725 * kSecond + 9'000'000);
    Click(IDC_START_TIME);
    EXPECT_EQ(window->GetItemText(IDC_START_HOUR), "1");
    EXPECT_EQ(window->GetItemText(IDC_START_MINUTE), "2");
    EXPECT_EQ(window->GetItemText(IDC_START_SECOND), "5");

    // Text typed into a time field and not yet taken gives way to the members' values.
    Type(IDC_START_MINUTE, "5");
    TickAt(7199 * kSecond);
    Click(IDC_END_TIME);
    EXPECT_EQ(window->GetItemText(IDC_START_MINUTE), "2");
    EXPECT_EQ(window->GetItemText(IDC_END_HOUR), "1");
    EXPECT_EQ(window->GetItemText(IDC_END_MINUTE), "59");
    EXPECT_EQ(window->GetItemText(IDC_END_SECOND), "59");
    // Shown copies the members into the fields first, so this checks the stored start second:
    // taking the end time left it at 5.
    EXPECT_EQ(Shown(MainField::StartSecond), "5");
}

// A stop of 0 gives place 0 instead of a division by zero, and times outside the range are held to
// 0 or 600. The INT64_MAX cases would overflow if multiplied by 600 directly in 64 bits. Fractions
// are dropped: 300 * 3 / 600 = 1.5 gives 1.
TEST(SeekSliderTest, ScaleArithmetic) {
    EXPECT_EQ(CSeekSlider::PosFromTime(5, 0), 0);
    EXPECT_EQ(CSeekSlider::PosFromTime(2 * kSecond, kSecond), 600);  // past the stop
    EXPECT_EQ(CSeekSlider::PosFromTime(-kSecond, kSecond), 0);
    EXPECT_EQ(CSeekSlider::PosFromTime(INT64_MAX, 1), 600);
    EXPECT_EQ(CSeekSlider::TimeFromPos(600, INT64_MAX), INT64_MAX);
    EXPECT_EQ(CSeekSlider::TimeFromPos(300, 3), 1);
}

}  // namespace
}  // namespace korvane::test
