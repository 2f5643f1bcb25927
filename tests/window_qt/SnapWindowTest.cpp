// Snapping in the real window: a mark put on a sine with the mouse and M, selected in the marks
// table and snapped with Z, cuts there, so that the second piece starts where the sine crosses
// zero; with the Edit menu's "Snap new marks to zero crossings" on, M puts a mark on a crossing.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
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

    // The menu bar's item whose text, without its mnemonics, is text; nullptr without one.
    QAction* MenuItem(const QString& text) const {
        for (QAction* action : window_->MenuBar()->findChildren<QAction*>()) {
            if (QString(action->text()).remove('&') == text) {
                return action;
            }
        }
        return nullptr;
    }
    // A mark with the mouse at x and M.
    std::int64_t MarkAt(int x) {
        QWidget* canvas = window_->QtWaveform().Canvas();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(x, canvas->height() / 2));
        QTest::keyClick(window_->Widget(), Qt::Key_M);
        return dlg_.Waveform()->PlayPosition();
    }
};

TEST_F(SnapWindowTest, AMarkSnappedToAZeroCrossingCutsWhereTheSineCrosses) {
    // A mark a third into the file, where the sine is far from zero at most columns.
    const std::int64_t placed = MarkAt(window_->QtWaveform().Canvas()->width() / 3);
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 1U);
    ASSERT_EQ(dlg_.MarksOfFile().List()[0].frame, placed);

    window_->QtMarksTable().Widget()->selectRow(0);
    ASSERT_TRUE(dlg_.MarksOfFile().IsSelected(0));
    QTest::keyClick(window_->Widget(), Qt::Key_Z);
    const std::int64_t snapped = dlg_.MarksOfFile().List()[0].frame;
    EXPECT_NE(snapped, placed);
    EXPECT_LE(std::abs(snapped - placed), 441);
    EXPECT_EQ(snapped % 441, 0);  // the sine's crossings lie just before each 441st frame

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

TEST_F(SnapWindowTest, TheEditMenusOptionPutsNewMarksOnCrossings) {
    QAction* option = MenuItem("Snap new marks to zero crossings");
    ASSERT_NE(option, nullptr);
    ASSERT_TRUE(option->isCheckable());
    EXPECT_FALSE(option->isChecked());
    option->trigger();
    EXPECT_TRUE(dlg_.SnapsNewMarks());
    const std::int64_t asked = MarkAt(window_->QtWaveform().Canvas()->width() / 3);
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 1U);
    const std::int64_t mark = dlg_.MarksOfFile().List()[0].frame;
    EXPECT_EQ(mark % 441, 0) << mark;
    EXPECT_LE(std::abs(mark - asked), 441);
}

}  // namespace
}  // namespace korvane
