// A file with video on the real platform: GStreamer decodes it (sound to a fake sink), the preview
// window shows its pictures, and full screen comes back to the window's place and size. The video
// files are made here from GStreamer's test pattern.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "platform/gst/GstMediaGraphFactory.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtPreviewView.h"
#include "player/MediaPlayer.h"
#include "res/Resources.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using windowtest::WaitUntil;

// Runs a pipeline of the description to its end; whether it got there.
bool RunToTheEnd(const std::string& description) {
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

// Two seconds of the colour-bar test pattern at 160 x 120, encoded by the given elements; more
// branches (a sound into the muxer) may follow.
bool MakeVideo(const std::string& path, const std::string& encodeAndMux,
               const std::string& moreBranches = {}) {
    return RunToTheEnd(
        "videotestsrc num-buffers=50 pattern=smpte ! video/x-raw,width=160,height=120,"
        "framerate=25/1 ! " +
        encodeAndMux + " ! filesink location=\"" + path + "\" " + moreBranches);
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

// An Ogg file of Theora pictures and a Vorbis tone, opened through "Open WAV" on the real window:
// it opens for listening and watching (its length in the title, the preview window with its
// pictures, the position running, a waveform from its decoded sound), and refuses to be cut.
class NotWavWindowTest : public windowtest::RealWindowTest {
  protected:
    QImage WaveformPicture() const { return window_->QtWaveform().Canvas()->grab().toImage(); }
    // Whether the waveform's middle column holds more than its background.
    bool WaveformInked() const {
        const QImage image = WaveformPicture();
        const int x = image.width() / 2;
        int ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            ink += image.pixel(x, y) != image.pixel(x, 0) ? 1 : 0;
        }
        return ink >= image.height() / 4;
    }
};

TEST_F(NotWavWindowTest, AnOggVideoPlaysInThePreviewAndIsNotCut) {
    const std::filesystem::path made = folder_ / "made.ogg";
    // With two seconds of a tone beside the pictures.
    ASSERT_TRUE(MakeVideo(made.string(), "theoraenc ! oggmux name=mux",
                          "audiotestsrc num-buffers=20 samplesperbuffer=4410 wave=sine "
                          "volume=0.8 ! audio/x-raw,rate=44100,channels=1 ! audioconvert ! "
                          "vorbisenc ! mux."));
    ShowWindowFor(test::ReadFile(made), "Clip.ogg");
    windowtest::BoxAnswerer boxes;
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr) << (boxes.Texts().empty() ? "" : boxes.Texts().front());
    EXPECT_TRUE(boxes.Texts().empty());
    EXPECT_EQ(window_->Text(MainField::Title), "Clip.ogg  (00:00:02)");

    auto* preview = dynamic_cast<qt::QtPreviewView*>(dlg_.Player()->PreviewWindow());
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview->Widget()));
    Click(res::IDC_PLAY);
    EXPECT_TRUE(WaitUntil([&] { return window_->Text(MainField::Position) == "00:00:01"; }, 3000));
    ExpectColourBars(preview->Widget()->grab().toImage(), QRect(0, 0, 160, 120));
    EXPECT_TRUE(WaitUntil([&] { return WaveformInked(); }, 30000)) << "no waveform of the tone";

    const std::filesystem::path shots = KORVANE_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    EXPECT_TRUE(window_->Widget()->grab().toImage().save(
        QString::fromStdString((shots / "korvane-video-main.png").string())));
    EXPECT_TRUE(preview->Widget()->grab().toImage().save(
        QString::fromStdString((shots / "korvane-video-preview.png").string())));

    Click(res::IDC_STOP);
    for (const int start : {res::IDC_START_BY_SAMPLE, res::IDC_FIND_SILENCES}) {
        const std::size_t before = boxes.Boxes().size();
        Click(start);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Boxes().size() > before; })) << start;
        EXPECT_EQ(boxes.Boxes().back().text,
                  "The file is not a WAV file, it can not be cut!\n"
                  "It is not a RIFF, RF64 or BW64 WAVE file.");
    }
    EXPECT_EQ(test::ReadFile(choosers_.path), test::ReadFile(made));
}

// An MP3 named .wav (its head gives no length: only reading on tells it) opens for listening.
// It lasts 4.5 s, so that the estimate of its length stays between 4 and 5 s.
TEST_F(NotWavWindowTest, AnMp3NamedWavPlaysAndIsNotCut) {
    const std::filesystem::path made = folder_ / "made.mp3";
    if (!RunToTheEnd("audiotestsrc num-buffers=45 samplesperbuffer=4410 wave=sine volume=0.8 ! "
                     "audio/x-raw,rate=44100,channels=1 ! audioconvert ! lamemp3enc ! "
                     "filesink location=\"" +
                     made.string() + "\"")) {
        GTEST_SKIP() << "no MP3 encoder (lamemp3enc) to make the file";
    }
    ShowWindowFor(test::ReadFile(made), "Song.wav");
    windowtest::BoxAnswerer boxes;
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr) << (boxes.Texts().empty() ? "" : boxes.Texts().front());
    EXPECT_EQ(window_->Text(MainField::Title), "Song.wav  (00:00:04)");
    Click(res::IDC_PLAY);
    EXPECT_TRUE(WaitUntil([&] { return window_->Text(MainField::Position) == "00:00:01"; }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return WaveformInked(); }, 30000)) << "no waveform of the tone";
    Click(res::IDC_STOP);
    Click(res::IDC_START_BY_SAMPLE);
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Boxes().empty(); }));
    EXPECT_EQ(boxes.Boxes().back().text,
              "The file is not a WAV file, it can not be cut!\n"
              "It is not a RIFF, RF64 or BW64 WAVE file.");
}

}  // namespace
}  // namespace korvane
