#pragma once

// The preview player: plays the opened file through a media session, caches the playback
// position once a second for the main window, and owns the preview window that shows the video.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/Stacking.h"

namespace korvane {

// Where the player stands: a file open and stopped, paused or playing, or no file open.
enum class PlayerState { STATE_STOPPED, STATE_PAUSED, STATE_RUNNING, STATE_CLOSED };

inline constexpr unsigned kPositionTickMs = 1000;
// Full screen checks the cursor this often and hides it after more than kCursorIdleMs without
// mouse activity.
inline constexpr unsigned kCursorTimerMs = 50'000;
inline constexpr std::uint64_t kCursorIdleMs = 100'000;

// What the player needs of the main window that owns it.
class PlayerOwner {
  public:
    virtual ~PlayerOwner() = default;
    // The main window's outer rectangle in screen pixels; the preview window goes above it.
    virtual Rect OwnerWindowRect() const = 0;
    // Once a second while a file is open: the playback position and the stop position (the
    // length), in 100-ns units.
    virtual void OnPositionTick(std::int64_t position, std::int64_t stop) = 0;
    // The preview window's close box was pressed: the owner decides to close the file, later.
    virtual void OnPreviewCloseRequested() = 0;
    // The main window is to repaint now what is waiting (the preview window goes from above it).
    virtual void UpdateOwner() = 0;
    // Left clicks on the preview window and leaving full screen show, hide and stack the main
    // window.
    virtual void StackOwner(WindowStacking stacking) = 0;

    // Kept by the main window for the whole run, across files: the next left click on a windowed
    // preview drops the main window from the top layer (true) or puts it there (false).
    bool OwnerTopmost() const { return m_bOwnerTopmost; }
    void SetOwnerTopmost(bool topmost) { m_bOwnerTopmost = topmost; }

  private:
    bool m_bOwnerTopmost = true;
};

// Where full screen puts a video of the given native size on a screen of width cx and height cy,
// in the screen's pixels: ten times its size and centred when that fits, else as large as the
// screen allows with its aspect kept, centred on black.
Rect FullScreenVideoRect(VideoSize video, int cx, int cy);

class CMediaPlayer {
  public:
    CMediaPlayer(Platform& platform, PlayerOwner& owner);
    // Close comes first whenever the state is not PlayerState::STATE_CLOSED. A player deleted while
    // still open stops its session, destroys its preview window and lets go of the session, showing
    // nothing.
    virtual ~CMediaPlayer();

    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    // Opens the file at path. rawSource, given for uncompressed sample data, makes the session
    // play those bytes as they are, which keeps length and seeking exact where a parser of the
    // header would stop (past 2 GiB). True when playback is ready; false after a failure that it
    // has reported, with the player closed again.
    bool Open(const std::string& path, std::optional<RawPcmSource> rawSource = std::nullopt);
    // Stops playback, destroys the preview window, lets go of the session, empties the file name.
    void Close();

    // The transport; each does nothing without a session.
    void Play();
    void Pause();
    void Stop();
    // True when the session plays without a sound output (none was found): playback runs silently.
    bool PlaysSilently() const;
    // Moves the playback position (100-ns units, negative means 0); changes neither the state
    // nor the cached position. A range being played is let go: playback runs on to the end of the
    // file. False when the backend refused; true without a session.
    bool SeekTo(std::int64_t position);

    // Plays [start, end) (100-ns units) and stops at end, paused there; with loop, starts again
    // from start each time end is reached, until Stop, a seek or another range. Pause and Play
    // keep the range. False (nothing changes) without a session or when the backend refused
    // the range, an empty one among them.
    bool PlayRange(std::int64_t start, std::int64_t end, bool loop);
    // Whether a range is being played (paused inside it too), and whether it loops.
    bool PlaysRange() const { return m_range.has_value(); }
    bool LoopsRange() const { return m_range && m_range->loop; }
    // How many times the range playing now has started again from its start.
    int RangeRepeats() const { return m_rangeRepeats; }

    PlayerState State() const { return m_nState; }
    // The open file's path; empty when none is open.
    const std::string& FileName() const { return m_szFileName; }

    // The positions cached by the last tick, in 100-ns units; they never ask the session.
    std::int64_t GetCurrentPos() const { return m_llCurrentPos; }
    std::int64_t GetStopPos() const { return m_llStopPos; }

    // Sets the preview window's caption: "PREVIEW" without a file, else the file's name and the
    // pause mark.
    void UpdateTitle();
    // Sizes the preview window to the video scaled by multiplier / divisor; nothing without video.
    void InitVideoWindow(int multiplier, int divisor);

    // The end of the stream: stops and rewinds to the start.
    void OnGraphNotify();
    // Caches the current and stop positions and hands them to the owner.
    void RefreshPosition();

    // The preview window, nullptr when there is none.
    PreviewView* PreviewWindow() const { return m_preview.get(); }

  protected:
    std::string m_szFileName;
    // The sample bytes the session plays, when Open was given them; Close forgets them.
    std::optional<RawPcmSource> m_rawSource;
    PlayerState m_nState = PlayerState::STATE_CLOSED;

    // Opens the session for path and sets up the preview window for it; reports a failure.
    bool BuildGraph(const std::string& path);
    void DetectVideo();
    void ReleaseGraph();

    // The preview window.
    void CreatePreviewWindow();
    Rect GetPreviewRect() const;
    void DestroyPreviewWindow();

    // The stop sequence: ends the cursor timer, stops, rewinds to 0 and cues the session.
    void StopAndRewind();
    // The end of a range was reached: from its start again, or paused at its end.
    void OnRangeEnd();

    // The preview window's keys, clicks, menu and full screen. For an audio-only file the window
    // is never shown, so none of these can be reached from the user's side.
    void OnKeyUp(PreviewKey key);
    void OnMouse(std::optional<MouseButton> button, Point at);  // nothing: the mouse moved
    bool OnLeftClick();
    void ShowPopupMenu(Point at);
    std::vector<MenuItem> UpdateMenuItems() const;
    void OnMenuCommand(unsigned command);
    bool ToggleFullScreen();
    bool EnterFullScreen();
    bool LeaveFullScreen();
    void ShowMouseCursor(bool show);
    void OnCursorTimer();

    Platform& m_platform;
    PlayerOwner& m_owner;
    bool m_bAudioOnly = false;
    bool m_bFullScreen = false;
    bool m_bVideoShown = false;

    std::unique_ptr<MediaSession> m_session;
    std::unique_ptr<PreviewView> m_preview;
    TimerId m_positionTimer = 0;
    TimerId m_cursorTimer = 0;  // full screen only: hides an idle cursor

    // Full screen: the window's place before it, the last mouse activity (event-loop ms),
    // whether the player has hidden the cursor, and the full-screen click toggle (the next left
    // click hides the main window when true, shows it on top when false).
    Rect m_rcRestore;
    std::uint64_t m_dwLastMouseTime = 0;
    bool m_cursorHidden = false;
    bool m_bOwnerShown = true;

    std::int64_t m_llCurrentPos = 0;
    std::int64_t m_llStopPos = 0;

    // The range being played, if any.
    struct PlayedRange {
        std::int64_t start = 0;
        std::int64_t end = 0;
        bool loop = false;
    };
    std::optional<PlayedRange> m_range;
    int m_rangeRepeats = 0;
};

}  // namespace korvane
