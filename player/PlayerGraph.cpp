#include "player/MediaPlayer.h"

namespace korvane {

namespace {

// The "%x" of a result code: its bits, without leading zeros.
unsigned Hex(HResult hr) {
    return static_cast<unsigned>(hr);
}

}  // namespace

bool ProbeMediaDuration(MediaGraphFactory& media, const std::string& path, std::int64_t& length) {
    // The service measures with a graph of its own and keeps nothing; no player is involved.
    std::int64_t measured = 0;
    if (Failed(media.MeasureDuration(path, measured))) {
        return false;
    }
    length = measured;
    return true;
}

HResult CMediaPlayer::BuildGraph(const std::string& path) {
    // Each failing step reports itself and returns at once; Open closes the player, which gives
    // back whatever was obtained so far.
    HResult hr = m_platform.media.CreateGraph(pGB);
    if (Failed(hr) || !pGB) {
        ReportMessage(
            "FAILED(hr=0x%x) in CoCreateInstance(CLSID_FilterGraph, NULL, CLSCTX_INPROC_SERVER, "
            "IID_IGraphBuilder, (void **)&pGB)\n",
            Hex(hr));
        return Failed(hr) ? hr : E_POINTER;
    }

    hr = pGB->RenderFile(path);
    if (Failed(hr)) {
        m_platform.boxes.ShowBox(
            kNoWindow,
            "Cannot play the file.  The file is either corrupt or\nthe player does not support the "
            "format you are trying to play.\nIf you want more decoders, please visit our website.",
            "Error", BoxButtons::Ok, BoxIcon::None);
        return hr;
    }

    // The six interfaces, in this order. A query that claims success without handing out the
    // interface counts as failed.
    const auto query = [this](auto getter, auto& out, const char* message) {
        HResult result = ((*pGB).*getter)(out);
        if (Succeeded(result) && !out) {
            result = E_POINTER;
        }
        if (Failed(result)) {
            ReportMessage(message, Hex(result));
        }
        return result;
    };
    if (hr = query(&MediaGraph::QueryMediaControl, pMC,
                   "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IMediaControl, (void **)&pMC)\n");
        Failed(hr)) {
        return hr;
    }
    if (hr = query(&MediaGraph::QueryMediaEvents, pME,
                   "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IMediaEventEx, (void **)&pME)\n");
        Failed(hr)) {
        return hr;
    }
    if (hr = query(&MediaGraph::QueryMediaSeeking, pMS,
                   "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IMediaSeeking, (void **)&pMS)\n");
        Failed(hr)) {
        return hr;
    }
    if (hr = query(&MediaGraph::QueryVideoWindow, pVW,
                   "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IVideoWindow, (void **)&pVW)\n");
        Failed(hr)) {
        return hr;
    }
    if (hr = query(&MediaGraph::QueryBasicVideo, pBV,
                   "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IBasicVideo, (void **)&pBV)\n");
        Failed(hr)) {
        return hr;
    }
    if (hr = query(&MediaGraph::QueryBasicAudio, pBA,
                   "FAILED(hr=0x%x) in pGB->QueryInterface(IID_IBasicAudio, (void **)&pBA)\n");
        Failed(hr)) {
        return hr;
    }

    DetectVideo();

    if (hr = pME->SetNotifyWindow(m_hWnd, WM_GRAPHNOTIFY, 0); Failed(hr)) {
        ReportMessage(
            "FAILED(hr=0x%x) in pME->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hWnd), "
            "WM_GRAPHNOTIFY, 0)\n",
            Hex(hr));
        return hr;
    }

    WindowSystem& windows = m_platform.windows;
    if (!m_bAudioOnly) {
        // The video is drawn in the preview window, and mouse and key input over it comes back
        // to the preview window. These results are not looked at.
        pVW->SetOwner(m_hWnd);
        pVW->SetMessageDrain(m_hWnd);
        if (hr = InitVideoWindow(1, 1); Failed(hr)) {
            ReportMessage("FAILED(hr=0x%x) in InitVideoWindow(1, 1)\n", Hex(hr));
            return hr;
        }
        m_bVideoShown = true;
        windows.ShowWindow(m_hWnd, ShowCommand::ShowNormal);
    } else {
        windows.ShowWindow(m_hWnd, ShowCommand::Hide);
    }
    windows.UpdateWindow(m_hWnd);
    windows.SetForegroundWindow(m_hWnd);
    windows.SetFocus(m_hWnd);

    UpdateTitle();
    windows.SetTimer(m_hWnd, TIMER_POSITION, kPositionTickMs);
    return hr;
}

void CMediaPlayer::DetectVideo() {
    if (!pVW || !pBV) {
        m_bAudioOnly = true;
        return;
    }
    m_bAudioOnly = false;
    bool visible = false;
    const HResult hr = pVW->GetVisible(visible);
    if (hr == E_NOINTERFACE) {
        m_bAudioOnly = true;
    } else if (Failed(hr)) {
        // Any other answer: the graph is taken to have video and the build goes on.
        ReportMessage("Failed(%08lx) in pVW->get_Visible()!\r\n",
                      static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
    }
}

HResult CMediaPlayer::InitVideoWindow(int multiplier, int divisor) {
    if (m_bFullScreen && m_bVideoShown) {
        LeaveFullScreen();
    }
    if (!pBV) {
        return S_OK;
    }
    int width = 0;
    int height = 0;
    if (Failed(pBV->GetVideoSize(width, height))) {
        return S_OK;  // no video in the graph: nothing to size
    }
    if (divisor != 0) {
        width = width * multiplier / divisor;
        height = height * multiplier / divisor;
    }

    WindowSystem& windows = m_platform.windows;
    Rect outer;
    windows.GetWindowRect(m_hWnd, outer);
    windows.MoveWindow(
        m_hWnd, Rect{outer.left, outer.top, outer.left + width + 2 * windows.FrameWidth(),
                     outer.top + height + windows.CaptionHeight() + 2 * windows.FrameHeight()});

    Rect client;
    windows.GetClientRect(m_hWnd, client);
    const HResult hr = pVW->SetWindowPosition(client.left, client.top, client.right, client.bottom);
    if (Failed(hr)) {
        ReportMessage(
            "FAILED(hr=0x%x) in pVW->SetWindowPosition(rect.left, rect.top, rect.right, "
            "rect.bottom)\n",
            Hex(hr));
    }
    return hr;
}

void CMediaPlayer::ReleaseGraph() {
    if (pVW) {
        pVW->SetVisible(false);
        pVW->SetOwner(kNoWindow);
    }
    if (pME) {
        pME->SetNotifyWindow(kNoWindow, 0, 0);
    }
    pME.reset();
    pMS.reset();
    pMC.reset();
    pBA.reset();
    pBV.reset();
    pVW.reset();
    pGB.reset();
}

}  // namespace korvane
