#include "player/MediaPlayer.h"

#include <algorithm>

#include "engine/Paths.h"

namespace korvane {

namespace {

constexpr const char* kCannotPlay =
    "Cannot play the file.  The file is either corrupt or\nthe player does not support the "
    "format you are trying to play.\nIf you want more decoders, please visit our website.";

}  // namespace

CMediaPlayer::CMediaPlayer(Platform& platform, PlayerOwner& owner)
    : m_platform(platform), m_owner(owner) {}

CMediaPlayer::~CMediaPlayer() {
    // Normally Close has run. A player deleted while still open must neither play on nor leave
    // a window or a timer behind that would reach a player that is gone.
    if (m_session) {
        m_session->Stop();
    }
    if (m_preview) {
        m_platform.events.StopTimer(m_positionTimer);
        m_platform.events.StopTimer(m_cursorTimer);
        m_positionTimer = m_cursorTimer = 0;
        m_preview.reset();
    }
    ReleaseGraph();
}

bool CMediaPlayer::Open(const std::string& path, std::optional<RawPcmSource> rawSource) {
    m_szFileName = path;
    m_rawSource = rawSource;
    m_nState = PlayerState::STATE_STOPPED;
    CreatePreviewWindow();
    if (!BuildGraph(m_szFileName)) {
        // Nothing is left half open: the caller forgets the file.
        Close();
        return false;
    }
    return true;
}

void CMediaPlayer::Close() {
    if (m_session) {
        m_session->Stop();
    }
    m_bAudioOnly = true;
    if (m_preview) {
        DestroyPreviewWindow();
    }
    ReleaseGraph();
    m_szFileName.clear();
    m_rawSource.reset();
    m_range.reset();
    m_nState = PlayerState::STATE_CLOSED;
}

bool CMediaPlayer::BuildGraph(const std::string& path) {
    MediaCallbacks callbacks;
    // The session posts these on the user-interface thread and never once it is gone, which
    // happens before the player goes.
    callbacks.endOfStream = [this] { OnGraphNotify(); };
    // A failure while playing changes nothing: the position stays where the sound stopped.
    callbacks.error = [] {};
    m_session = m_platform.media.Open(MediaSource{path, m_rawSource}, std::move(callbacks));
    if (!m_session) {
        m_platform.boxes.ShowBox(nullptr, kCannotPlay, "Error", BoxButtons::Ok, BoxIcon::None);
        return false;
    }

    DetectVideo();
    if (!m_bAudioOnly) {
        // The video is painted in the preview window.
        m_session->SetVideoSink(m_preview.get());
        InitVideoWindow(1, 1);
        m_bVideoShown = true;
        m_preview->Show(true);
    } else {
        m_preview->Show(false);
    }
    m_preview->Activate();

    UpdateTitle();
    m_positionTimer = m_platform.events.StartTimer(kPositionTickMs, [this] { RefreshPosition(); });
    return true;
}

void CMediaPlayer::DetectVideo() {
    m_bAudioOnly = !m_session->GetVideoSize().has_value();
}

void CMediaPlayer::InitVideoWindow(int multiplier, int divisor) {
    if (m_bFullScreen && m_bVideoShown) {
        LeaveFullScreen();
    }
    if (!m_session || !m_preview) {
        return;
    }
    const std::optional<VideoSize> video = m_session->GetVideoSize();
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
    m_preview->SetClientSize(width, height);
}

void CMediaPlayer::ReleaseGraph() {
    if (m_session) {
        m_session->SetVideoSink(nullptr);
    }
    m_session.reset();
}

void CMediaPlayer::Play() {
    if (!m_session) {
        return;
    }
    if (m_nState == PlayerState::STATE_STOPPED || m_nState == PlayerState::STATE_PAUSED) {
        if (m_session->Play()) {
            m_nState = PlayerState::STATE_RUNNING;
        }
    }
    if (m_session->SetRate(1.0)) {
        UpdateTitle();
    }
}

bool CMediaPlayer::PlaysSilently() const {
    return m_session && m_session->GetAudioOutput() == AudioOutput::Silent;
}

void CMediaPlayer::Pause() {
    if (!m_session) {
        return;
    }
    if (m_nState == PlayerState::STATE_RUNNING) {
        if (m_session->Pause()) {
            m_nState = PlayerState::STATE_PAUSED;
        }
    }
    UpdateTitle();
}

void CMediaPlayer::Stop() {
    if (!m_session) {
        return;
    }
    if (m_nState == PlayerState::STATE_PAUSED || m_nState == PlayerState::STATE_RUNNING) {
        StopAndRewind();
    }
    UpdateTitle();
}

void CMediaPlayer::StopAndRewind() {
    // The answers are not looked at: whatever the session says, the player counts as stopped and
    // the session is left cued at the start.
    m_platform.events.StopTimer(m_cursorTimer);
    m_cursorTimer = 0;
    m_range.reset();
    m_session->Stop();
    m_nState = PlayerState::STATE_STOPPED;
    m_session->Seek(0);
    m_session->Pause();
}

bool CMediaPlayer::SeekTo(std::int64_t position) {
    if (!m_session) {
        return true;
    }
    m_range.reset();
    return m_session->Seek(position < 0 ? 0 : position);
}

bool CMediaPlayer::PlayRange(std::int64_t start, std::int64_t end, bool loop) {
    if (!m_session || !m_session->SeekRange(std::max<std::int64_t>(start, 0), end)) {
        return false;
    }
    m_range = PlayedRange{std::max<std::int64_t>(start, 0), end, loop};
    m_rangeRepeats = 0;
    Play();
    return true;
}

void CMediaPlayer::OnGraphNotify() {
    if (!m_session) {
        return;
    }
    if (m_range) {
        OnRangeEnd();
        return;
    }
    Stop();  // rewinds to the start and leaves the session cued there
}

void CMediaPlayer::OnRangeEnd() {
    if (m_range->loop && m_session->SeekRange(m_range->start, m_range->end)) {
        ++m_rangeRepeats;  // the session plays on from the start
        return;
    }
    // Paused at the range's end, from where Play goes on to the end of the file and Stop rewinds.
    // The seek takes the ended stream back and lets go of the range's end.
    const std::int64_t end = m_range->end;
    m_range.reset();
    m_session->Pause();
    m_session->Seek(end);
    m_nState = PlayerState::STATE_PAUSED;
    UpdateTitle();
    RefreshPosition();  // the owner shows where it stopped now, not at the next tick
}

void CMediaPlayer::RefreshPosition() {
    if (!m_session) {
        return;  // the timer runs only while the session is open
    }
    m_llStopPos = m_session->StopPosition();
    m_llCurrentPos = m_session->CurrentPosition();
    m_owner.OnPositionTick(m_llCurrentPos, m_llStopPos);
}

void CMediaPlayer::UpdateTitle() {
    if (!m_preview) {
        return;
    }
    std::string caption;
    if (m_szFileName.empty()) {
        caption = "PREVIEW";
    } else {
        // Two blanks before the pause mark, which stay when it is empty.
        caption = FileNameOf(m_szFileName);
        caption += "  ";
        caption += m_nState == PlayerState::STATE_PAUSED ? "(Paused)" : "";
    }
    m_preview->SetCaption(caption);
}

}  // namespace korvane
