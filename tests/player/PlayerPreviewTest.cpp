// The preview window of a file with video: popup menu, keys, clicks, full screen and the idle
// cursor, against the fake preview window and the virtual clock.

#include <tuple>

#include "res/Resources.h"
#include "tests/player/PlayerTestSupport.h"

namespace korvane::testing {
namespace {

using fakes::RunState;

// Full screen for the 320 x 240 test video on the fake's 1920 x 1080 screen: fitted to the height.
constexpr Rect kFullScreenVideo{240, 0, 1680, 1080};

struct PlacementCase {
    VideoSize video;
    int cx;
    int cy;
    Rect expected;
};

TEST(FullScreenVideoRectTest, CentresTenTimesTheSizeOrFitsTheScreenKeepingTheAspect) {
    const PlacementCase cases[] = {
        {{64, 48}, 1024, 768, {192, 144, 832, 624}},    // ten times, centred
        {{320, 240}, 1024, 768, {0, 0, 1024, 768}},     // same aspect: the whole screen
        {{352, 288}, 1280, 1024, {14, 0, 1266, 1024}},  // fitted to the height
        {{1920, 800}, 1024, 768, {0, 171, 1024, 597}},  // both too large, wider: to the width
        {{200, 50}, 1024, 768, {0, 256, 1024, 512}},    // only too wide
        {{50, 100}, 1024, 768, {320, 0, 704, 768}},     // only too high
        {{320, 240}, 1920, 1080, kFullScreenVideo},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(FullScreenVideoRect(c.video, c.cx, c.cy), c.expected)
            << c.video.width << " x " << c.video.height << " on " << c.cx << " x " << c.cy;
    }
}

class PreviewTest : public PlayerTest {
  protected:
    void SetUp() override { ASSERT_TRUE(OpenFile(kMoviePath)); }

    // A right click whose menu answers with command (nothing: dismissed); the items shown.
    std::vector<MenuItem> RightClick(std::optional<unsigned> command) {
        Preview()->popupAnswer =
            command ? std::optional<int>(static_cast<int>(*command)) : std::nullopt;
        Preview()->ReleaseButton(MouseButton::Right, Point{10, 20});
        return Preview()->popups.back();
    }
    void EnterFullScreen() {
        RightClick(res::ID_PREVIEW_FULL_SCREEN);
        ASSERT_TRUE(player->m_bFullScreen);
    }
};

const MenuItem* Item(const std::vector<MenuItem>& items, unsigned command) {
    for (const MenuItem& item : items) {
        if (item.commandId == static_cast<int>(command)) {
            return &item;
        }
    }
    return nullptr;
}

TEST_F(PreviewTest, TheMenuGraysWhatTheStateForbidsAndChecksFullScreenOnlyThere) {
    // state, then grayed: play, pause, stop
    const std::tuple<PlayerState, bool, bool, bool> states[] = {
        {PlayerState::STATE_STOPPED, false, true, true},
        {PlayerState::STATE_PAUSED, false, true, false},
        {PlayerState::STATE_RUNNING, true, false, false},
    };
    for (const bool fullScreen : {false, true}) {
        if (fullScreen) {
            EnterFullScreen();
        }
        for (const auto& [state, play, pause, stop] : states) {
            player->m_nState = state;
            const std::vector<MenuItem> items = RightClick(std::nullopt);
            ASSERT_EQ(items.size(), 8u);
            EXPECT_EQ(Item(items, res::ID_PREVIEW_PLAY)->grayed, play) << static_cast<int>(state);
            EXPECT_EQ(Item(items, res::ID_PREVIEW_PAUSE)->grayed, pause) << static_cast<int>(state);
            EXPECT_EQ(Item(items, res::ID_PREVIEW_STOP)->grayed, stop) << static_cast<int>(state);
            for (const MenuItem& item : items) {
                EXPECT_EQ(item.checked,
                          fullScreen && item.commandId == int{res::ID_PREVIEW_FULL_SCREEN});
                const bool stateItem = item.commandId == int{res::ID_PREVIEW_PLAY} ||
                                       item.commandId == int{res::ID_PREVIEW_PAUSE} ||
                                       item.commandId == int{res::ID_PREVIEW_STOP};
                EXPECT_TRUE(stateItem || !item.grayed) << item.text;
            }
        }
    }
    const std::vector<MenuItem>& items = Preview()->popups.front();
    EXPECT_EQ(items[0].text, "Full screen");
    EXPECT_EQ(items[1].text, "Normal size");
    EXPECT_EQ(items[2].commandId, 0);
    EXPECT_EQ(items[4].text, "pause");
    EXPECT_EQ(items[7].text, "Close");
}

TEST_F(PreviewTest, MenuCommandsRunTheTransportAndCloseAsksTheMainWindow) {
    RightClick(res::ID_PREVIEW_PLAY);
    EXPECT_EQ(player->State(), PlayerState::STATE_RUNNING);
    EXPECT_EQ(Session().State(), RunState::Running);
    RightClick(res::ID_PREVIEW_PAUSE);
    EXPECT_EQ(player->State(), PlayerState::STATE_PAUSED);
    EXPECT_EQ(Caption(), "clip.avi  (Paused)");
    RightClick(res::ID_PREVIEW_STOP);
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    EXPECT_EQ(Session().Position(), 0);

    RightClick(res::ID_PREVIEW_CLOSE);
    EXPECT_EQ(owner.closeRequests, 1);
    EXPECT_NE(Preview(), nullptr);  // the main window closes the file later
    RightClick(12345);              // not a command of the menu
    EXPECT_EQ(owner.closeRequests, 1);
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
}

TEST_F(PreviewTest, FullScreenCoversThePrimaryScreenAndPlacesTheVideoAndComesBackWhereItWas) {
    const Rect windowed = Preview()->outer;
    EnterFullScreen();
    EXPECT_TRUE(Preview()->fullScreen);
    EXPECT_EQ(Preview()->outer, previews.primaryScreen);
    EXPECT_EQ(Preview()->videoRect, kFullScreenVideo);

    // "Full screen" again leaves it, as Escape and "Normal size" do.
    RightClick(res::ID_PREVIEW_FULL_SCREEN);
    EXPECT_FALSE(player->m_bFullScreen);
    EXPECT_FALSE(Preview()->fullScreen);
    EXPECT_EQ(Preview()->outer, windowed);
    EXPECT_EQ(Preview()->videoRect, std::nullopt);
    EXPECT_TRUE(Preview()->visible);
    EXPECT_FALSE(Preview()->topmost);
    EXPECT_EQ(previews.active, Preview());
    // The main window is shown and raised, the preview above it.
    EXPECT_EQ(owner.stackings, std::vector<WindowStacking>{WindowStacking::Raised});

    EnterFullScreen();
    Preview()->ReleaseKey(PreviewKey::Escape);
    EXPECT_FALSE(Preview()->fullScreen);
    EXPECT_EQ(Preview()->outer, windowed);

    EnterFullScreen();
    RightClick(res::ID_PREVIEW_NORMAL_SIZE);
    EXPECT_FALSE(Preview()->fullScreen);
    EXPECT_EQ(Preview()->ClientRect(), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(Preview()->outer.left, windowed.left);
    EXPECT_EQ(Preview()->outer.top, windowed.top);
}

TEST_F(PreviewTest, EscapeOutsideFullScreenAndOtherKeysChangeNothing) {
    const Rect outer = Preview()->outer;
    const std::size_t calls = media.Calls().size();
    Preview()->ReleaseKey(PreviewKey::Escape);
    Preview()->ReleaseKey(PreviewKey::Other);
    Preview()->MoveMouse(Point{3, 4});
    Preview()->ReleaseButton(MouseButton::Middle, Point{3, 4});
    EXPECT_EQ(Preview()->outer, outer);
    EXPECT_FALSE(Preview()->fullScreen);
    EXPECT_EQ(media.Calls().size(), calls);
    EXPECT_TRUE(owner.stackings.empty());

    EnterFullScreen();
    Preview()->ReleaseKey(PreviewKey::Other);
    EXPECT_TRUE(Preview()->fullScreen);
}

TEST_F(PlayerTest, AnAudioOnlyPlayerHasNoFullScreenAndItsClicksDoNothing) {
    ASSERT_TRUE(OpenFile(kSongPath));
    EXPECT_FALSE(player->ToggleFullScreen());
    Preview()->ReleaseButton(MouseButton::Left, Point{1, 1});
    EXPECT_FALSE(Preview()->fullScreen);
    EXPECT_FALSE(Preview()->visible);
    EXPECT_TRUE(owner.stackings.empty());
    EXPECT_EQ(events.TimerCount(), 1u);  // the position tick only
}

TEST_F(PreviewTest, WindowedClicksTakeTheMainWindowOutOfTheTopLayerAndBackAcrossFiles) {
    Preview()->ReleaseButton(MouseButton::Left, Point{5, 5});
    // First click of the run: the main window leaves the top layer, the preview comes up.
    EXPECT_EQ(owner.stackings, std::vector<WindowStacking>{WindowStacking::Normal});
    EXPECT_EQ(previews.active, Preview());
    Preview()->ReleaseButton(MouseButton::Left, Point{5, 5});
    EXPECT_EQ(owner.stackings.back(), WindowStacking::Topmost);

    // The next file's player goes on from there.
    player->Close();
    ASSERT_TRUE(OpenFile(kMoviePath));
    Preview()->ReleaseButton(MouseButton::Left, Point{5, 5});
    EXPECT_EQ(owner.stackings.back(), WindowStacking::Normal);
    EXPECT_EQ(owner.stackings.size(), 3u);
}

TEST_F(PreviewTest, FullScreenClicksHideAndShowTheMainWindowAndARightClickStartsOver) {
    EnterFullScreen();
    const auto click = [this] {
        Preview()->ReleaseButton(MouseButton::Left, Point{5, 5});
        return owner.stackings.back();
    };
    EXPECT_EQ(click(), WindowStacking::Hidden);
    EXPECT_EQ(click(), WindowStacking::Topmost);
    EXPECT_EQ(click(), WindowStacking::Hidden);
    RightClick(std::nullopt);
    EXPECT_EQ(click(), WindowStacking::Hidden);
    // The windowed toggle was not touched by full-screen clicks.
    EXPECT_TRUE(owner.OwnerTopmost());
}

TEST_F(PreviewTest, TheCursorHidesAfterMoreThan100IdleSecondsCheckedEvery50) {
    EnterFullScreen();
    events.Advance(100'000);  // ticks at 50 s and 100 s: not more than 100 s idle yet
    EXPECT_TRUE(Preview()->cursorVisible);
    events.Advance(50'000);
    EXPECT_FALSE(Preview()->cursorVisible);

    Preview()->MoveMouse(Point{1, 1});  // at 150 s
    EXPECT_TRUE(Preview()->cursorVisible);
    events.Advance(100'000);  // ticks at 200 s and 250 s: 50 s and 100 s idle
    EXPECT_TRUE(Preview()->cursorVisible);
    events.Advance(50'000);
    EXPECT_FALSE(Preview()->cursorVisible);

    // Leaving full screen shows it and ends the timer.
    Preview()->ReleaseKey(PreviewKey::Escape);
    EXPECT_TRUE(Preview()->cursorVisible);
    EXPECT_EQ(events.TimerCount(), 1u);
    events.Advance(500'000);
    EXPECT_TRUE(Preview()->cursorVisible);
}

TEST_F(PreviewTest, AtTheEndOfTheStreamFullScreenStaysAndTheCursorIsNoLongerHidden) {
    const std::string longVideo = "/videos/long.webm";
    media.AddFile(longVideo, fakes::FakeMediaFile{300 * kSecond, 320, 240});
    player->Close();
    ASSERT_TRUE(OpenFile(longVideo));
    RightClick(res::ID_PREVIEW_PLAY);
    EnterFullScreen();
    events.Advance(150'000);
    ASSERT_FALSE(Preview()->cursorVisible);

    Session().PutAt(299 * kSecond);
    events.Advance(2'000);  // the end: stopped and rewound, the cursor timer gone
    EXPECT_EQ(player->State(), PlayerState::STATE_STOPPED);
    EXPECT_TRUE(Preview()->fullScreen);
    EXPECT_EQ(events.TimerCount(), 1u);  // the position tick only
    EXPECT_FALSE(Preview()->cursorVisible);

    Preview()->ReleaseButton(MouseButton::Middle, Point{1, 1});
    EXPECT_TRUE(Preview()->cursorVisible);
    events.Advance(1'000'000);
    EXPECT_TRUE(Preview()->cursorVisible);
}

TEST_F(PreviewTest, ClosingInFullScreenBringsTheMainWindowBackAndLeavesNoWindow) {
    EnterFullScreen();
    Preview()->ReleaseButton(MouseButton::Left, Point{5, 5});  // hides the main window
    player->Close();
    EXPECT_EQ(owner.stackings.back(), WindowStacking::Raised);
    EXPECT_EQ(previews.LiveCount(), 0u);
    EXPECT_EQ(events.TimerCount(), 0u);
}

TEST_F(PreviewTest, TheVideoGoesToThePreviewWindow) {
    EXPECT_EQ(Session().Sink(), Preview());
    EXPECT_EQ(Preview()->ClientRect(), (Rect{0, 0, 320, 240}));
    EXPECT_EQ(Preview()->videoRect, std::nullopt);  // the whole client area
}

}  // namespace
}  // namespace korvane::testing
