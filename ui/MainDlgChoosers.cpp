// Commands that reach outside the window: the output folder and output file choosers, which also
// remember what was chosen, the help page and the home page.

#include <functional>
#include <memory>
#include <string>

#include "engine/Paths.h"
#include "res/Resources.h"
#include "ui/MainDlg.h"
#include "ui/Profile.h"

namespace korvane {

void CMainDlg::OnBrowseFolder() {
    if (CutRunning()) {
        return;
    }
    // The chooser starts at the folder in the field. A chosen folder is shown with a trailing
    // separator (the root "/" already has one).
    if (const std::optional<std::string> chosen = m_platform.choosers.ChooseFolder(
            OwnerWindow(), "Choose a folder", m_view->Text(MainField::OutputFolder))) {
        m_strOutputFolder = JoinPath(*chosen, "");
    }
    m_platform.settings.WriteProfileString(profile::kSection, profile::kOutputFolder,
                                           m_strOutputFolder);
    m_view->SetText(MainField::OutputFolder, m_strOutputFolder);
}

void CMainDlg::OnBrowseOutputFile() {
    if (CutRunning()) {
        return;
    }
    FileChooserRequest request;
    request.owner = OwnerWindow();
    request.title = "Select Output";
    request.filterName = "WAV file(*.wav)";
    request.filterPattern = "*.wav";
    request.initialFolder = FolderOf(m_strOutputFile);
    request.initialName = "*.*";
    std::optional<ChosenFile> chosen = m_platform.choosers.ChooseFileToSave(request);
    if (!chosen) {
        return;
    }
    // Whatever extension was given becomes .wav. It is cut inside the file name only: a folder's
    // dot never shortens the path.
    std::string path = chosen->path;
    const std::string name = FileNameOf(path);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) {
        path.resize(path.size() - (name.size() - dot));
    }
    m_strOutputFile = path + ".wav";
    m_platform.settings.WriteProfileString(profile::kSection, profile::kOutputCutFile,
                                           m_strOutputFile);
    m_view->SetText(MainField::OutputFile, m_strOutputFile);
}

namespace {

// Runs when the desktop showed no page (at once, or once it has looked for a program): a box over
// the window, if it is still there, says so with the page's location for the user to open it.
std::function<void()> SayWhenNotShown(Boxes& boxes, std::weak_ptr<CMainDlg*> window,
                                      std::string location) {
    return [&boxes, window = std::move(window), location = std::move(location)] {
        if (const std::shared_ptr<CMainDlg*> self = window.lock()) {
            boxes.ShowBox((*self)->OwnerWindow(),
                          "The desktop has no program to show this page:\n" + location,
                          boxes.ApplicationName(), BoxButtons::Ok, BoxIcon::Exclamation);
        }
    };
}

}  // namespace

void CMainDlg::OnOpenHelp() {
    const std::string page = m_platform.shell.HelpPagePath("Introduction.htm");
    m_platform.shell.OpenFile(page, SayWhenNotShown(m_platform.boxes, m_self, page));
}

void CMainDlg::OnHomepage() {
    const std::string address = HomepageAddress(m_platform.settings);
    m_platform.shell.OpenUrl(address, SayWhenNotShown(m_platform.boxes, m_self, address));
}

}  // namespace korvane
