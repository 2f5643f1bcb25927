#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Choosers.h"

namespace korvane::fakes {

// File and folder choosers without a screen. Each request is recorded; the user's actions are given
// beforehand and taken by the choosers in the order they are shown, and the answer is made from the
// picked path as the desktop's choosers make it. With no action left the user cancels.
class FakeChoosers : public Choosers {
  public:
    // The user gives a path and accepts. A path without a leading "/" is typed into the name box
    // and taken in the folder the chooser shows. The open chooser takes only an existing file, the
    // folder chooser only an existing folder, and the save chooser anything but a folder; what it
    // does not take leaves it open for the user's next action. A file chooser answers the full path
    // and its name, the folder chooser the folder without a trailing "/" (except the root "/").
    void Pick(std::string path) { actions_.emplace_back(std::move(path)); }
    void Cancel() { actions_.emplace_back(std::nullopt); }

    // What the user saw in each chooser: its title, the folder it showed (as asked, or the working
    // folder) and the text in its name box.
    struct Shown {
        std::string title;
        std::string folder;
        std::string name;
    };
    std::vector<Shown> shown;

    std::vector<FileChooserRequest> openRequests;
    std::vector<FileChooserRequest> saveRequests;
    struct FolderRequest {
        const Window* owner = nullptr;
        std::string title;
        std::string initialFolder;
    };
    std::vector<FolderRequest> folderRequests;

    std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest& request) override;
    std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest& request) override;
    std::optional<std::string> ChooseFolder(const Window* owner, std::string_view title,
                                            std::string_view initialFolder) override;

  private:
    enum class Kind { Open, Save, Folder };
    // The path of the first pick the chooser takes, made full; nothing when the user cancels.
    std::optional<std::string> Answer(Kind kind, const std::string& folder);

    std::deque<std::optional<std::string>> actions_;
};

// The desktop without a desktop: opened addresses and files are recorded. As the desktop does, it
// refuses an address without a scheme or with characters an address may not hold, and an empty
// path; what it is handed gets the scripted answer.
class FakeShell : public Shell {
  public:
    // false: nothing can be started (no opener), and a page is not shown at once.
    bool openSucceeds = true;
    // The desktop has no program for what it is handed: it says so when NoProgramFound runs.
    bool noProgram = false;
    std::vector<std::string> openedUrls;
    std::vector<std::string> openedFiles;

    bool OpenUrl(std::string_view url, std::function<void()> notShown) override;
    bool OpenFile(std::string_view path, std::function<void()> notShown) override;
    // The desktop's answer for the pages it was handed while noProgram held: none is shown.
    void NoProgramFound();
    // "/help/<page>".
    std::string HelpPagePath(std::string_view page) const override;

  private:
    bool Hand(std::function<void()> notShown);

    std::vector<std::function<void()>> waiting_;
};

}  // namespace korvane::fakes
