// Listening before cutting, on the headless platform with the real player on the fake media
// graph and the virtual clock: Space, the selection once and in a loop, from a mark and around
// it; the play line's pace and the readouts after a seek.

#include <cstdlib>
#include <set>

#include "engine/Times.h"
#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

constexpr std::int64_t kRate = 44'100;  // the ten-second source's frames a second
constexpr std::int64_t kSecond = kUnitsPerSecond;

class ListeningTest : public UiFixture {
  protected:
    void SetUp() override {
        OpenWindow();
        LoadTenSecondSource();
    }
    const CMediaPlayer& Player() const { return *dlg->Player(); }
    std::int64_t Position() const { return media.LastSession()->Position(); }
    std::string Readout() const { return window->GetItemText(res::IDC_POSITION); }
    // A point mark at the play position after a click near frame, selected in the table.
    std::int64_t SelectedMarkNear(std::int64_t frame) {
        window->waveform.Click(dlg->Waveform()->XOfFrame(frame));
        dlg->OnAddMark();
        const std::int64_t at = dlg->Waveform()->PlayPosition();
        window->marksTable.SelectRows({dlg->MarksOfFile().IndexOf(at)});
        return at;
    }
    // The range asked of the media graph last, in 100-ns units.
    std::pair<std::int64_t, std::int64_t> LastRange() const {
        const auto ranges = media.CallsOf(fakes::MediaStep::SeekRange);
        return ranges.empty() ? std::make_pair(std::int64_t{-1}, std::int64_t{-1})
                              : std::make_pair(ranges.back()->value, ranges.back()->end);
    }
};

TEST_F(ListeningTest, SpacePlaysAndPausesAndDoesNothingWithoutAFile) {
    dlg->OnPlayPause();
    EXPECT_EQ(Player().State(), PlayerState::STATE_RUNNING);
    events.Advance(1500);
    dlg->OnPlayPause();
    EXPECT_EQ(Player().State(), PlayerState::STATE_PAUSED);
    EXPECT_EQ(Position(), 3 * kSecond / 2);
    dlg->OnPlayPause();  // on from where it paused
    events.Advance(500);
    EXPECT_EQ(Position(), 2 * kSecond);

    dlg->OnCloseFile();
    media.ClearCalls();
    for (auto handler :
         {&CMainDlg::OnPlayPause, &CMainDlg::OnPlaySelection, &CMainDlg::OnLoopSelection,
          &CMainDlg::OnPlayFromMark, &CMainDlg::OnPlayAroundMark}) {
        ((*dlg).*handler)();
    }
    EXPECT_TRUE(media.Calls().empty());
    EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(ListeningTest, PlaySelectionStopsAtTheSelectionsEndAndTheReadoutsShowIt) {
    dlg->OnWaveSpan(2 * kRate, 3 * kRate + kRate / 2);
    dlg->OnPlaySelection();
    EXPECT_EQ(LastRange(), std::make_pair(2 * kSecond, 35 * kSecond / 10));
    EXPECT_EQ(Readout(), "00:00:02") << "the readout follows at once";
    EXPECT_EQ(dlg->Waveform()->PlayPosition(), 2 * kRate);
    events.Advance(1000);
    EXPECT_EQ(Player().State(), PlayerState::STATE_RUNNING);

    events.Advance(1000);
    EXPECT_EQ(Player().State(), PlayerState::STATE_PAUSED);
    EXPECT_EQ(Position(), 35 * kSecond / 10);
    EXPECT_EQ(Readout(), "00:00:03");
    EXPECT_EQ(dlg->Waveform()->PlayPosition(), 3 * kRate + kRate / 2);
}

TEST_F(ListeningTest, LoopSelectionRepeatsUntilStopped) {
    dlg->OnWaveSpan(kRate, 2 * kRate);
    dlg->OnLoopSelection();
    events.Advance(2500);
    EXPECT_EQ(Player().RangeRepeats(), 2);
    EXPECT_EQ(Position(), 3 * kSecond / 2);
    dlg->OnStop();
    EXPECT_EQ(Player().State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(Position(), 0);
}

TEST_F(ListeningTest, TypedFieldsAreTheSelectionThatPlays) {
    Type(res::IDC_START_SECOND, "4");
    Type(res::IDC_END_SECOND, "6");
    dlg->OnPlaySelection();
    EXPECT_EQ(LastRange(), std::make_pair(4 * kSecond, 6 * kSecond));
}

TEST_F(ListeningTest, WithoutASelectionOrASelectedMarkNothingPlays) {
    SelectedMarkNear(4 * kRate);
    window->marksTable.SelectRows({});
    media.ClearCalls();
    for (auto handler : {&CMainDlg::OnPlaySelection, &CMainDlg::OnLoopSelection,
                         &CMainDlg::OnPlayFromMark, &CMainDlg::OnPlayAroundMark}) {
        ((*dlg).*handler)();
    }
    EXPECT_EQ(media.Count(fakes::MediaStep::Play), 0);
    EXPECT_EQ(Player().State(), PlayerState::STATE_STOPPED);
}

TEST_F(ListeningTest, PlayFromMarkPlaysOnFromTheSelectedMark) {
    const std::int64_t mark = SelectedMarkNear(6 * kRate);
    dlg->OnPlayFromMark();
    EXPECT_EQ(Player().State(), PlayerState::STATE_RUNNING);
    EXPECT_FALSE(Player().PlaysRange());
    EXPECT_EQ(dlg->Waveform()->PlayPosition(), mark);
    events.Advance(3000);
    const std::int64_t expected = FrameToHundredNs(mark, kRate) + 3 * kSecond;
    EXPECT_LE(std::abs(Position() - expected), 1);
}

TEST_F(ListeningTest, PlayAroundMarkPlaysTwoSecondsOnEachSideWithinTheFile) {
    // A region: around its start.
    dlg->OnWaveSpan(5 * kRate, 8 * kRate);
    dlg->OnAddRegion();
    dlg->OnPlayAroundMark();
    EXPECT_EQ(LastRange(), std::make_pair(3 * kSecond, 7 * kSecond));
    events.Advance(4100);
    EXPECT_EQ(Player().State(), PlayerState::STATE_PAUSED);
    EXPECT_EQ(Position(), 7 * kSecond);

    // Near the start of the file: from its start.
    const std::int64_t mark = SelectedMarkNear(kRate / 2);
    dlg->OnPlayAroundMark();
    EXPECT_EQ(LastRange(),
              std::make_pair(std::int64_t{0}, FrameToHundredNs(mark + 2 * kRate, kRate)));
}

TEST_F(ListeningTest, ThePlayLineMovesAtLeast25TimesASecond) {
    dlg->OnPlay();
    std::set<std::int64_t> shown;
    for (int ms = 0; ms < 1000; ++ms) {
        events.Advance(1);
        shown.insert(dlg->Waveform()->PlayPosition());
    }
    EXPECT_GE(shown.size(), 25U);
}

TEST_F(ListeningTest, TheReadoutsFollowAKeyboardSeekAtOnce) {
    // The slider's keys and the waveform's, while stopped: the next tick is a second away.
    events.Advance(1000);
    window->StepSeek(300);  // half way
    EXPECT_EQ(Readout(), "00:00:05");
    EXPECT_EQ(dlg->Waveform()->PlayPosition(), 5 * kRate);
    EXPECT_EQ(window->SeekPos(), 300);
    window->waveform.Press(WaveKey::Home);
    EXPECT_EQ(Readout(), "00:00:00");
    EXPECT_EQ(window->SeekPos(), 0);
}

}  // namespace
}  // namespace korvane::test
