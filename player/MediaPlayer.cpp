#include "player/MediaPlayer.h"

namespace korvane {

namespace {

constexpr const char* kCannotPlay =
    "Cannot play the file.  The file is either corrupt or\nthe player does not support the "
    "format you are trying to play.\nIf you want more decoders, please visit our website.";

}  // namespace

bool ProbeMediaDuration(MediaBackend& media, const std::string& path, std::int64_t& length) {
    // The backend measures on its own and keeps nothing; no player is involved.
    const std::optional<std::int64_t> measured = media.MeasureLength(path);
    if (!measured) {
        return false;
    }
    length = *measured;
    return true;
}

CMediaPlayer::CMediaPlayer(Platform& platform, PlayerOwner& owner)
    : m_platform(platform), m_owner(owner) {}

CMediaPlayer::~CMediaPlayer() {
    // Normally Close has run. A player deleted while still open must neither play on nor leave
    // a window or a timer behind that would reach a player that is gone.
    if (m_pSession) {
        m_pSession->Stop();
    }
    if (m_pPreview) {
        m_platform.events.StopTimer(m_nPositionTimer);
        m_platform.events.StopTimer(m_nCursorTimer);
        m_nPositionTimer = m_nCursorTimer = 0;
        m_pPreview.reset();
    }
    ReleaseGraph();
}

bool CMediaPlayer::Open() {
    m_nState = STATE_STOPPED;
    m_lVolume = 0;
    CreatePreviewWindow();
    if (!BuildGraph(m_szFileName)) {
        // Nothing is left half open: the caller forgets the file.
        Close();
        return false;
    }
    return true;
}

void CMediaPlayer::Close() {
    if (m_pSession) {
        m_pSession->Stop();
    }
    m_bAudioOnly = true;
    if (m_pPreview) {
        DestroyPreviewWindow();
    }
    ReleaseGraph();
    m_szFileName.clear();
    m_rawSource.reset();
    m_nState = STATE_CLOSED;
    m_owner.InvalidateOwner();
}

bool CMediaPlayer::BuildGraph(const std::string& path) {
    MediaCallbacks callbacks;
    // The session posts these on the user-interface thread and never once it is gone, which
    // happens before the player goes.
    callbacks.endOfStream = [this] { OnGraphNotify(); };
    // A failure while playing changes nothing: the position stays where the sound stopped.
    callbacks.error = [] {};
    m_pSession = m_platform.media.Open(MediaSource{path, m_rawSource}, std::move(callbacks));
    if (!m_pSession) {
        m_platform.boxes.ShowBox(nullptr, kCannotPlay, "Error", BoxButtons::Ok, BoxIcon::None);
        return false;
    }

    DetectVideo();
    if (!m_bAudioOnly) {
        // The video is painted in the preview window.
        m_pSession->SetVideoSink(m_pPreview.get());
        InitVideoWindow(1, 1);
        m_bVideoShown = true;
        m_pPreview->Show(true);
    } else {
        m_pPreview->Show(false);
    }
    m_pPreview->Activate();

    UpdateTitle();
    m_nPositionTimer = m_platform.events.StartTimer(kPositionTickMs, [this] { RefreshPosition(); });
    return true;
}

void CMediaPlayer::DetectVideo() {
    m_bAudioOnly = !m_pSession->GetVideoSize().has_value();
}

void CMediaPlayer::InitVideoWindow(int multiplier, int divisor) {
    if (m_bFullScreen && m_bVideoShown) {
        LeaveFullScreen();
    }
    if (!m_pSession || !m_pPreview) {
        return;
    }
    const std::optional<VideoSize> video = m_pSession->GetVideoSize();
    if (!video || video->width <= 0 || video->height <= 0) {
        return;  // no video, or no size known yet: nothing to size
    }
    int width = video->width;
    int height = video->height;
    if (divisor != 0) {
        width = width * multiplier / divisor;
        height = height * multiplier / divisor;
    }
    // The top-left corner stays; the frame and caption come around the video's size.
    m_pPreview->SetClientSize(width, height);
}

void CMediaPlayer::ReleaseGraph() {
    if (m_pSession) {
        m_pSession->SetVideoSink(nullptr);
    }
    m_pSession.reset();
}

void CMediaPlayer::Play() {
    if (!m_pSession) {
        return;
    }
    if (m_nState == STATE_STOPPED || m_nState == STATE_PAUSED) {
        if (m_pSession->Play()) {
            m_nState = STATE_RUNNING;
        }
    }
    if (m_pSession->SetRate(1.0)) {
        UpdateTitle();
    }
}

bool CMediaPlayer::PlaysSilently() const {
    return m_pSession && m_pSession->GetAudioOutput() == AudioOutput::Silent;
}

void CMediaPlayer::Pause() {
    if (!m_pSession) {
        return;
    }
    if (m_nState == STATE_RUNNING) {
        if (m_pSession->Pause()) {
            m_nState = STATE_PAUSED;
        }
    }
    UpdateTitle();
}

void CMediaPlayer::Stop() {
    if (!m_pSession) {
        return;
    }
    if (m_nState == STATE_PAUSED || m_nState == STATE_RUNNING) {
        StopAndRewind();
    }
    UpdateTitle();
}

void CMediaPlayer::StopAndRewind() {
    // The answers are not looked at: whatever the session says, the player counts as stopped and
    // the session is left cued at the start.
    m_platform.events.StopTimer(m_nCursorTimer);
    m_nCursorTimer = 0;
    m_pSession->Stop();
    m_nState = STATE_STOPPED;
    m_pSession->Seek(0);
    m_pSession->Pause();
}

bool CMediaPlayer::SeekTo(std::int64_t position) {
    if (!m_pSession) {
        return true;
    }
    return m_pSession->Seek(position < 0 ? 0 : position);
}

void CMediaPlayer::OnGraphNotify() {
    if (m_pSession) {
        Stop();  // rewinds to the start and leaves the session cued there
    }
}

void CMediaPlayer::RefreshPosition() {
    if (!m_pSession) {
        return;  // the timer runs only while the session is open
    }
    m_llStopPos = m_pSession->StopPosition();
    m_llCurrentPos = m_pSession->CurrentPosition();
    // The tick carries no data: the main window reads the cached positions.
    m_owner.OnPositionTick();
}

void CMediaPlayer::UpdateTitle() {
    if (!m_pPreview) {
        return;
    }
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
    m_pPreview->SetCaption(caption);
}

std::string CMediaPlayer::ExtractFileName(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator == std::string_view::npos) {
        return std::string(path);
    }
    return std::string(path.substr(separator + 1));
}

}  // namespace korvane
