#include "ui/AboutDlg.h"

#include "res/Resources.h"

namespace korvane {

CAboutDlg::CAboutDlg(Platform& platform, WindowHandle owner)
    : m_platform(platform), m_owner(owner) {}

int CAboutDlg::DoModal() {
    m_pDlg = m_platform.dialogs.CreateDialog(res::IDD_ABOUTBOX, m_owner, *this);
    if (!m_pDlg) {
        return -1;
    }
    const int result = m_platform.dialogs.RunModal(*m_pDlg);
    std::unique_ptr<DialogWindow> window = std::move(m_pDlg);
    window.reset();
    return result;
}

std::intptr_t CAboutDlg::HandleMessage(WindowHandle /*window*/, const Message& message) {
    if (!m_pDlg) {
        return 0;
    }
    if (message.id == WM_COMMAND && CommandCode(message.wParam) == BN_CLICKED) {
        const int id = CommandId(message.wParam);
        if (id == IDOK || id == IDCANCEL) {
            m_pDlg->EndDialog(id);
        }
    } else if (message.id == WM_CLOSE) {
        m_pDlg->EndDialog(IDCANCEL);
    }
    return 0;
}

}  // namespace korvane
