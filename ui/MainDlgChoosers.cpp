// Commands that reach outside the window: the output folder and output file choosers, which also
// remember what was chosen, the help page and the home page.

#include "res/Resources.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"

namespace korvane {

namespace {

// The folder the save chooser starts in: the output file's path up to its last "/" (without it);
// "/" for a file in the root folder; "." when the path names no folder.
std::string InitialFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

}  // namespace

bool CMainDlg::BrowseForFolder(std::string& folder) {
    // The chooser starts at the folder in the field.
    std::optional<std::string> chosen = m_platform.choosers.ChooseFolder(
        OwnerWindow(), "Choose a folder", m_pView->Text(MainField::OutputFolder));
    if (!chosen) {
        return false;
    }
    folder = *chosen;
    return true;
}

void CMainDlg::OnBrowseFolder() {
    // The multi-piece splits put the piece names right after the folder text, so a chosen folder
    // always ends with the separator (the root "/" already does).
    if (BrowseForFolder(m_strOutputFolder) &&
        (m_strOutputFolder.empty() || m_strOutputFolder.back() != '/')) {
        m_strOutputFolder.push_back('/');
    }
    m_platform.settings.WriteProfileString(profile::kSection, profile::kOutputFolder,
                                           m_strOutputFolder);
    m_pView->SetText(MainField::OutputFolder, m_strOutputFolder);
}

void CMainDlg::OnBrowseOutputFile() {
    FileChooserRequest request;
    request.owner = OwnerWindow();
    request.title = "Select Output";
    request.filterName = "WAV file(*.wav)";
    request.filterPattern = "*.wav";
    request.initialFolder = InitialFolderOf(m_strOutputFile);
    request.initialName = "*.*";
    std::optional<ChosenFile> chosen = m_platform.choosers.ChooseFileToSave(request);
    if (!chosen) {
        return;
    }
    // Whatever extension was given becomes .wav. It is cut inside the file name only: a folder's
    // dot never shortens the path.
    std::string path = chosen->path;
    const std::size_t nameStart = path.find_last_of("/\\") + 1;  // 0 without a separator
    if (const std::size_t dot = path.rfind('.'); dot != std::string::npos && dot >= nameStart) {
        path.resize(dot);
    }
    m_strOutputFile = path + ".wav";
    m_platform.settings.WriteProfileString(profile::kSection, profile::kOutputCutFile,
                                           m_strOutputFile);
    m_pView->SetText(MainField::OutputFile, m_strOutputFile);
}

void CMainDlg::OnOpenHelp() {
    // Nothing is reported when the page cannot be shown.
    m_platform.shell.OpenFile(m_platform.shell.HelpPagePath("Introduction.htm"));
}

void CMainDlg::OnHomepage() {
    m_platform.shell.OpenUrl(HomepageAddress(m_platform.settings));
}

void CMainDlg::OnHelpCommand() {}

}  // namespace korvane
