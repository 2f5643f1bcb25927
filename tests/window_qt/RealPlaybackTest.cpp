// A user's whole road through the real window: open a WAV with Open WAV, play it through
// GStreamer (a fake sink that keeps time), pause, seek with the slider, take the start and end
// times from the playback, let it run to the end, cut the range and close the file.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "player/MediaPlayer.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using windowtest::BoxAnswerer;
using windowtest::WaitUntil;

class RealPlaybackTest : public windowtest::RealWindowTest {
  protected:
    void SetUp() override {
        // Five seconds of 16-bit stereo.
        source_ = test::MakeCanonicalWav(test::PcmFormat{}, 5 * 44'100);
        ShowWindowFor(source_);
    }

    std::string Text(int id) const { return window_->Form().Text(id); }
    QSlider* Slider() const {
        return qobject_cast<QSlider*>(window_->Form().Control(res::IDC_SEEK));
    }

    // Drags the slider's handle to value and lets go of it.
    void DragSliderTo(int value) {
        QSlider* slider = Slider();
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, HandleCentre());
        slider->setValue(value);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, HandleCentre());
        QCoreApplication::processEvents();
    }
    QPoint HandleCentre() const {
        const QSlider* slider = Slider();
        const int span = slider->width() - 12;
        const int x = 6 + span * (slider->value() - slider->minimum()) /
                              std::max(1, slider->maximum() - slider->minimum());
        return {x, slider->height() / 2};
    }

    test::Bytes source_;
};

TEST_F(RealPlaybackTest, OpenListenCaptureCutAndClose) {
    Click(res::IDC_OPEN_WAV);
    EXPECT_EQ(Text(res::IDC_TITLE), "Song.wav  (00:00:05)");
    ASSERT_NE(dlg_.Player(), nullptr);

    // The readout moves once a second while playing.
    Click(res::IDC_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Text(res::IDC_POSITION) == "00:00:01"; }, 4000));
    EXPECT_GT(Slider()->value(), 0);

    Click(res::IDC_PAUSE);
    EXPECT_EQ(dlg_.Player()->State(), PlayerState::STATE_PAUSED);

    // Back to the first second with the slider, while paused; then take the start time there.
    DragSliderTo(200);  // a third of 600 steps: 1 s
    ASSERT_TRUE(WaitUntil([&] { return dlg_.Player()->GetCurrentPos() / kUnitsPerSecond == 1; }));
    Click(res::IDC_START_TIME);
    EXPECT_EQ(Text(res::IDC_START_SECOND), "1");

    // Play on past the second second and take the end time there (the position is refreshed
    // once a second, so it reads 2 or, on a slow machine, 3).
    Click(res::IDC_PLAY);
    ASSERT_TRUE(
        WaitUntil([&] { return dlg_.Player()->GetCurrentPos() >= 2 * kUnitsPerSecond; }, 4000));
    Click(res::IDC_END_TIME);
    const int end = std::stoi(Text(res::IDC_END_SECOND));
    EXPECT_TRUE(end == 2 || end == 3) << end;

    // The end of the file rewinds and stops.
    ASSERT_TRUE(
        WaitUntil([&] { return dlg_.Player()->State() == PlayerState::STATE_STOPPED; }, 6000));
    ASSERT_TRUE(WaitUntil([&] { return Text(res::IDC_POSITION) == "00:00:00"; }, 3000));

    // Cut the captured range: exactly the frames between the positions taken.
    ASSERT_TRUE(dlg_.Selection());
    const auto [first, last] = *dlg_.Selection();
    EXPECT_EQ(first / 44100, 1);
    EXPECT_EQ(last / 44100, end);
    const fs::path output = folder_ / "clip.wav";
    window_->SetText(MainField::OutputFile, output.string());
    {
        BoxAnswerer boxes;
        Click(res::IDC_START_BY_SAMPLE);
        ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().empty(); }));
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
    }
    const test::Bytes piece = test::ReadFile(output);
    ASSERT_EQ(piece.size(), 44U + 4U * static_cast<std::size_t>(last - first));
    EXPECT_TRUE(std::equal(piece.begin() + 44, piece.end(), source_.begin() + 44 + 4 * first));

    Click(res::IDC_CLOSE_FILE);
    EXPECT_EQ(dlg_.Player(), nullptr);
    EXPECT_EQ(Text(res::IDC_TITLE), "");
}

// A 16-bit stereo source with 3.5 GiB of sample data (a sparse file): the window shows its whole
// length, the slider seeks to its last step, and playback runs to its end and rewinds.
TEST_F(RealPlaybackTest, ASourcePastTwoGiBPlaysAndSeeksToItsEnd) {
    constexpr std::uint64_t kDataBytes = 3'758'096'384;  // 5:55:04.4 at 176,400 bytes a second
    test::Bytes header = test::MakeCanonicalWav(test::PcmFormat{}, 0);
    test::WriteLe32(header, 4, static_cast<std::uint32_t>(36 + kDataBytes));
    test::WriteLe32(header, 40, static_cast<std::uint32_t>(kDataBytes));
    choosers_.path = (folder_ / "Long.wav").string();
    test::WriteFile(choosers_.path, header);
    std::error_code error;
    fs::resize_file(choosers_.path, 44 + kDataBytes, error);
    if (error) {
        GTEST_SKIP() << "no sparse file here: " << error.message();
    }

    {
        BoxAnswerer boxes;  // a file the player could not open would show why
        Click(res::IDC_OPEN_WAV);
        EXPECT_TRUE(boxes.Texts().empty());
    }
    EXPECT_EQ(Text(res::IDC_TITLE), "Long.wav  (05:55:04)");
    ASSERT_NE(dlg_.Player(), nullptr);
    const std::int64_t length =
        static_cast<std::int64_t>(kDataBytes / 4) * kUnitsPerSecond / 44'100;
    ASSERT_TRUE(WaitUntil([&] { return dlg_.Player()->GetStopPos() == length; }, 3000));

    DragSliderTo(599);
    ASSERT_TRUE(WaitUntil([&] { return Text(res::IDC_POSITION) == "05:54:28"; }, 3000));

    DragSliderTo(600);  // the end itself
    Click(res::IDC_PLAY);
    ASSERT_TRUE(
        WaitUntil([&] { return dlg_.Player()->State() == PlayerState::STATE_STOPPED; }, 4000));
    Click(res::IDC_CLOSE_FILE);
    fs::remove(choosers_.path);
}

}  // namespace
}  // namespace korvane
