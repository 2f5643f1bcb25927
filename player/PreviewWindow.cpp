// The preview window: where it goes, how it goes away, and what the user does to it. Keys, clicks,
// the popup menu and full screen matter only for a file with video, whose preview window is shown;
// for an audio-only file the window stays hidden and none of this is reached from the user's side.

#include "player/MediaPlayer.h"
#include "res/Resources.h"

namespace korvane {

Rect FullScreenVideoRect(VideoSize video, int cx, int cy) {
    // Ten times the native size: only a video smaller than a tenth of the screen both ways is
    // shown at that size; any other is fitted to the screen. Lengths truncate, halves are integer
    // halves, and the ratios are single-precision, so that every screen gets the same pixels.
    const int width = 10 * video.width;
    const int height = 10 * video.height;
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    const float sx = static_cast<float>(cx) / static_cast<float>(width);
    const float sy = static_cast<float>(cy) / static_cast<float>(height);
    const auto fitWidth = [&] {
        const int videoHeight = static_cast<int>(static_cast<float>(cx) / ratio);
        const int margin = (cy - videoHeight) / 2;
        return Rect{0, margin, cx, cy - margin};
    };
    const auto fitHeight = [&] {
        const int videoWidth = static_cast<int>(static_cast<float>(cy) * ratio);
        const int margin = (cx - videoWidth) / 2;
        return Rect{margin, 0, cx - margin, cy};
    };
    if (width <= cx && height <= cy) {
        const int x = (cx - width) / 2;
        const int y = (cy - height) / 2;
        return Rect{x, y, x + width, y + height};
    }
    if (width > cx && height <= cy) {
        return fitWidth();
    }
    if (width <= cx) {
        return fitHeight();
    }
    return sx < sy ? fitWidth() : fitHeight();
}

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
    callbacks.mouseMoved = [this](Point at) { OnMouse(std::nullopt, at); };
    // Created hidden; a file with video shows it once the session is open.
    m_preview = m_platform.previews.CreatePreviewView(spec, std::move(callbacks));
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
    m_platform.events.StopTimer(m_positionTimer);
    m_platform.events.StopTimer(m_cursorTimer);
    m_positionTimer = m_cursorTimer = 0;
    if (m_session) {
        m_preview->Show(false);
        m_session->SetVideoSink(nullptr);
        if (m_bFullScreen) {
            // Leaves the window hidden and shows the main window and the cursor again.
            m_bVideoShown = false;
            LeaveFullScreen();
            m_preview->Show(false);
        }
    }
    m_owner.UpdateOwner();
    m_preview.reset();
}

void CMediaPlayer::OnKeyUp(PreviewKey key) {
    // Escape is the only key handled: it leaves full screen, and is used up either way.
    if (key == PreviewKey::Escape && m_bFullScreen) {
        LeaveFullScreen();
    }
}

void CMediaPlayer::OnMouse(std::optional<MouseButton> button, Point at) {
    // Any mouse activity in full screen shows the cursor and starts the idle time again.
    if (m_bFullScreen) {
        ShowMouseCursor(true);
    }
    if (button == MouseButton::Left) {
        OnLeftClick();
    } else if (button == MouseButton::Right) {
        ShowPopupMenu(at);
        // Whatever was chosen, the next left click in full screen hides the main window.
        m_bOwnerShown = true;
    }
}

bool CMediaPlayer::OnLeftClick() {
    if (!m_session || m_bAudioOnly || !m_preview) {
        return false;
    }
    if (m_bFullScreen) {
        // Full screen: the main window goes away and comes back on top, click by click.
        m_owner.StackOwner(m_bOwnerShown ? WindowStacking::Hidden : WindowStacking::Topmost);
        m_bOwnerShown = !m_bOwnerShown;
    } else {
        // Windowed: the main window stays on top, or leaves the top layer under the preview.
        if (!m_owner.OwnerTopmost()) {
            m_owner.StackOwner(WindowStacking::Topmost);
        } else {
            m_owner.StackOwner(WindowStacking::Normal);
            m_preview->Show(true);
            m_preview->Activate();
        }
        m_owner.SetOwnerTopmost(!m_owner.OwnerTopmost());
    }
    return true;
}

std::vector<MenuItem> CMediaPlayer::UpdateMenuItems() const {
    // Every item starts enabled and unchecked; the check mark and the grayed items follow the
    // state.
    std::vector<MenuItem> items;
    for (const res::MenuItemTemplate& entry : res::PreviewMenu()) {
        MenuItem item;
        item.commandId = static_cast<int>(entry.commandId);
        item.text = std::string(entry.text);
        switch (entry.commandId) {
            case res::ID_PREVIEW_FULL_SCREEN:
                item.checked = m_bFullScreen;
                break;
            case res::ID_PREVIEW_PLAY:
                item.grayed = m_nState == PlayerState::STATE_RUNNING;
                break;
            case res::ID_PREVIEW_PAUSE:
                item.grayed =
                    m_nState == PlayerState::STATE_STOPPED || m_nState == PlayerState::STATE_PAUSED;
                break;
            case res::ID_PREVIEW_STOP:
                item.grayed = m_nState == PlayerState::STATE_STOPPED;
                break;
            default:
                break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

void CMediaPlayer::ShowPopupMenu(Point at) {
    const std::vector<MenuItem> items = UpdateMenuItems();
    if (items.empty()) {
        m_platform.boxes.ShowBox(nullptr, "error", "error", BoxButtons::Ok, BoxIcon::None);
        return;
    }
    // The point is in the preview window's client area, in full screen as well: the video is
    // painted by the window itself, not by a window of its own.
    if (const std::optional<int> command = m_preview->ShowPopupMenu(items, at)) {
        OnMenuCommand(static_cast<unsigned>(*command));
    }
}

void CMediaPlayer::OnMenuCommand(unsigned command) {
    switch (command) {
        case res::ID_PREVIEW_FULL_SCREEN:
            ToggleFullScreen();
            break;
        case res::ID_PREVIEW_NORMAL_SIZE:
            InitVideoWindow(1, 1);
            break;
        case res::ID_PREVIEW_PLAY:
            Play();
            break;
        case res::ID_PREVIEW_PAUSE:
            Pause();
            break;
        case res::ID_PREVIEW_STOP:
            Stop();
            break;
        case res::ID_PREVIEW_CLOSE:
            // As the close box: the main window closes the file later.
            m_owner.OnPreviewCloseRequested();
            break;
        default:
            break;
    }
}

bool CMediaPlayer::ToggleFullScreen() {
    if (m_bAudioOnly || !m_session || !m_preview) {
        return false;
    }
    return m_bFullScreen ? LeaveFullScreen() : EnterFullScreen();
}

bool CMediaPlayer::EnterFullScreen() {
    if (!m_session || !m_preview) {
        return false;
    }
    // A video of no known size has nothing to place: the window stays as it is.
    const std::optional<VideoSize> video = m_session->GetVideoSize();
    if (!video || video->width <= 0 || video->height <= 0) {
        return false;
    }
    const Rect screen = m_platform.previews.PrimaryScreen();
    m_rcRestore = m_preview->OuterRect();
    m_preview->SetFullScreen(true);
    m_preview->SetVideoRect(FullScreenVideoRect(*video, screen.Width(), screen.Height()));
    m_preview->Activate();

    m_dwLastMouseTime = m_platform.events.NowMs();
    m_platform.events.StopTimer(m_cursorTimer);
    m_cursorTimer = m_platform.events.StartTimer(kCursorTimerMs, [this] { OnCursorTimer(); });
    m_bFullScreen = true;
    m_bOwnerShown = true;
    return true;
}

bool CMediaPlayer::LeaveFullScreen() {
    if (!m_session || !m_preview) {
        return false;
    }
    // Back to the place and size the window had, the video over its whole client area.
    m_preview->SetFullScreen(false);
    m_preview->MoveTo(m_rcRestore);
    m_preview->SetVideoRect(std::nullopt);

    m_platform.events.StopTimer(m_cursorTimer);
    m_cursorTimer = 0;
    ShowMouseCursor(true);
    m_bFullScreen = false;

    // The main window comes back, whether or not a click had hidden it, with the preview in the
    // normal layer above it.
    m_owner.StackOwner(WindowStacking::Raised);
    m_preview->SetTopmost(false);
    if (m_bVideoShown) {
        m_preview->Show(true);
        m_preview->Activate();
    } else {
        m_preview->Show(false);
    }
    return true;
}

void CMediaPlayer::ShowMouseCursor(bool show) {
    if (show) {
        if (m_cursorHidden) {
            m_preview->SetCursorVisible(true);
            m_cursorHidden = false;
        }
        m_dwLastMouseTime = m_platform.events.NowMs();
    } else if (!m_cursorHidden) {
        m_preview->SetCursorVisible(false);
        m_cursorHidden = true;
    }
}

void CMediaPlayer::OnCursorTimer() {
    // Hides the cursor between 100 and 150 seconds after the last mouse activity.
    if (m_bFullScreen && m_platform.events.NowMs() - m_dwLastMouseTime > kCursorIdleMs) {
        ShowMouseCursor(false);
    }
}

}  // namespace korvane
