// What the real window shows is what it cuts, on a file whose length is not whole seconds
// (13.91 s): a selection dragged on the waveform is cut to its frames, the six fields typed as
// 0:0:4 and 0:0:8 cut exactly 4 s to 8 s, and By time 5 s gives pieces of exactly 5 s.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "res/Resources.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using windowtest::WaitUntil;

constexpr std::uint32_t kRateHz = 8000;
constexpr std::int64_t kRate = kRateHz;
constexpr std::uint32_t kFrames = 111'280;  // 13.91 s of 16-bit mono

class ExactCutsTest : public windowtest::RealWindowTest {
  protected:
    void SetUp() override {
        ShowWindowFor(test::MakeCanonicalWav(test::PcmFormat{1, kRateHz, 16, 1}, kFrames),
                      "Odd.wav");
        Click(res::IDC_OPEN_WAV);
        ASSERT_TRUE(WaitUntil([&] { return dlg_.Source().IsOpen(); }));
    }
};

TEST_F(ExactCutsTest, ADraggedSelectionIsCutToItsFrames) {
    QWidget* canvas = window_->QtWaveform().Canvas();
    const int y = canvas->height() / 2;
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(40, y));
    for (const int x : {60, 120, 200}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), canvas->mapToGlobal(QPointF(x, y)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, y));
    ASSERT_TRUE(dlg_.Selection());
    const auto [first, end] = *dlg_.Selection();
    EXPECT_EQ(first, dlg_.Waveform()->FrameAtX(40));
    EXPECT_EQ(end, dlg_.Waveform()->FrameAtX(200));
    // The selection bar shows it, to the millisecond.
    EXPECT_EQ(window_->QtWaveform().SelectionBar().Text(SelectionField::Start),
              FrameToDisplayTime(first, kRateHz));

    const fs::path output = folder_.path() / "dragged.wav";
    SetField(res::IDC_OUTPUT_FILE, output.string());
    StartCut(res::IDC_START_BY_SAMPLE);
    ExpectFrames(output, first, end);
}

TEST_F(ExactCutsTest, TypedWholeSecondsCutExactlyThoseSeconds) {
    for (const auto& [id, text] :
         std::vector<std::pair<int, std::string>>{{res::IDC_START_HOUR, "0"},
                                                  {res::IDC_START_MINUTE, "0"},
                                                  {res::IDC_START_SECOND, "4"},
                                                  {res::IDC_END_HOUR, "0"},
                                                  {res::IDC_END_MINUTE, "0"},
                                                  {res::IDC_END_SECOND, "8"}}) {
        SetField(id, text);
    }
    // The shading follows at once.
    ASSERT_TRUE(WaitUntil([&] { return dlg_.Selection().has_value(); }));
    EXPECT_EQ(*dlg_.Selection(), (FrameRange{4 * kRate, 8 * kRate}));
    const fs::path output = folder_.path() / "typed.wav";
    SetField(res::IDC_OUTPUT_FILE, output.string());
    StartCut(res::IDC_START_BY_SAMPLE);
    ExpectFrames(output, 4 * kRate, 8 * kRate);

    // An end at the shown length, 13 s, reaches the end of the data.
    SetField(res::IDC_END_SECOND, "13");
    ASSERT_TRUE(WaitUntil([&] { return dlg_.Selection()->second == kFrames; }));
}

TEST_F(ExactCutsTest, ByTimeCutsPiecesOfExactlyTheSeconds) {
    Click(res::IDC_MODE_BY_TIME);
    const fs::path out = folder_.path() / "pieces";  // made by the cut
    SetField(res::IDC_OUTPUT_FOLDER, out.string());
    SetField(res::IDC_SPLIT_SECONDS, "5");
    StartCut(res::IDC_START_BY_TIME);
    ExpectFrames(out / "Odd_0.wav", 0, 5 * kRate);
    ExpectFrames(out / "Odd_1.wav", 5 * kRate, 10 * kRate);
    ExpectFrames(out / "Odd_2.wav", 10 * kRate, kFrames);
    EXPECT_FALSE(fs::exists(out / "Odd_3.wav"));
}

}  // namespace
}  // namespace korvane
