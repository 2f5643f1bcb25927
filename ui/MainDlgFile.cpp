// Opening and closing the source file, and the player that goes with it.

#include "player/MediaPlayer.h"
#include "res/Resources.h"
#include "ui/MainDlg.h"

namespace korvane {

void CMainDlg::OnOpenWav() {}

void CMainDlg::OnCloseFile() {}

void CMainDlg::ReleasePlayer() {
    if (g_pPlayer == nullptr) {
        return;
    }
    if (g_pPlayer->m_nState != STATE_CLOSED) {
        g_pPlayer->Close();
    }
    delete g_pPlayer;
    g_pPlayer = nullptr;
}

bool CMainDlg::DestroyPlayer() {
    ReleasePlayer();
    m_nSliderPos = 0;
    m_pDlg->SetPos(res::IDC_SEEK, 0, true);
    m_pDlg->Invalidate(false);
    return true;
}

}  // namespace korvane
