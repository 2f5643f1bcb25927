// The transport buttons, the position readout and the seek slider.

#include <algorithm>
#include <cstdio>

#include "player/MediaPlayer.h"
#include "res/Resources.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"
#include "ui/WindowReporter.h"

namespace korvane {

namespace {

constexpr const char* kNoSoundOutput =
    "No sound output was found, so playback is silent.\n"
    "The position and the seek slider still follow it.";

struct Clock {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};

// Whole hours, minutes and seconds of a position in 100-ns units, truncated.
Clock ClockOf(std::int64_t position) {
    const std::int64_t secs = position / kUnitsPerSecond;
    Clock clock;
    clock.hours = static_cast<int>(secs / 3600);
    clock.minutes = static_cast<int>((secs % 3600) / 60);
    clock.seconds = static_cast<int>(secs - 3600 * static_cast<std::int64_t>(clock.hours) -
                                     60 * static_cast<std::int64_t>(clock.minutes));
    return clock;
}

std::string FormatClock(const Clock& clock) {
    char text[48];
    (void)std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock.hours, clock.minutes,
                        clock.seconds);
    return text;
}

}  // namespace

void CMainDlg::UpdatePosition() {
    // While the left button is held on the slider, the thumb stays under the mouse.
    if (m_sliderSeek.IsTracking()) {
        return;
    }
    if (!m_pPlayer) {
        m_pView->SetText(MainField::Position, FormatClock(Clock{}));
        return;
    }
    // The player's cached values: the graph itself is not asked.
    const std::int64_t pos = m_pPlayer->GetCurrentPos();
    const std::int64_t stop = m_pPlayer->GetStopPos();
    m_pView->SetText(MainField::Position, FormatClock(ClockOf(pos)));
    m_nSliderPos = CSeekSlider::PosFromTime(pos, stop);
    m_sliderSeek.SetPos(m_nSliderPos);
}

Rect CMainDlg::OwnerWindowRect() const {
    return m_pView ? m_pView->OuterRect() : Rect{};
}

void CMainDlg::OnPositionTick() {
    // Nothing is shown once the window is gone.
    if (m_pView) {
        UpdatePosition();
    }
}

void CMainDlg::InvalidateOwner() {
    if (m_pView) {
        m_pView->Invalidate();
    }
}

void CMainDlg::UpdateOwner() {
    if (m_pView) {
        m_pView->UpdateNow();
    }
}

void CMainDlg::StackOwner(WindowStacking stacking) {
    if (m_pView) {
        m_pView->SetStacking(stacking);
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
    return true;
}

void CMainDlg::OnPlay() {
    if (!m_pPlayer) {
        return;
    }
    m_pPlayer->Play();
    // Silent playback looks like a fault; the first time it happens in a run, say why.
    if (!m_app.m_bToldNoSoundOutput && m_pPlayer->PlaysSilently()) {
        m_app.m_bToldNoSoundOutput = true;
        CWindowReporter(m_platform.boxes, OwnerWindow()).ApplicationBox(kNoSoundOutput);
    }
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
    CapturePosition(m_nStartHour, m_nStartMinute, m_nStartSecond);
}

void CMainDlg::OnEndTime() {
    CapturePosition(m_nEndHour, m_nEndMinute, m_nEndSecond);
}

void CMainDlg::OnReleasedCaptureSeek() {
    // Only the release of the mouse capture seeks; keyboard moves of the thumb do not.
    m_nSliderPos = m_sliderSeek.GetPos();
    SeekToSliderPos(m_nSliderPos);
}

void CMainDlg::OnSeekButtonDown() {
    m_sliderSeek.OnLButtonDown();
}

void CMainDlg::OnSeekButtonUp() {
    m_sliderSeek.OnLButtonUp();
}

}  // namespace korvane
