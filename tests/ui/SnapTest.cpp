// Snapping in the main window on the headless platform: Z moves the selected marks, a region's
// ends or the selection's ends onto zero crossings of a sine, in one undo step; the option "Snap
// new marks to zero crossings" is kept in the settings and places new marks so.

#include <cmath>
#include <fstream>
#include <numbers>

#include "tests/engine/SampleFixtures.h"
#include "tests/support/MainTemplate.h"
#include "tests/ui/UiFixture.h"
#include "ui/Profile.h"

namespace korvane::test {
namespace {

constexpr std::uint32_t kRate = 44100;
constexpr PcmFormat kStereo16{2, kRate, 16, 1};
constexpr std::int64_t kTenMs = 441;

class SnapTest : public UiFixture {
  protected:
    void SetUp() override {
        OpenWindow();
        // Two seconds of a 37 Hz sine on the left, a quarter of its level on the right: their
        // sum crosses zero every 596 frames.
        left_.resize(std::size_t{2} * kRate);
        right_.resize(left_.size());
        for (std::size_t n = 0; n < left_.size(); ++n) {
            left_[n] = 0.6 * std::sin(2 * std::numbers::pi * 37.0 * (static_cast<double>(n) + 0.4) /
                                      kRate);
            right_[n] = left_[n] / 4;
        }
    }

    void OpenSine() {
        const auto path = temp / "Sine.wav";
        WriteFile(path, MakeSampleWav(kStereo16, {left_, right_}));
        media.AddFile(path.string(), fakes::FakeMediaFile{2 * kUnitsPerSecond});
        dlg->OpenSourceFile(path.string());
        ASSERT_EQ(dlg->Source().Path(), path.string());
    }

    // The stored sum of the channels at frame.
    double Sum(std::int64_t frame) const {
        const auto n = static_cast<std::size_t>(frame);
        return Stored(kStereo16, left_[n]) + Stored(kStereo16, right_[n]);
    }
    // Whether the sum changes sign between frame and a frame beside it, frame being the nearer
    // to zero of the two.
    bool AtCrossing(std::int64_t frame) const {
        for (const std::int64_t other : {frame - 1, frame + 1}) {
            if (other >= 0 && other < 2 * std::int64_t{kRate} &&
                (Sum(frame) < 0) != (Sum(other) < 0) &&
                std::abs(Sum(frame)) <= std::abs(Sum(other))) {
                return true;
            }
        }
        return Sum(frame) == 0;
    }

    void Import(const std::string& text) {
        const auto list = temp / "labels.txt";
        { std::ofstream(list) << text; }
        choosers.Pick(list.string());
        Click(res::IDC_IMPORT_MARKS);
    }

    std::vector<double> left_;
    std::vector<double> right_;
};

TEST_F(SnapTest, ZMovesTheSelectedMarksAndRegionEndsOntoCrossingsInOneUndoStep) {
    OpenSine();
    // A point at 0.3 s, a region from 0.8 s to 1.2 s, a point at 1.5 s (left unselected).
    Import("0.3\t0.3\ta\n0.8\t1.2\tb\n1.5\t1.5\tc\n");
    ASSERT_EQ(dlg->MarksOfFile().Count(), 3U);
    const std::vector<Mark> before = dlg->MarksOfFile().List();
    window->marksTable.SelectRows({0, 1});
    dlg->OnSnapToZeroCrossing();

    const std::vector<Mark>& after = dlg->MarksOfFile().List();
    ASSERT_EQ(after.size(), 3U);
    for (const std::int64_t frame : {after[0].frame, after[1].frame, *after[1].end}) {
        EXPECT_TRUE(AtCrossing(frame)) << frame;
    }
    EXPECT_LE(std::abs(after[0].frame - before[0].frame), kTenMs);
    EXPECT_LE(std::abs(*after[1].end - *before[1].end), kTenMs);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[2], before[2]);  // not selected
    EXPECT_EQ(after[1].label, "b");

    dlg->OnUndoMarks();
    EXPECT_EQ(dlg->MarksOfFile().List(), before);
    dlg->OnRedoMarks();
    EXPECT_EQ(dlg->MarksOfFile().List(), after);
}

TEST_F(SnapTest, WithoutASelectedMarkZMovesTheSelectionsEnds) {
    OpenSine();
    dlg->OnWaveSpan(10'000, 30'000);
    dlg->OnSnapToZeroCrossing();
    ASSERT_TRUE(dlg->Selection().has_value());
    EXPECT_TRUE(AtCrossing(dlg->Selection()->first));
    EXPECT_TRUE(AtCrossing(dlg->Selection()->second));
    EXPECT_LE(std::abs(dlg->Selection()->first - 10'000), kTenMs);
    EXPECT_FALSE(dlg->MarksOfFile().CanUndo());  // the marks are untouched
}

TEST_F(SnapTest, TheOptionIsKeptAndPlacesNewMarksOnCrossings) {
    OpenSine();
    dlg->OnSnapNewMarks(true);
    EXPECT_EQ(*settings.Find(profile::kSection, profile::kSnapNewMarks), "1");
    window->waveform.Click(dlg->Waveform()->XOfFrame(20'000));
    dlg->OnAddMark();
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);
    const std::int64_t mark = dlg->MarksOfFile().List()[0].frame;
    EXPECT_TRUE(AtCrossing(mark)) << mark;
    EXPECT_LE(std::abs(mark - dlg->Waveform()->PlayPosition()), kTenMs);

    dlg->OnWaveSpan(50'000, 70'000);
    dlg->OnAddRegion();
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    const Mark region = dlg->MarksOfFile().List()[1];
    EXPECT_TRUE(AtCrossing(region.frame) && AtCrossing(*region.end));

    // The next window starts with it on; off, a mark goes where it is asked for.
    dlg->DestroyWindow();
    dlg.reset();
    OpenWindow();
    EXPECT_TRUE(dlg->SnapsNewMarks());
    dlg->OnSnapNewMarks(false);
    OpenSine();
    dlg->OnWaveSpan(50'000, 70'000);
    dlg->OnAddRegion();
    EXPECT_EQ(dlg->MarksOfFile().List().back(), Mark(50'000, "", 70'000));
}

TEST_F(SnapTest, ABlockFormatOrNoFileIsRefusedWithABox) {
    dlg->OnSnapToZeroCrossing();
    EXPECT_EQ(boxes.Texts().back(), "Please open a WAV file first!");
    const auto gsm = temp / "gsm.wav";
    WriteFile(gsm, MakeBlockFormatWav({}, 100, 32'000));
    media.AddFile(gsm.string(), fakes::FakeMediaFile{4 * kUnitsPerSecond});
    dlg->OpenSourceFile(gsm.string());
    ASSERT_EQ(dlg->Source().Path(), gsm.string());
    dlg->OnWaveSpan(1'000, 9'000);
    const std::size_t shown = boxes.Texts().size();
    dlg->OnSnapToZeroCrossing();
    ASSERT_EQ(boxes.Texts().size(), shown + 1);
    EXPECT_NE(boxes.Texts().back().find("lie on its blocks"), std::string::npos);
    EXPECT_EQ(dlg->Selection(), (FrameRange{1'000, 9'000}));
    // New marks of such a file go where they are asked for.
    dlg->OnSnapNewMarks(true);
    dlg->OnAddRegion();
    EXPECT_EQ(dlg->MarksOfFile().List().back(), Mark(1'000, "", 9'000));
}

}  // namespace
}  // namespace korvane::test
