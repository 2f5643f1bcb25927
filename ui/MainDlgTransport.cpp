// The transport buttons, the position readout and the seek slider.

#include "ui/MainDlg.h"

namespace korvane {

void CMainDlg::UpdatePosition() {}

void CMainDlg::OnPlay() {}

void CMainDlg::OnPause() {}

void CMainDlg::OnStop() {}

void CMainDlg::OnStartTime() {}

void CMainDlg::OnEndTime() {}

void CMainDlg::OnReleasedCaptureSeek(NotifyHeader* /*header*/, std::intptr_t* result) {
    *result = 0;
}

void CMainDlg::OnSeekButtonDown(NotifyHeader* /*header*/, std::intptr_t* /*result*/) {}

void CMainDlg::OnSeekButtonUp(NotifyHeader* /*header*/, std::intptr_t* /*result*/) {}

}  // namespace korvane
