// A file with video on the real platform: GStreamer decodes it (sound to a fake sink), the preview
// window shows its pictures, and full screen comes back to the window's place and size. The video
// files are made here from GStreamer's test pattern.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "WindowQtSupport.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtPreviewView.h"
#include "player/MediaPlayer.h"

namespace korvane {
namespace {

using windowtest::WaitUntil;

// Two seconds of the colour-bar test pattern at 160 x 120, encoded by the given elements.
bool MakeVideo(const std::string& path, const std::string& encodeAndMux) {
    const std::string description =
        "videotestsrc num-buffers=50 pattern=smpte ! video/x-raw,width=160,height=120,"
        "framerate=25/1 ! " +
        encodeAndMux + " ! filesink location=\"" + path + "\"";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (pipeline == nullptr || error != nullptr) {
        g_clear_error(&error);
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = done != nullptr && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS;
    if (done != nullptr) {
        gst_message_unref(done);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

class QuietOwner final : public PlayerOwner {
  public:
    Rect OwnerWindowRect() const override { return Rect{100, 500, 700, 900}; }
    void OnPositionTick(std::int64_t /*position*/, std::int64_t /*stop*/) override {}
    void OnPreviewCloseRequested() override {}
    void UpdateOwner() override {}
    void StackOwner(WindowStacking) override {}
};

class VideoPlayer final : public CMediaPlayer {
  public:
    using CMediaPlayer::CMediaPlayer;
    using CMediaPlayer::ToggleFullScreen;
};

bool IsBlack(QRgb pixel) {
    return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
}

// The first bars of the pattern, left to right: light grey, yellow, cyan.
void ExpectColourBars(const QImage& image, const QRect& video) {
    ASSERT_FALSE(image.isNull());
    const int y = video.top() + video.height() / 4;
    const auto bar = [&](int index) {
        return image.pixel(video.left() + video.width() * (2 * index + 1) / 14, y);
    };
    const QRgb grey = bar(0);
    const QRgb yellow = bar(1);
    const QRgb cyan = bar(2);
    EXPECT_GT(qRed(grey), 150);
    EXPECT_GT(qBlue(grey), 150);
    EXPECT_GT(qRed(yellow), 150);
    EXPECT_GT(qGreen(yellow), 150);
    EXPECT_LT(qBlue(yellow), 60);
    EXPECT_LT(qRed(cyan), 60);
    EXPECT_GT(qGreen(cyan), 150);
    EXPECT_GT(qBlue(cyan), 150);
}

class VideoPreviewTest : public ::testing::TestWithParam<const char*> {
  protected:
    VideoPreviewTest() : media_(events_, "fakesink sync=true"), qtPlatform_(events_, media_) {}

    QTemporaryDir folder_;
    qt::QtEventLoop events_;
    GstMediaGraphFactory media_;
    qt::QtPlatform qtPlatform_;
    QuietOwner owner_;
};

TEST_P(VideoPreviewTest, ShowsThePicturesAndFullScreenComesBackToThePlaceAndSize) {
    const std::string path = folder_.filePath("pattern").toStdString();
    ASSERT_TRUE(MakeVideo(path, GetParam())) << GetParam();

    VideoPlayer player(qtPlatform_.platform(), owner_);
    // A file the player cannot open is told in a box: answered, so that the test fails with its
    // text rather than waiting for a user.
    const windowtest::BoxAnswerer boxes;
    ASSERT_TRUE(player.Open(path)) << (boxes.Boxes().empty() ? "" : boxes.Boxes().front().text);
    auto* view = dynamic_cast<qt::QtPreviewView*>(player.PreviewWindow());
    ASSERT_NE(view, nullptr);
    QWidget* widget = view->Widget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    EXPECT_EQ(view->ClientRect(), (Rect{0, 0, 160, 120}));
    // No sizing border: the window has the size of its video.
    EXPECT_EQ(widget->minimumSize(), widget->maximumSize());

    player.Play();
    QTest::qWait(1000);
    ExpectColourBars(widget->grab().toImage(), QRect(0, 0, 160, 120));

    const QRect windowed = widget->geometry();
    const Rect outer = view->OuterRect();
    ASSERT_TRUE(player.ToggleFullScreen());
    ASSERT_TRUE(WaitUntil([&] { return widget->isFullScreen(); }));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(WaitUntil([&] { return widget->geometry() == screen; }));
    // The video in the middle, fitted to the screen, black around it.
    QTest::qWait(200);
    const Rect placement =
        FullScreenVideoRect(VideoSize{160, 120}, screen.width(), screen.height());
    const QImage full = widget->grab().toImage();
    ExpectColourBars(full,
                     QRect(placement.left, placement.top, placement.Width(), placement.Height()));
    if (placement.left > 0) {
        EXPECT_TRUE(IsBlack(full.pixel(placement.left / 2, screen.height() / 2)));
    }

    QTest::keyRelease(widget, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return !widget->isFullScreen(); }));
    ASSERT_TRUE(WaitUntil([&] { return widget->geometry() == windowed; }))
        << widget->geometry().x() << "," << widget->geometry().y() << " "
        << widget->geometry().width() << "x" << widget->geometry().height();
    EXPECT_EQ(view->OuterRect(), outer);
    EXPECT_EQ(widget->minimumSize(), widget->maximumSize());

    player.Close();
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoPreviewTest,
                         ::testing::Values("theoraenc ! oggmux", "vp8enc deadline=1 ! webmmux"),
                         [](const ::testing::TestParamInfo<const char*>& test) {
                             return std::string(test.index == 0 ? "TheoraInOgg" : "Vp8InWebm");
                         });

}  // namespace
}  // namespace korvane
