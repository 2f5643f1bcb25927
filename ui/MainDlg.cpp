#include "ui/MainDlg.h"

#include "res/Resources.h"
#include "ui/AboutDlg.h"
#include "ui/MainApp.h"
#include "ui/Profile.h"

namespace korvane {

CMainDlg::CMainDlg(Platform& platform, CMainApp& app)
    : m_platform(platform), m_app(app), m_strOutputFile(app.DefaultOutputFile()) {}

CMainDlg::~CMainDlg() {
    DestroyWindow();
    // A window that never ran (or ended otherwise than by its close box) may still hold a player.
    ReleasePlayer();
}

void CMainDlg::Create() {
    if (m_view) {
        return;
    }
    m_view = m_platform.windows.CreateMainWindow(*res::FindDialogTemplate(res::IDD_MAIN), *this);
    OnInitDialog();
    InitMarks();
    // The option as the settings keep it, now that the marks have read it.
    m_view->SetChecked(WindowCommand::SnapNewMarks, SnapsNewMarks());
}

DialogResult CMainDlg::DoModal() {
    Create();
    // Posted, so that it runs in the window's loop with the window on the screen: its boxes, if
    // any, then stand in front of the window as they do for "Open WAV".
    if (!m_app.StartupFile().empty()) {
        std::weak_ptr<CMainDlg*> weak = m_self;
        m_platform.events.Post([weak] {
            if (auto self = weak.lock(); self && (*self)->m_view) {
                (*self)->OnOpenStartupFile();
            }
        });
    }
    const DialogResult result = m_view->Run();
    DestroyWindow();
    return result;
}

void CMainDlg::DestroyWindow() {
    // A cut still running stops first: its boxes belong to the window.
    m_cut.reset();
    // The waveform, the marks table and their timers go before the views they drive.
    m_platform.events.StopTimer(m_positionTimer);
    m_positionTimer = 0;
    CloseSilenceFinder();
    StopSummary();
    m_marks.Unsubscribe(m_marksSubscription);
    m_marksSubscription = 0;
    m_selectionBar.reset();
    m_marksTable.reset();
    m_waveform.reset();
    // Moved out first, so that nothing the window does while it goes finds it still there.
    std::unique_ptr<MainWindowView> view = std::move(m_view);
    view.reset();
}

void CMainDlg::OnSysCommand(unsigned nID) {
    // The low four bits of a system command are the window system's own.
    if ((nID & 0xFFF0) == res::IDM_ABOUTBOX) {
        CAboutDlg about(m_platform, OwnerWindow());
        about.DoModal();
    }
}

void CMainDlg::OnPaint() {
    // A minimized window shows the icon that the window system draws for it; otherwise every
    // repaint refreshes the position readout and the seek slider.
    if (m_view && !m_view->IsMinimized()) {
        if (m_pPlayer) {
            UpdatePosition(m_pPlayer->GetCurrentPos(), m_pPlayer->GetStopPos());
        } else {
            UpdatePosition(0, 0);
        }
    }
}

void CMainDlg::OnClose() {
    if (!StopCutToClose()) {
        return;
    }
    m_platform.settings.WriteProfileString(profile::kSection, profile::kOutputFolder,
                                           m_strOutputFolder);
    DestroyPlayer();
    m_view->EndDialog(DialogResult::Cancel);
}

void CMainDlg::OnCancel() {
    OnStop();
}

}  // namespace korvane
