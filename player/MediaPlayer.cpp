#include "player/MediaPlayer.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace korvane {

CMediaPlayer* g_pPlayer = nullptr;

CMediaPlayer::CMediaPlayer(Platform& platform, WindowHandle owner)
    : m_platform(platform), m_hwndOwner(owner) {}

CMediaPlayer::~CMediaPlayer() {
    // Normally Close has run. A player deleted while still open must neither play on nor leave
    // a window behind whose messages would reach a player that is gone.
    if (pMC) {
        pMC->Stop();
    }
    if (m_hWnd != kNoWindow) {
        m_platform.windows.DestroyWindow(m_hWnd);
        m_hWnd = kNoWindow;
    }
    ReleaseGraph();
}

bool CMediaPlayer::Open() {
    m_nState = STATE_STOPPED;
    m_lVolume = 0;
    if (!CreatePreviewWindow()) {
        // Nothing is left half open: the caller forgets the file.
        Close();
        return false;
    }
    if (Failed(BuildGraph(m_szFileName))) {
        Close();
        return false;
    }
    return true;
}

void CMediaPlayer::Close() {
    if (pMC) {
        pMC->Stop();
    }
    m_bAudioOnly = true;
    if (m_bWindowCreated && m_hWnd != kNoWindow) {
        DestroyPreviewWindow();
    }
    ReleaseGraph();
    m_szFileName.clear();
    m_nState = STATE_CLOSED;
    m_platform.windows.InvalidateWindow(m_hwndOwner, true);
}

void CMediaPlayer::Play() {
    if (!pMC) {
        return;
    }
    if (m_nState == STATE_STOPPED || m_nState == STATE_PAUSED) {
        if (Succeeded(pMC->Run())) {
            m_nState = STATE_RUNNING;
        }
    }
    if (pMS && Succeeded(pMS->SetRate(1.0))) {
        UpdateTitle();
    }
}

void CMediaPlayer::Pause() {
    if (!pMC) {
        return;
    }
    if (m_nState == STATE_RUNNING) {
        if (Succeeded(pMC->Pause())) {
            m_nState = STATE_PAUSED;
        }
    }
    UpdateTitle();
}

void CMediaPlayer::Stop() {
    if (!pMC || !pMS) {
        return;
    }
    if (m_nState == STATE_PAUSED || m_nState == STATE_RUNNING) {
        StopAndRewind();
    }
    UpdateTitle();
}

void CMediaPlayer::StopAndRewind() {
    // The results are not looked at: whatever the graph says, the player counts as stopped and
    // the graph is left cued at the start.
    m_platform.windows.KillTimer(m_hWnd, TIMER_CURSOR);
    pMC->Stop();
    m_nState = STATE_STOPPED;
    pMS->SetPositions(0);
    pMC->Pause();
}

HResult CMediaPlayer::UseMediaTime(TimeFormat& saved) {
    // Any answer but S_OK (S_FALSE included) means positions cannot be had in 100-ns units.
    if (pMS->IsFormatSupported(TimeFormat::MediaTime) != S_OK) {
        return E_NOINTERFACE;
    }
    saved = TimeFormat::MediaTime;
    if (const HResult hr = pMS->GetTimeFormat(saved); Failed(hr)) {
        return hr;
    }
    return pMS->SetTimeFormat(TimeFormat::MediaTime);
}

HResult CMediaPlayer::SeekTo(std::int64_t position) {
    if (!pMS) {
        return S_OK;
    }
    TimeFormat saved = TimeFormat::MediaTime;
    HResult hr = UseMediaTime(saved);
    if (Failed(hr)) {
        return hr;
    }
    if (position < 0) {
        position = 0;
    }
    hr = pMS->SetPositions(position);
    if (Failed(hr)) {
        return hr;
    }
    if (saved != TimeFormat::MediaTime) {
        return pMS->SetTimeFormat(saved);
    }
    return hr;
}

void CMediaPlayer::UpdateTitle() {
    std::string caption;
    if (m_szFileName.empty()) {
        caption = "PREVIEW";
    } else {
        // Both blanks stay when a mark is empty.
        caption = ExtractFileName(m_szFileName);
        caption += ' ';
        caption += m_lVolume == kVolumeSilent ? "(Muted)" : "";
        caption += ' ';
        caption += m_nState == STATE_PAUSED ? "(Paused)" : "";
    }
    m_platform.windows.SetWindowText(m_hWnd, caption);
}

std::string CMediaPlayer::ExtractFileName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos) {
        return std::string(path);
    }
    return std::string(path.substr(separator + 1));
}

void CMediaPlayer::ReportMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        (void)std::vsnprintf(buffer.data(), buffer.size(), format, args);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(args);
    m_platform.boxes.ShowBox(kNoWindow, text, "Message", BoxButtons::Ok, BoxIcon::None);
}

}  // namespace korvane
