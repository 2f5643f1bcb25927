/*
 * Runs the application as one modal main window and works out the default output paths from a
 * replaceable home folder source.
 */
#include "ui/MainApp.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "ui/MainDlg.h"

namespace korvane {

std::string HomeFolderFromEnvironment() {
    // A HOME that is set but empty counts as missing.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

CMainApp::CMainApp(Platform& platform, HomeFolderSource homeFolder, std::string startupFile)
    : m_platform(platform),
      m_homeFolder(std::move(homeFolder)),
      m_startupFile(std::move(startupFile)) {}

bool CMainApp::InitInstance() {
    // Set before the dialog is built, since its members already take the settings store.
    m_platform.settings.SetRegistryKey("Morrowlake");
    StartRun();
    CMainDlg dlg(m_platform, *this);
    dlg.DoModal();
    return false;
}

std::string CMainApp::DefaultOutputFolder() const {
    std::string folder = m_homeFolder ? m_homeFolder() : std::string();
    // "/home/u" becomes "/home/u/", "/" stays as it is, and an empty folder becomes "/".
    if (folder.empty() || folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

std::string CMainApp::DefaultOutputFile() const {
    return DefaultOutputFolder() + "clip1.wav";
}

}  // namespace korvane
