// The transport buttons, the position readout and the seek slider.

#include <algorithm>

#include "engine/Times.h"
#include "player/MediaPlayer.h"
#include "res/Resources.h"
#include "ui/Clock.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"

namespace korvane {

namespace {

constexpr const char* kNoSoundOutput =
    "No sound output was found, so playback is silent.\n"
    "The position and the seek slider still follow it.";

// Whole hours, minutes and seconds of a position in 100-ns units, truncated.
Clock ClockOf(std::int64_t position) {
    return ClockOfSeconds(position / kUnitsPerSecond);
}

}  // namespace

void CMainDlg::UpdatePosition(std::int64_t position, std::int64_t stop) {
    // While the left button is held on the slider, the thumb stays under the mouse.
    if (m_sliderSeek.IsTracking()) {
        return;
    }
    m_view->SetText(MainField::Position, FormatClock(ClockOf(position)));
    ShowPlayPosition(position);
    m_view->SetSeekPos(CSeekSlider::PosFromTime(position, stop));
}

Rect CMainDlg::OwnerWindowRect() const {
    return m_view ? m_view->OuterRect() : Rect{};
}

void CMainDlg::OnPositionTick(std::int64_t position, std::int64_t stop) {
    // Nothing is shown once the window is gone.
    if (m_view) {
        UpdatePosition(position, stop);
    }
}

void CMainDlg::UpdateOwner() {
    if (m_view) {
        m_view->UpdateNow();
    }
}

void CMainDlg::StackOwner(WindowStacking stacking) {
    if (m_view) {
        m_view->SetStacking(stacking);
    }
}

bool CMainDlg::SeekToSliderPos(int p) {
    if (!m_pPlayer) {
        return false;
    }
    const std::int64_t stop = m_pPlayer->GetStopPos();
    if (stop == 0) {
        return false;  // no length known yet: nothing to seek within
    }
    // A seek the graph cannot carry out leaves the playback where it was; the next tick puts the
    // thumb back.
    m_pPlayer->SeekTo(CSeekSlider::TimeFromPos(p, stop));
    ShowPlayerPosition();
    m_view->SetSeekPos(p);  // the thumb stays where it was put, not a rounding step before it
    return true;
}

void CMainDlg::ShowPlayerPosition() {
    if (m_pPlayer) {
        m_pPlayer->RefreshPosition();  // the readouts, through OnPositionTick
        OnPlayerPositionTimer();       // the play line
    }
}

void CMainDlg::OnPlay() {
    if (!m_pPlayer) {
        return;
    }
    m_pPlayer->Play();
    NoteSilentPlayback();
}

void CMainDlg::NoteSilentPlayback() {
    // Silent playback looks like a fault; the first time it happens in a run, say why, unless
    // the user asked not to be told again. The box leaves the window usable; playback goes on.
    if (!m_pPlayer->PlaysSilently() || !m_app.FirstSilentPlayback()) {
        return;
    }
    SettingsStore& settings = m_platform.settings;
    if (settings.GetProfileString(profile::kSection, profile::kHideNoSoundOutput, "") == "1") {
        return;
    }
    std::weak_ptr<CMainDlg*> weak = m_self;
    m_platform.boxes.ShowNotice(OwnerWindow(), kNoSoundOutput, m_platform.boxes.ApplicationName(),
                                BoxIcon::Exclamation, [weak](bool doNotShowAgain) {
                                    auto self = weak.lock();
                                    if (doNotShowAgain && self && *self != nullptr) {
                                        (*self)->m_platform.settings.WriteProfileString(
                                            profile::kSection, profile::kHideNoSoundOutput, "1");
                                    }
                                });
}

void CMainDlg::OnPause() {
    if (m_pPlayer) {
        m_pPlayer->Pause();
    }
}

void CMainDlg::OnStop() {
    if (m_pPlayer) {
        m_pPlayer->Stop();
    }
}

void CMainDlg::CapturePosition(int& hour, int& minute, int& second) {
    if (!m_pPlayer) {
        return;
    }
    const Clock clock = ClockOf(std::max<std::int64_t>(m_pPlayer->GetCurrentPos(), 0));
    hour = clock.hours;
    minute = clock.minutes;
    second = clock.seconds;
    UpdateData(false);
}

void CMainDlg::OnStartTime() {
    if (CutRunning()) {
        return;
    }
    CapturePosition(m_nStartHour, m_nStartMinute, m_nStartSecond);
    SelectFromPlayPosition(true);
}

void CMainDlg::OnEndTime() {
    if (CutRunning()) {
        return;
    }
    CapturePosition(m_nEndHour, m_nEndMinute, m_nEndSecond);
    SelectFromPlayPosition(false);
}

void CMainDlg::OnReleasedCaptureSeek() {
    // The release of the mouse capture seeks; moves of the thumb under the held button do not.
    SeekToSliderPos(m_view->SeekPos());
}

void CMainDlg::OnSeekStepped() {
    // A step of the keys or the wheel seeks at once, as a release does.
    SeekToSliderPos(m_view->SeekPos());
}

void CMainDlg::OnSeekButtonDown() {
    m_sliderSeek.OnLButtonDown();
}

void CMainDlg::OnSeekButtonUp() {
    m_sliderSeek.OnLButtonUp();
}

// ---------------------------------------------------------------------------------------------
// Listening

void CMainDlg::OnPlayPause() {
    if (m_pPlayer && m_pPlayer->State() == PlayerState::STATE_RUNNING) {
        OnPause();
    } else {
        OnPlay();
    }
}

void CMainDlg::OnPlaySelection() {
    FollowTimeFields();  // fields typed a moment ago are the selection
    if (m_selection) {
        PlayFrames(m_selection->first, m_selection->second, false);
    }
}

void CMainDlg::OnLoopSelection() {
    FollowTimeFields();
    if (m_selection) {
        PlayFrames(m_selection->first, m_selection->second, true);
    }
}

void CMainDlg::OnPlayFromMark() {
    const std::optional<std::int64_t> frame = SelectedMarkFrame();
    if (!frame || !m_pPlayer) {
        return;
    }
    if (m_waveform) {
        m_waveform->SetPlayPosition(*frame);
    }
    OnWaveSeek(*frame);
    OnPlay();
}

void CMainDlg::OnPlayAroundMark() {
    const std::optional<std::int64_t> frame = SelectedMarkFrame();
    if (!frame) {
        return;
    }
    const std::int64_t around = kAroundMarkSeconds * m_source.SampleRate();
    PlayFrames(std::max<std::int64_t>(*frame - around, 0),
               std::min(*frame + around, m_source.TotalFrames()), false);
}

std::optional<std::int64_t> CMainDlg::SelectedMarkFrame() const {
    const std::vector<std::size_t> selected = m_marks.SelectedIndices();
    if (!m_source.IsOpen() || selected.empty()) {
        return std::nullopt;
    }
    return m_marks.List()[selected.front()].frame;
}

void CMainDlg::PlayFrames(std::int64_t first, std::int64_t end, bool loop) {
    if (!m_pPlayer || end <= first) {
        return;
    }
    const std::uint32_t rate = m_source.SampleRate();
    const std::int64_t start = FrameToHundredNs(first, rate);
    if (!m_pPlayer->PlayRange(start, FrameToHundredNs(end, rate), loop)) {
        return;
    }
    // The play line starts on the exact frame, not on the one its time rounds to.
    m_soughtPos = start;
    m_soughtFrame = first;
    NoteSilentPlayback();
    ShowPlayerPosition();
}

}  // namespace korvane
