#include "player/MediaPlayer.h"
#include "res/Resources.h"

namespace korvane {

bool CMediaPlayer::CreatePreviewWindow() {
    TopLevelWindowSpec spec;
    spec.caption = "Video Window";
    spec.rect = GetPreviewRect();
    spec.iconId = res::IDR_MAINFRAME;
    spec.blackBackground = true;
    // Created hidden; a file with video shows it once the graph is built.
    m_hWnd = m_platform.windows.CreateTopLevelWindow(spec, m_previewHandler);
    if (m_hWnd == kNoWindow) {
        return false;
    }
    m_bWindowCreated = true;
    return true;
}

Rect CMediaPlayer::GetPreviewRect() const {
    // At the top of the work area, above the main dialog: as high as the gap between 5 pixels
    // below the work area's top and the dialog's top edge. Nothing is clamped; a file with video
    // gets its real size from InitVideoWindow at once.
    const Rect work = m_platform.windows.WorkArea();
    Rect dialog;
    m_platform.windows.GetWindowRect(m_hwndOwner, dialog);
    Rect rect;
    rect.left = work.left + 100;
    rect.top = work.top + 5;
    rect.bottom = dialog.top;
    rect.right = work.left + ((rect.bottom - rect.top) * 4) / 3;
    return rect;
}

void CMediaPlayer::DestroyPreviewWindow() {
    WindowSystem& windows = m_platform.windows;
    if (pVW) {
        windows.ShowWindow(m_hWnd, ShowCommand::Hide);
        pVW->SetVisible(false);
        if (m_bFullScreen) {
            m_bVideoShown = false;
            LeaveFullScreen();
            windows.ShowWindow(m_hWnd, ShowCommand::Hide);
        }
    }
    windows.UpdateWindow(m_hwndOwner);
    // Its timers end with it, and notifications still queued for it are dropped.
    windows.DestroyWindow(m_hWnd);
    m_hWnd = kNoWindow;
}

std::intptr_t CMediaPlayer::FitVideoToClient() {
    Rect client;
    m_platform.windows.GetClientRect(m_hWnd, client);
    if (pVW) {
        pVW->SetWindowPosition(0, 0, client.right, client.bottom);
    }
    return 0;
}

std::intptr_t CMediaPlayer::ForwardAndDefault(WindowHandle window, const Message& message) {
    if (pVW) {
        pVW->NotifyOwnerMessage(window, message);
    }
    return 0;
}

std::intptr_t CMediaPlayer::PreviewWndProc(WindowHandle window, const Message& message) {
    switch (message.id) {
        case WM_TIMER:
            return OnTimer(static_cast<unsigned>(message.wParam), message.lParam);
        case WM_CLOSE:
            // The close box asks the main dialog to close the file; the window goes away when
            // the dialog closes the player.
            return m_platform.windows.PostMessage(
                       m_hwndOwner, Message{WM_COMMAND, MakeCommand(res::IDC_CLOSE_FILE), 0})
                       ? 1
                       : 0;
        case WM_MOVE:
        case WM_SIZE:
            if (m_bVideoShown) {
                return FitVideoToClient();
            }
            return ForwardAndDefault(window, message);
        case WM_KEYUP:
            return OnKeyUp(message.wParam, message.lParam);
        case WM_COMMAND:
            OnMenuCommand(window, message.wParam, message.lParam);
            return ForwardAndDefault(window, message);
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            return OnMouse(message.id, message.wParam, message.lParam);
        case WM_GRAPHNOTIFY:
            OnGraphNotify();
            return ForwardAndDefault(window, message);
        case WM_HSCROLL:
        case WM_VSCROLL:
            return 0;
        default:
            return ForwardAndDefault(window, message);
    }
}

}  // namespace korvane
