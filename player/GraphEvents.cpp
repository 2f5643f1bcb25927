#include "player/MediaPlayer.h"

namespace korvane {

HResult CMediaPlayer::OnGraphNotify() {
    if (!pME) {
        return S_OK;
    }
    // One notification drains every event queued so far; only the end of the stream is acted on.
    HResult hr = S_OK;
    MediaEvent event;
    while (Succeeded(pME->GetEvent(event, 0))) {
        hr = pME->FreeEventParams(event);
        if (event.code == EC_COMPLETE) {
            Stop();  // rewinds to the start and leaves the graph cued there
        }
    }
    return hr;
}

std::intptr_t CMediaPlayer::OnTimer(unsigned id, std::intptr_t /*lParam*/) {
    switch (id) {
        case TIMER_CURSOR:
            return OnCursorTimer();
        case TIMER_POSITION:
            return RefreshPosition();
        default:
            return 0;
    }
}

HResult CMediaPlayer::RefreshPosition() {
    if (!pMS) {
        return E_POINTER;  // the timer runs only while the graph is built
    }
    TimeFormat saved = TimeFormat::MediaTime;
    HResult hr = UseMediaTime(saved);
    if (Failed(hr)) {
        return hr;
    }
    if (hr = pMS->GetStopPosition(m_llStopPos); Failed(hr)) {
        return hr;
    }
    if (hr = pMS->GetCurrentPosition(m_llCurrentPos); Failed(hr)) {
        return hr;
    }
    if (saved != TimeFormat::MediaTime) {
        if (hr = pMS->SetTimeFormat(saved); Failed(hr)) {
            return hr;
        }
    }
    // The tick carries no data: the dialog reads the cached positions. Nothing is posted once the
    // dialog's window is gone.
    Rect client;
    if (m_hwndOwner != kNoWindow && m_platform.windows.GetClientRect(m_hwndOwner, client)) {
        m_platform.windows.PostMessage(m_hwndOwner, Message{WM_POSITIONTICK, 0, 0});
    }
    return S_OK;
}

}  // namespace korvane
