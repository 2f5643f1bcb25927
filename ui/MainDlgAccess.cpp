#include "player/MediaPlayer.h"
#include "ui/Clock.h"
#include "ui/MainDlg.h"
#include "ui/SeekSlider.h"

namespace korvane {

std::string CMainDlg::SeekPosText(int pos) const {
    if (!m_pPlayer || m_pPlayer->GetStopPos() <= 0) {
        return {};
    }
    // The position a seek to pos would reach, in whole seconds as the readout shows it.
    const std::int64_t position = CSeekSlider::TimeFromPos(pos, m_pPlayer->GetStopPos());
    return FormatReadClock(ClockOfSeconds(position / kUnitsPerSecond));
}

}  // namespace korvane
