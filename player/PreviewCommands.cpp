#include "player/MediaPlayer.h"

// The preview window's popup menu, keys, clicks and full screen. They matter only for a file with
// video, whose preview window is shown; for an audio-only file the window stays hidden and none of
// this is reached from the user's side. Full screen is not built yet: the player never enters it,
// so m_bFullScreen stays false and the paths that leave it are never taken.

namespace korvane {

std::intptr_t CMediaPlayer::OnMenuCommand(WindowHandle /*window*/, std::uintptr_t /*wParam*/,
                                          std::intptr_t /*lParam*/) {
    // The popup menu is not shown yet, so no menu command arrives.
    return 0;
}

std::intptr_t CMediaPlayer::OnKeyUp(std::uintptr_t wParam, std::intptr_t /*lParam*/) {
    // Escape is the only key handled: it leaves full screen, and is consumed also when the window
    // is not full screen. Other keys get the default answer.
    if (wParam == VK_ESCAPE && m_bFullScreen) {
        LeaveFullScreen();
    }
    return 0;
}

std::intptr_t CMediaPlayer::OnMouse(unsigned /*message*/, std::uintptr_t /*wParam*/,
                                    std::intptr_t /*lParam*/) {
    // Clicks on the shown video window (stacking, popup menu) come with full screen.
    return 0;
}

bool CMediaPlayer::LeaveFullScreen() {
    // Never entered yet; there is nothing to restore.
    return false;
}

std::intptr_t CMediaPlayer::OnCursorTimer() {
    // The idle-cursor check of full screen; the timer is started only there.
    return 0;
}

}  // namespace korvane
