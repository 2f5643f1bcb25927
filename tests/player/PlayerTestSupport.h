#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "player/MediaPlayer.h"
#include "tests/fakes/FakeAudioDecoders.h"
#include "tests/fakes/FakeBoxes.h"
#include "tests/fakes/FakeEventLoop.h"
#include "tests/fakes/FakeMediaBackend.h"
#include "tests/fakes/FakePreviewViews.h"
#include "tests/fakes/FakeSilenceDialog.h"

namespace korvane::fakes {
inline void PrintTo(MediaStep step, std::ostream* os) {
    *os << MediaStepName(step);
}
}  // namespace korvane::fakes

namespace korvane::testing {

// The services the player does not use; any call is a test failure.
class UnusedChoosers : public Choosers {
  public:
    std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest&) override;
    std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest&) override;
    std::optional<std::string> ChooseFolder(const Window*, std::string_view,
                                            std::string_view) override;
};
class UnusedShell : public Shell {
  public:
    bool OpenUrl(std::string_view, std::function<void()>) override;
    bool OpenFile(std::string_view, std::function<void()>) override;
    std::string HelpPagePath(std::string_view) const override;
};
class UnusedSettings : public SettingsStore {
  public:
    void SetRegistryKey(std::string_view) override;
    std::string GetProfileString(std::string_view, std::string_view, std::string_view) override;
    bool WriteProfileString(std::string_view, std::string_view, std::string_view) override;
};
class UnusedWindows : public WindowFactory {
  public:
    std::unique_ptr<MainWindowView> CreateMainWindow(const form::DialogTemplate&,
                                                     MainWindowController&) override;
    void RunAboutBox(const Window*, const AboutBoxContent&) override;
};

// Stands in for the main window: counts what the player tells it.
class RecordingOwner : public PlayerOwner {
  public:
    Rect rect{300, 400, 900, 800};
    int ticks = 0;
    std::int64_t position = -1;  // as the last tick gave them
    std::int64_t stop = -1;
    int closeRequests = 0;
    int updates = 0;
    std::vector<WindowStacking> stackings;  // in the order asked

    Rect OwnerWindowRect() const override { return rect; }
    void OnPositionTick(std::int64_t tickPosition, std::int64_t tickStop) override {
        ++ticks;
        position = tickPosition;
        stop = tickStop;
    }
    void OnPreviewCloseRequested() override { ++closeRequests; }
    void UpdateOwner() override { ++updates; }
    void StackOwner(WindowStacking stacking) override { stackings.push_back(stacking); }
};

// The player with its inner state in reach of the tests.
class TestPlayer : public CMediaPlayer {
  public:
    using CMediaPlayer::CMediaPlayer;
    using CMediaPlayer::m_bAudioOnly;
    using CMediaPlayer::m_bFullScreen;
    using CMediaPlayer::m_bVideoShown;
    using CMediaPlayer::m_nState;
    using CMediaPlayer::m_rawSource;
    using CMediaPlayer::m_session;
    using CMediaPlayer::ToggleFullScreen;
};

inline constexpr std::int64_t kSecond = kUnitsPerSecond;
inline const std::string kSongPath = "/music/song.wav";
inline const std::string kMoviePath = "/videos/clip.avi";

// A main window at (300, 400)-(900, 800) on a 1920 x 1040 work area, a 60-second WAV file and a
// 10-second file with 320 x 240 video.
class PlayerTest : public ::testing::Test {
  protected:
    PlayerTest();
    ~PlayerTest() override;

    // A new player for path, opened; the result of Open.
    bool OpenFile(const std::string& path = kSongPath);
    fakes::FakePreviewView* Preview() const {
        return static_cast<fakes::FakePreviewView*>(player->PreviewWindow());
    }
    fakes::FakeMediaSession& Session() const;
    std::string Caption() const { return Preview()->caption; }

    fakes::FakeBoxes boxes;
    fakes::FakeEventLoop events;
    fakes::FakePreviewViews previews;
    fakes::FakeMediaBackend media{events};
    UnusedChoosers choosers;
    UnusedShell shell;
    UnusedSettings settings;
    UnusedWindows windows;
    fakes::FakeSilenceDialogViews silenceDialogs;
    fakes::FakeAudioDecoders decoders;
    Platform platform{boxes,  choosers, shell, settings,       windows,
                      events, previews, media, silenceDialogs, decoders};
    RecordingOwner owner;
    std::unique_ptr<TestPlayer> player;
};

std::vector<fakes::MediaStep> StepsSince(const fakes::FakeMediaBackend& media, std::size_t first);

}  // namespace korvane::testing
