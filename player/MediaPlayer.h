#pragma once

// The preview player: plays the opened file through a media graph, caches the playback position
// once a second for the main window, and owns the preview window that receives the graph's events
// and carries the timers.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace korvane {

inline constexpr int STATE_STOPPED = 0;
inline constexpr int STATE_PAUSED = 1;
inline constexpr int STATE_RUNNING = 2;
inline constexpr int STATE_CLOSED = 3;

inline constexpr unsigned TIMER_CURSOR = 1;    // full screen only: hide an idle cursor
inline constexpr unsigned TIMER_POSITION = 2;  // refresh positions, post WM_POSITIONTICK

inline constexpr unsigned kPositionTickMs = 1000;
inline constexpr long kVolumeSilent = -10000;  // hundredths of a decibel

// The length of the file at path in 100-ns units, measured without playing it. Shows nothing and
// keeps nothing on any path.
bool ProbeMediaDuration(MediaGraphFactory& media, const std::string& path, std::int64_t& length);

class CMediaPlayer {
  public:
    // owner: the main dialog, target of WM_POSITIONTICK and of the close request (command 1053).
    CMediaPlayer(Platform& platform, WindowHandle owner);
    // Close comes first whenever the state is not STATE_CLOSED. A player deleted while still open
    // stops its graph, destroys its preview window and lets go of the graph, showing nothing.
    virtual ~CMediaPlayer();

    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    // Expects m_szFileName to hold the path. True when playback is ready; false after a failure
    // that it has reported, with the player closed again.
    bool Open();
    // Stops playback, destroys the preview window, lets go of the graph, empties the file name.
    void Close();

    // The transport; each does nothing without a graph.
    void Play();
    void Pause();
    void Stop();
    // Moves the playback position (100-ns units, negative means 0); changes neither the state
    // nor the cached position.
    HResult SeekTo(std::int64_t position);

    // The positions cached by the last tick, in 100-ns units; they never ask the graph.
    std::int64_t GetCurrentPos() const { return m_llCurrentPos; }
    std::int64_t GetStopPos() const { return m_llStopPos; }

    // Sets the preview window's caption: "PREVIEW" without a file, else the file's name, the
    // mute mark and the pause mark.
    void UpdateTitle();
    // Sizes the preview window to the video scaled by multiplier / divisor; S_OK without video.
    HResult InitVideoWindow(int multiplier, int divisor);

    // Drains the graph's event queue; the end of the stream stops and rewinds.
    HResult OnGraphNotify();
    std::intptr_t OnTimer(unsigned id, std::intptr_t lParam);
    // Caches the current and stop positions and posts WM_POSITIONTICK to the owner.
    HResult RefreshPosition();

    // The preview window's message dispatch.
    std::intptr_t PreviewWndProc(WindowHandle window, const Message& message);

    // The preview window, kNoWindow when there is none.
    WindowHandle PreviewWindow() const { return m_hWnd; }

    // The part of path after its last slash or backslash; the whole path without one.
    static std::string ExtractFileName(std::string_view path);

    std::string m_szFileName;
    int m_nState = STATE_CLOSED;

  protected:
    // Switches the seeking interface to 100-ns units, saving the format it had: E_NOINTERFACE
    // when it can not give positions in them.
    HResult UseMediaTime(TimeFormat& saved);

    // Shows a failure message in an ownerless box captioned "Message".
    void ReportMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Graph building and release.
    HResult BuildGraph(const std::string& path);
    void DetectVideo();
    void ReleaseGraph();

    // The preview window.
    bool CreatePreviewWindow();
    Rect GetPreviewRect() const;
    void DestroyPreviewWindow();
    std::intptr_t FitVideoToClient();
    // Hands a message to the video output (when there is one); the default answer is 0.
    std::intptr_t ForwardAndDefault(WindowHandle window, const Message& message);

    // The stop sequence: ends the cursor timer, stops, rewinds to 0 and cues the graph.
    void StopAndRewind();

    // The preview window's own commands, keys, clicks and full screen. For an audio-only file the
    // window is never shown, so none of these can be reached from the user's side.
    std::intptr_t OnMenuCommand(WindowHandle window, std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnKeyUp(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnMouse(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);
    bool LeaveFullScreen();
    std::intptr_t OnCursorTimer();

    Platform& m_platform;
    WindowHandle m_hwndOwner = kNoWindow;
    bool m_bAudioOnly = false;
    bool m_bFullScreen = false;
    bool m_bVideoShown = false;
    long m_lVolume = 0;

    std::shared_ptr<MediaGraph> pGB;
    std::shared_ptr<MediaControl> pMC;
    std::shared_ptr<MediaEvents> pME;
    std::shared_ptr<MediaSeeking> pMS;
    std::shared_ptr<VideoWindow> pVW;
    std::shared_ptr<BasicVideo> pBV;
    std::shared_ptr<BasicAudio> pBA;

    WindowHandle m_hWnd = kNoWindow;
    bool m_bWindowCreated = false;

    std::int64_t m_llCurrentPos = 0;
    std::int64_t m_llStopPos = 0;

  private:
    // Routes the preview window's messages to its player.
    class PreviewHandler : public MessageHandler {
      public:
        explicit PreviewHandler(CMediaPlayer& player) : player_(player) {}
        std::intptr_t HandleMessage(WindowHandle window, const Message& message) override {
            return player_.PreviewWndProc(window, message);
        }

      private:
        CMediaPlayer& player_;
    };
    PreviewHandler m_previewHandler{*this};
};

// The one current player, created and deleted by the main dialog; nullptr when no file is open.
extern CMediaPlayer* g_pPlayer;

}  // namespace korvane
