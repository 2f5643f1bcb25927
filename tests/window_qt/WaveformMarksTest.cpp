// The waveform and the marks on the real window: a WAV of three tones between silences is
// opened through real GStreamer, its waveform's pixels show the tones and the gaps, three marks
// are placed with M where the play position was sought, and By marks cuts the file at exactly
// those frames. Once with the mouse for the seeking, once by keyboard alone; and once with the
// marks that "Find silences..." places in the gaps. The same tones in IMA ADPCM show from
// their decoded sound.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "platform/SilenceDialogView.h"
#include "platform/gst/GstAudioDecoder.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using windowtest::BoxAnswerer;
using windowtest::WaitUntil;

constexpr std::uint32_t kRate = 8000;
constexpr std::int64_t kFrames = std::int64_t{4} * kRate;
// The tones, [first, end) in frames; silence elsewhere.
constexpr std::int64_t kTones[3][2] = {
    {kRate / 4, kRate}, {3 * kRate / 2, 9 * kRate / 4}, {11 * kRate / 4, 7 * kRate / 2}};

void PutLe(test::Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// 16-bit mono: three half-scale tones of 400 Hz between silences.
test::Bytes ThreeTones() {
    test::Bytes out;
    const auto dataBytes = static_cast<std::uint32_t>(kFrames * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);
    PutLe(out, 1, 2);
    PutLe(out, kRate, 4);
    PutLe(out, kRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (std::int64_t frame = 0; frame < kFrames; ++frame) {
        double value = 0;
        for (const auto& tone : kTones) {
            if (frame >= tone[0] && frame < tone[1]) {
                value = 0.5 * std::sin(2 * M_PI * 400.0 * static_cast<double>(frame) / kRate);
            }
        }
        PutLe(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(value * 32767)), 2);
    }
    return out;
}

class WaveformMarksTest : public windowtest::RealWindowTest {
  protected:
    void SetUp() override {
        fs::create_directory(Out());
        ShowWindowFor(ThreeTones());
    }

    fs::path Out() const { return folder_.path() / "pieces"; }
    QWidget* Canvas() const { return window_->QtWaveform().Canvas(); }

    // How many pixels of column x differ from the waveform's background.
    // The pixels of column x painted over the background (shading too).
    int PaintedInColumn(const QImage& image, int x) const {
        const QRgb background = image.pixel(XOf(kTones[0][0] / 2), image.height() - 2);
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            painted += image.pixel(x, y) != background ? 1 : 0;
        }
        return painted;
    }
    // The pixels of column x in the waveform's ink (the lanes' labels are written in another).
    int InkInColumn(const QImage& image, int x) const {
        const QRgb ink = Canvas()->palette().color(QPalette::Highlight).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            count += image.pixel(x, y) == ink ? 1 : 0;
        }
        return count;
    }
    int XOf(std::int64_t frame) const { return dlg_.Waveform()->XOfFrame(frame); }

    // The waveform drawn whole: the middle of each tone inked over a good part of its height,
    // the middle of each gap (before, between and after the tones) all but empty.
    void ExpectTonesAndGaps() {
        const int height = Canvas()->height();
        QImage image;
        const auto middle = [](const std::int64_t* range) { return (range[0] + range[1]) / 2; };
        ASSERT_TRUE(WaitUntil([&] {
            image = Canvas()->grab().toImage();
            for (const auto& tone : kTones) {
                if (InkInColumn(image, XOf(middle(tone))) < height / 4) {
                    return false;
                }
            }
            return true;
        }));
        const std::int64_t gaps[] = {kTones[0][0] / 2, (kTones[0][1] + kTones[1][0]) / 2,
                                     (kTones[1][1] + kTones[2][0]) / 2,
                                     (kTones[2][1] + kFrames) / 2};
        for (const std::int64_t gap : gaps) {
            EXPECT_LE(InkInColumn(image, XOf(gap)), 3) << "gap at frame " << gap;
        }
    }

    // Chooses By marks, types Out() as the folder and presses Start: the cut ends with its box.
    void CutByMarksWithTheMouse() {
        Click(res::IDC_MODE_BY_MARKS);
        SetField(res::IDC_OUTPUT_FOLDER, Out().string());
        StartCut(res::IDC_START_BY_MARKS);
    }

    // Cuts By marks into Out() and checks each piece's samples against the source's, from mark
    // to mark.
    void CutAndCheck(const std::vector<std::int64_t>& marks) {
        std::vector<std::int64_t> bounds = {0};
        bounds.insert(bounds.end(), marks.begin(), marks.end());
        bounds.push_back(kFrames);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
            ExpectFrames(Out() / ("Song_" + std::to_string(i) + ".wav"), bounds[i], bounds[i + 1]);
        }
        EXPECT_FALSE(fs::exists(Out() / ("Song_" + std::to_string(marks.size() + 1) + ".wav")));
    }
};

TEST_F(WaveformMarksTest, TonesShowAndMarksCutExactly) {
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr);
    EXPECT_EQ(window_->Widget()->windowTitle().toStdString(), "Song.wav - Korvane");
    ExpectTonesAndGaps();

    // Seek by clicking the waveform at the start of each tone, then M.
    std::vector<std::int64_t> marks;
    for (const auto& tone : kTones) {
        QTest::mouseClick(Canvas(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(XOf(tone[0]), Canvas()->height() / 2));
        const std::int64_t sought = dlg_.Waveform()->PlayPosition();
        EXPECT_NEAR(static_cast<double>(sought), static_cast<double>(tone[0]),
                    dlg_.Waveform()->FramesPerPixel() + 1);
        QTest::keyClick(window_->Widget(), Qt::Key_M);
        marks.push_back(sought);
    }
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 3U);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(dlg_.MarksOfFile().List()[i].frame, marks[i]);
    }
    auto* table = window_->QtMarksTable().Widget();
    EXPECT_EQ(table->rowCount(), 3);

    // The window with its waveform and marks, photographed for the desktop's software centres.
    Click(res::IDC_MODE_BY_MARKS);
    const fs::path shots = KORVANE_SCREENSHOT_DIR;
    fs::create_directories(shots);
    EXPECT_TRUE(window_->Widget()->grab().toImage().save(
        QString::fromStdString((shots / "korvane-main.png").string())));

    CutByMarksWithTheMouse();
    CutAndCheck(marks);
}

TEST_F(WaveformMarksTest, TheSameJourneyByKeyboard) {
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr);
    ExpectTonesAndGaps();
    QWidget* window = window_->Widget();
    const auto tabTo = [&](QWidget* target) {
        for (int i = 0; i < 80 && QApplication::focusWidget() != target; ++i) {
            QTest::keyClick(
                QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window,
                Qt::Key_Tab);
        }
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(Canvas()));
    // Right moves the play position by one pixel's time: three marks, ten and twenty pixels on.
    std::vector<std::int64_t> marks;
    for (int mark = 0; mark < 3; ++mark) {
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(Canvas(), Qt::Key_Right);
        }
        QTest::keyClick(Canvas(), Qt::Key_M);
        marks.push_back(dlg_.Waveform()->PlayPosition());
    }
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 3U);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(dlg_.MarksOfFile().List()[i].frame, marks[i]);
    }
    // Ctrl+Z takes the last mark away, Ctrl+Shift+Z brings it back.
    QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(dlg_.MarksOfFile().Count(), 2U);
    QTest::keyClick(Canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dlg_.MarksOfFile().Count(), 3U);

    // The mode radios: Tab reaches the checked one, the arrows move on to By marks.
    auto* bySample = window_->Form().Control(res::IDC_MODE_BY_SAMPLE);
    ASSERT_TRUE(tabTo(bySample));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    }
    ASSERT_TRUE(window_->Form().Control(res::IDC_START_BY_MARKS)->isVisible());
    auto* folder = window_->Form().Control(res::IDC_OUTPUT_FOLDER);
    ASSERT_TRUE(tabTo(folder));
    QTest::keyClicks(folder, QString::fromStdString(Out().string()));
    ASSERT_TRUE(tabTo(window_->Form().Control(res::IDC_START_BY_MARKS)));
    BoxAnswerer answerer;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Space would play
    ASSERT_TRUE(WaitUntil([&] { return !answerer.Boxes().empty(); }));
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{"Splitting is done!"});
    CutAndCheck(marks);
}

TEST_F(WaveformMarksTest, FindSilencesPlacesTheMarksInTheGaps) {
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr);
    ExpectTonesAndGaps();
    Click(res::IDC_FIND_SILENCES);
    QDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QDialog*>(widget); found && found->isVisible()) {
                dialog = found;
            }
        }
        return dialog != nullptr;
    }));
    // It stands clear of the waveform it shades, on the screen.
    const QRect wave(Canvas()->mapToGlobal(QPoint(0, 0)), Canvas()->size());
    EXPECT_FALSE(dialog->frameGeometry().intersects(wave))
        << dialog->frameGeometry().y() << " " << wave.bottom();
    EXPECT_TRUE(dialog->screen()->availableGeometry().contains(dialog->frameGeometry()));
    const auto named = [dialog](std::string_view name) -> QWidget* {
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            if (widget->accessibleName() ==
                QString::fromUtf8(name.data(), qsizetype(name.size()))) {
                return widget;
            }
        }
        return nullptr;
    };
    auto* minimum = qobject_cast<QDoubleSpinBox*>(named(kSilenceMinimumName));
    auto* status = qobject_cast<QLabel*>(named(kSilenceStatusName));
    ASSERT_NE(minimum, nullptr);
    ASSERT_NE(status, nullptr);
    // The two silences between the tones last half a second; the ones at the ends are no gaps.
    minimum->setValue(0.4);
    ASSERT_TRUE(WaitUntil([&] { return status->text() == QStringLiteral("2 gaps found"); }))
        << status->text().toStdString();
    const std::int64_t between[2][2] = {{kTones[0][1], kTones[1][0]}, {kTones[1][1], kTones[2][0]}};
    const auto middleX = [this](const std::int64_t* gap) { return XOf((gap[0] + gap[1]) / 2); };
    // Shaded while the dialog is open.
    ASSERT_TRUE(WaitUntil([&] {
        const QImage image = Canvas()->grab().toImage();
        return PaintedInColumn(image, middleX(between[0])) > Canvas()->height() / 2 &&
               PaintedInColumn(image, middleX(between[1])) > Canvas()->height() / 2;
    }));

    QTest::keyClick(minimum, Qt::Key_Return);  // OK
    ASSERT_TRUE(WaitUntil([&] { return dlg_.SilenceFinder() == nullptr; }));
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 2U);
    std::vector<std::int64_t> marks;
    for (std::size_t i = 0; i < 2; ++i) {
        const Mark& mark = dlg_.MarksOfFile().List()[i];
        EXPECT_EQ(mark.label, std::to_string(i + 1));
        EXPECT_GT(mark.frame, between[i][0]);
        EXPECT_LT(mark.frame, between[i][1]);
        marks.push_back(mark.frame);
    }
    // The shading has gone with the dialog (the marks' lines stand in the gaps' middles).
    ASSERT_TRUE(WaitUntil([&] {
        const QImage image = Canvas()->grab().toImage();
        for (const auto& gap : between) {
            if (InkInColumn(image, XOf(gap[0] + (gap[1] - gap[0]) / 4)) > 3) {
                return false;
            }
        }
        return true;
    }));

    CutByMarksWithTheMouse();
    CutAndCheck(marks);
}

// The tones in IMA ADPCM, which the summary can not read itself: the waveform comes from the
// decoded sound and shows the tones and gaps; zoomed in to a frame a pixel, each column shows the
// summary's block it lies in (inked in a tone, empty in a gap).
TEST_F(WaveformMarksTest, CompressedTonesShowFromTheirDecodedSound) {
    const fs::path plain = folder_ / "plain.wav";
    test::WriteFile(plain, source_);
    fs::remove(choosers_.path);
    const std::string command =
        "sox -q '" + plain.string() + "' -e ima-adpcm '" + choosers_.path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "sox is not installed: no ADPCM file to open";
    }
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr);
    ASSERT_EQ(dlg_.MarksOfFile().TotalFrames(), kFrames);
    ExpectTonesAndGaps();

    const WaveformController& wave = *dlg_.Waveform();
    // Wheel notches over the frame's column (> 0 in).
    const auto zoomAt = [&](std::int64_t frame, int notches) {
        const QPointF at(XOf(frame), Canvas()->height() / 2.0);
        QWheelEvent wheel(at, Canvas()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Canvas(), &wheel);
        QCoreApplication::processEvents();
    };
    const auto inkAt = [&](std::int64_t frame) {
        const QImage image = Canvas()->grab().toImage();
        const int x = XOf(frame);
        const QRgb background = image.pixel(x, 1);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            ink += image.pixel(x, y) != background ? 1 : 0;
        }
        return ink;
    };
    const std::int64_t tone = (kTones[1][0] + kTones[1][1]) / 2;
    const std::int64_t gap = (kTones[1][1] + kTones[2][0]) / 2;
    for (const std::int64_t frame : {tone, gap}) {
        zoomAt(frame, 40);
        ASSERT_LE(wave.FramesPerPixel(), 1.0);
        if (frame == tone) {
            EXPECT_TRUE(WaitUntil([&] { return inkAt(frame) >= Canvas()->height() / 4; }));
        } else {
            EXPECT_LE(inkAt(frame), 3);
        }
        zoomAt(frame, -40);
    }
}

}  // namespace
}  // namespace korvane
