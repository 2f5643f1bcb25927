// Snapping in the real window: a mark put on a sine with the mouse and M, selected in the marks
// table and snapped, cuts there, so that the second piece starts where the sine crosses zero.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "res/Resources.h"
#include "tests/engine/SampleFixtures.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using windowtest::BoxAnswerer;
using windowtest::WaitUntil;

constexpr std::uint32_t kRate = 44100;
constexpr double kAmplitude = 0.5;
constexpr double kHertz = 50;  // 882 frames a period: it crosses zero every 441 frames

// The 16-bit samples of a mono WAV file's data chunk.
std::vector<std::int16_t> Samples(const fs::path& wav) {
    const test::Bytes bytes = test::ReadFile(wav);
    const RawPcmSource data = test::BlocksOf(bytes);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(data.dataEnd - data.dataStart) / 2);
    std::memcpy(samples.data(), bytes.data() + data.dataStart, samples.size() * 2);
    return samples;
}

class SnapWindowTest : public windowtest::RealWindowTest {
  protected:
    void SetUp() override {
        std::vector<double> sine(kRate);
        for (std::size_t n = 0; n < sine.size(); ++n) {
            sine[n] = kAmplitude * std::sin(2 * std::numbers::pi * kHertz *
                                            (static_cast<double>(n) + 0.35) / kRate);
        }
        ShowWindowFor(test::MakeSampleWav({1, kRate, 16, 1}, {sine}), "Sine.wav");
        Click(res::IDC_OPEN_WAV);
        ASSERT_TRUE(WaitUntil([&] { return dlg_.Source().IsOpen(); }));
    }
    fs::path Out() const { return folder_.path() / "pieces"; }
};

TEST_F(SnapWindowTest, AMarkSnappedToAZeroCrossingCutsWhereTheSineCrosses) {
    QWidget* canvas = window_->QtWaveform().Canvas();
    // A click a third into the file, where the sine is far from zero at most columns.
    const int x = canvas->width() / 3;
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x, canvas->height() / 2));
    QTest::keyClick(window_->Widget(), Qt::Key_M);
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 1U);
    const std::int64_t placed = dlg_.MarksOfFile().List()[0].frame;

    window_->QtMarksTable().Widget()->selectRow(0);
    ASSERT_TRUE(dlg_.MarksOfFile().IsSelected(0));
    dlg_.OnSnapToZeroCrossing();
    const std::int64_t snapped = dlg_.MarksOfFile().List()[0].frame;
    EXPECT_LE(std::abs(snapped - placed), 441);

    Click(res::IDC_MODE_BY_MARKS);
    qobject_cast<QLineEdit*>(window_->Form().Control(res::IDC_OUTPUT_FOLDER))
        ->setText(QString::fromStdString(Out().string()));
    BoxAnswerer answerer;
    Click(res::IDC_START_BY_MARKS);
    ASSERT_TRUE(WaitUntil([&] { return !answerer.Boxes().empty(); }));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Splitting is done!"});

    const std::vector<std::int16_t> before = Samples(Out() / "Sine_0.wav");
    const std::vector<std::int16_t> piece = Samples(Out() / "Sine_1.wav");
    ASSERT_EQ(before.size(), static_cast<std::size_t>(snapped));
    ASSERT_GE(piece.size(), 2U);
    // The piece's first frame lies next to the sign change, nearer to zero than its neighbour
    // across it: within half a frame's step of the sine at its steepest.
    const bool crosses = (before.back() < 0) != (piece[0] < 0) || (piece[0] < 0) != (piece[1] < 0);
    EXPECT_TRUE(crosses) << before.back() << " " << piece[0] << " " << piece[1];
    const double halfStep = kAmplitude * 32768 * std::sin(std::numbers::pi * kHertz / kRate);
    EXPECT_LE(std::abs(piece[0]), halfStep + 1) << piece[0];
}

}  // namespace
}  // namespace korvane
