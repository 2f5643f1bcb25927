// A long cut in the real main window: after half a second (on a clock that the test makes run
// fast) a progress box shows the per cent and the piece being written while the window keeps
// painting; Cancel stops the cut, removes only the unfinished piece and says how many were written.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtMainWindow.h"
#include "platform/qt/QtPlatform.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"
#include "tests/window_qt/WindowQtSupport.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using windowtest::BoxAnswerer;
using windowtest::WaitUntil;

// Qt's event loop with a clock that moves on 10 ms each time it is read: a cut of a few hundred
// buffers "lasts" seconds.
class FastClockLoop final : public EventLoop {
  public:
    TimerId StartTimer(unsigned periodMs, std::function<void()> tick) override {
        return inner_.StartTimer(periodMs, std::move(tick));
    }
    void StopTimer(TimerId id) override { inner_.StopTimer(id); }
    void Post(std::function<void()> call) override { inner_.Post(std::move(call)); }
    std::uint64_t NowMs() const override { return now_ += 10; }

  private:
    qt::QtEventLoop inner_;
    mutable std::uint64_t now_ = 0;
};

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST(CutProgressTest, ALongCutShowsProgressAndCancelKeepsOnlyTheFinishedPieces) {
    // 2 GiB of 16-bit stereo, sparse, into 8 pieces of 256 MiB.
    const test::TempFolder folder;
    const fs::path source = folder / "Long.wav";
    constexpr std::uint32_t kDataBytes = 2U << 30;
    test::WavBuilder builder;
    builder.Fmt(test::PcmFormat{}).DataHeaderOnly(kDataBytes);
    test::WriteSparseFile(source, builder.Build(), builder.FullSize());
    const fs::path out = folder / "out";
    fs::create_directory(out);

    FastClockLoop events;
    windowtest::StillMediaBackend media;
    qt::QtPlatform platform(events, media);
    platform.platform().settings.SetRegistryKey("Morrowlake");
    CMainApp app(platform.platform());
    CMainDlg dlg(platform.platform(), app);
    qt::QtMainWindowView* window = windowtest::CreateAndShow(dlg);
    ASSERT_NE(window, nullptr);

    dlg.OpenSourceFile(source.string());
    ASSERT_EQ(dlg.Source().Path(), source.string());
    auto* count = qobject_cast<QLineEdit*>(window->Form().Control(res::IDC_SPLIT_COUNT));
    ASSERT_NE(count, nullptr);
    count->setText("8");
    auto* bySize = qobject_cast<QRadioButton*>(window->Form().Control(res::IDC_MODE_BY_SIZE));
    ASSERT_NE(bySize, nullptr);
    bySize->click();
    auto* folderEdit = qobject_cast<QLineEdit*>(window->Form().Control(res::IDC_OUTPUT_FOLDER));
    ASSERT_NE(folderEdit, nullptr);
    folderEdit->setText(QString::fromStdString(out.string() + "/"));

    // While the cut runs: ask the window to repaint, and press Cancel once the box has shown
    // the third piece.
    PaintCounter paints;
    window->Widget()->installEventFilter(&paints);
    std::string progressText;
    int progressValue = -1;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        window->Widget()->update();
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            if (progress == nullptr || !progress->isVisible()) {
                continue;
            }
            progressText = progress->labelText().toStdString();
            progressValue = progress->value();
            if (progressText.find("piece 3 of 8") != std::string::npos) {
                progress->cancel();
            }
        }
    });
    watcher.start(0);

    BoxAnswerer answerer;
    auto* start = qobject_cast<QAbstractButton*>(window->Form().Control(res::IDC_START_BY_SIZE));
    ASSERT_NE(start, nullptr);
    start->click();
    ASSERT_TRUE(WaitUntil([&] { return !answerer.Boxes().empty(); }, 120'000));
    watcher.stop();

    // Cancel is pressed while the third piece is written; on a busy machine the worker may
    // finish that piece before the press reaches it, and then stops before the fourth.
    ASSERT_EQ(answerer.Texts().size(), 1U);
    const std::string stopped = answerer.Texts().front();
    const std::size_t written =
        stopped == "Splitting was stopped, 3 of 8 pieces were written!" ? 3 : 2;
    EXPECT_EQ(stopped,
              "Splitting was stopped, " + std::to_string(written) + " of 8 pieces were written!");
    EXPECT_NE(progressText.find("Writing piece 3 of 8: Long_2.wav"), std::string::npos)
        << progressText;
    EXPECT_GE(progressValue, 20) << "about two of eight pieces were done";
    EXPECT_GT(paints.paints, 0) << "the window painted while the cut ran";
    // The finished pieces stay whole; the unfinished one is gone.
    for (std::size_t i = 0; i < written; ++i) {
        EXPECT_EQ(fs::file_size(out / ("Long_" + std::to_string(i) + ".wav")), 44U + kDataBytes / 8)
            << i;
    }
    EXPECT_FALSE(fs::exists(out / ("Long_" + std::to_string(written) + ".wav")));
    window->Widget()->removeEventFilter(&paints);
    dlg.DestroyWindow();
}

}  // namespace
}  // namespace korvane
