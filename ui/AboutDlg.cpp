/*
 * Looks up the homepage on each DoModal call before running the box.
 */
#include "ui/AboutDlg.h"

#include "ui/Profile.h"

namespace korvane {

void CAboutDlg::DoModal() {
    AboutBoxContent content;
    content.homepage = HomepageAddress(m_platform.settings);
    m_platform.windows.RunAboutBox(m_owner, content);
}

}  // namespace korvane
