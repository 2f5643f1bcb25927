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
    // Ended with Enter or Escape the window is gone with its player still open: let it go now.
    ReleasePlayer();
}

void CMainDlg::Create() {
    if (m_pView) {
        return;
    }
    m_pView = m_platform.windows.CreateMainWindow(*this);
    m_sliderSeek.Attach(m_pView.get());
    OnInitDialog();
}

DialogResult CMainDlg::DoModal() {
    Create();
    // Posted, so that it runs in the window's loop with the window on the screen: its boxes, if
    // any, then stand in front of the window as they do for "Open WAV".
    if (!m_app.m_strStartupFile.empty()) {
        std::weak_ptr<CMainDlg*> weak = m_self;
        m_platform.events.Post([weak] {
            if (auto self = weak.lock(); self && (*self)->m_pView) {
                (*self)->OnOpenStartupFile();
            }
        });
    }
    const DialogResult result = m_pView->Run();
    DestroyWindow();
    return result;
}

void CMainDlg::DestroyWindow() {
    // Moved out first, so that nothing the window does while it goes finds it still there.
    std::unique_ptr<MainWindowView> view = std::move(m_pView);
    m_sliderSeek.Attach(nullptr);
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
    if (m_pView && !m_pView->IsMinimized()) {
        UpdatePosition();
    }
}

void CMainDlg::OnClose() {
    m_platform.settings.WriteProfileString(profile::kSection, profile::kOutputFolder,
                                           m_strOutputFolder);
    DestroyPlayer();
    OnCancel();
}

void CMainDlg::OnOK() {
    if (!UpdateData(true)) {
        return;
    }
    m_pView->EndDialog(DialogResult::Ok);
}

void CMainDlg::OnCancel() {
    m_pView->EndDialog(DialogResult::Cancel);
}

}  // namespace korvane
