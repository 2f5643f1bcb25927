// The preview window: where it goes, how it goes away, and what the user does to it. Keys, clicks
// and full screen matter only for a file with video, whose preview window is shown; for an
// audio-only file the window stays hidden and none of this is reached from the user's side. Full
// screen is not built yet: the player never enters it, so m_bFullScreen stays false and the paths
// that leave it are never taken.

#include "player/MediaPlayer.h"

namespace korvane {

void CMediaPlayer::CreatePreviewWindow() {
    PreviewSpec spec;
    spec.caption = "Video Window";
    spec.rect = GetPreviewRect();
    PreviewCallbacks callbacks;
    // The close box asks the main window to close the file; the window goes away when the main
    // window closes the player.
    callbacks.closeRequested = [this] { m_owner.OnPreviewCloseRequested(); };
    callbacks.keyUp = [this](PreviewKey key) { OnKeyUp(key); };
    callbacks.buttonUp = [this](MouseButton button, Point at) { OnMouse(button, at); };
    // Created hidden; a file with video shows it once the session is open.
    m_pPreview = m_platform.previews.CreatePreviewView(spec, std::move(callbacks));
}

Rect CMediaPlayer::GetPreviewRect() const {
    // At the top of the work area, above the main window: as high as the gap between 5 pixels
    // below the work area's top and the main window's top edge. Nothing is clamped; a file with
    // video gets its real size from InitVideoWindow at once.
    const Rect work = m_platform.previews.WorkArea();
    const Rect owner = m_owner.OwnerWindowRect();
    Rect rect;
    rect.left = work.left + 100;
    rect.top = work.top + 5;
    rect.bottom = owner.top;
    rect.right = work.left + ((rect.bottom - rect.top) * 4) / 3;
    return rect;
}

void CMediaPlayer::DestroyPreviewWindow() {
    m_platform.events.StopTimer(m_nPositionTimer);
    m_platform.events.StopTimer(m_nCursorTimer);
    m_nPositionTimer = m_nCursorTimer = 0;
    if (m_pSession) {
        m_pPreview->Show(false);
        m_pSession->SetVideoSink(nullptr);
        if (m_bFullScreen) {
            m_bVideoShown = false;
            LeaveFullScreen();
            m_pPreview->Show(false);
        }
    }
    m_owner.UpdateOwner();
    m_pPreview.reset();
}

void CMediaPlayer::OnKeyUp(PreviewKey key) {
    // Escape is the only key handled: it leaves full screen.
    if (key == PreviewKey::Escape && m_bFullScreen) {
        LeaveFullScreen();
    }
}

void CMediaPlayer::OnMouse(MouseButton /*button*/, Point /*at*/) {
    // Clicks on the shown video (stacking, popup menu) come with full screen.
}

bool CMediaPlayer::LeaveFullScreen() {
    // Never entered yet; there is nothing to restore.
    return false;
}

void CMediaPlayer::OnCursorTimer() {
    // The idle-cursor check of full screen; the timer is started only there.
}

}  // namespace korvane
