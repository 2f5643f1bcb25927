#pragma once

// The preview player: plays the opened file through a media graph, caches the playback position
// once a second for the main window, and owns the preview window that receives the graph's events
// and carries the timers.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace korvane {

inline constexpr int STATE_STOPPED = 0;
inline constexpr int STATE_PAUSED = 1;
inline constexpr int STATE_RUNNING = 2;
inline constexpr int STATE_CLOSED = 3;

inline constexpr unsigned TIMER_CURSOR = 1;    // full screen only: hide an idle cursor
inline constexpr unsigned TIMER_POSITION = 2;  // refresh positions, post WM_POSITIONTICK

// The length of the file at path in 100-ns units, measured without playing it. Shows nothing and
// keeps nothing on any path.
bool ProbeMediaDuration(MediaGraphFactory& media, const std::string& path, std::int64_t& length);

class CMediaPlayer {
  public:
    // owner: the main dialog, target of WM_POSITIONTICK and of the close request (command 1053).
    CMediaPlayer(Platform& platform, WindowHandle owner);
    // Gives back nothing: Close comes first whenever the state is not STATE_CLOSED.
    virtual ~CMediaPlayer();

    CMediaPlayer(const CMediaPlayer&) = delete;
    CMediaPlayer& operator=(const CMediaPlayer&) = delete;

    // Expects m_szFileName to hold the path. True when playback is ready; false after a failure
    // that it has reported, with the player closed again.
    bool Open();
    void Close();

    void Play();
    void Pause();
    void Stop();
    HResult SeekTo(std::int64_t position);

    std::int64_t GetCurrentPos() const { return m_llCurrentPos; }
    std::int64_t GetStopPos() const { return m_llStopPos; }

    std::string m_szFileName;
    int m_nState = STATE_CLOSED;

  protected:
    std::int64_t m_llCurrentPos = 0;
    std::int64_t m_llStopPos = 0;
};

}  // namespace korvane
