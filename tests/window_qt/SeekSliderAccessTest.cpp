// The real window's seek slider as a screen reader meets it: its value reads as the time of the
// thumb, and a value set through assistive technology seeks there.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QSlider>

#include "RealWindowFixture.h"
#include "res/Resources.h"
#include "tests/support/MainTemplate.h"

namespace korvane {
namespace {

using windowtest::WaitUntil;

constexpr std::uint32_t kRateHz = 8000;
constexpr std::uint32_t kFrames = 75 * kRateHz;  // 1:15 of 16-bit mono

class SeekSliderAccessTest : public windowtest::RealWindowTest {};

TEST_F(SeekSliderAccessTest, TheValueReadsAsATimeAndSettingItSeeks) {
    ShowWindowFor(test::MakeCanonicalWav(test::PcmFormat{1, kRateHz, 16, 1}, kFrames));
    Click(res::IDC_OPEN_WAV);
    ASSERT_TRUE(WaitUntil([&] { return dlg_.Source().IsOpen(); }));
    auto* slider = qobject_cast<QSlider*>(window_->Form().Control(mainwindow::kSeekSlider));
    ASSERT_NE(slider, nullptr);
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(access, nullptr);
    ASSERT_NE(access->valueInterface(), nullptr);
    const auto reads = [&] { return access->text(QAccessible::Value).toStdString(); };
    ASSERT_TRUE(WaitUntil([&] { return reads() == "0:00:00"; })) << reads();

    access->valueInterface()->setCurrentValue(300);  // half way: 37.5 s
    EXPECT_EQ(reads(), "0:00:37");
    ASSERT_TRUE(WaitUntil([&] { return window_->Text(MainField::Position) == "00:00:37"; }))
        << "the readout shows " << window_->Text(MainField::Position);
    EXPECT_EQ(access->text(QAccessible::Description).toStdString(), "0:00:37");
}

}  // namespace
}  // namespace korvane
