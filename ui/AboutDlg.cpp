/*
 * Fills a content record with the template, control ids and home page address at each DoModal,
 * then has the platform run the box.
 */
#include "ui/AboutDlg.h"

#include "res/Resources.h"
#include "ui/Profile.h"

namespace korvane {

void CAboutDlg::DoModal() {
    AboutBoxContent content;
    content.homepage = HomepageAddress(m_platform.settings);
    content.layout = res::FindDialogTemplate(res::IDD_ABOUTBOX);
    content.closeButton = res::IDC_ABOUT_OK;
    content.homepageLabel = res::IDC_ABOUT_WEB;
    m_platform.windows.RunAboutBox(m_owner, content);
}

}  // namespace korvane
