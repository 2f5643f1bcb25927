#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/Choosers.h"

namespace korvane::fakes {

// File and folder choosers without a screen: each request is recorded and answered from a queue of
// scripted results; with the queue empty the user cancels.
class FakeChoosers : public Choosers {
  public:
    std::deque<std::optional<ChosenFile>> openResults;
    std::deque<std::optional<ChosenFile>> saveResults;
    std::deque<std::optional<std::string>> folderResults;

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
};

// The desktop without a desktop: opened addresses and files are recorded, the answer is scripted.
class FakeShell : public Shell {
  public:
    bool openSucceeds = true;
    std::vector<std::string> openedUrls;
    std::vector<std::string> openedFiles;

    bool OpenUrl(std::string_view url) override;
    bool OpenFile(std::string_view path) override;
    // "/help/<page>".
    std::string HelpPagePath(std::string_view page) const override;
};

}  // namespace korvane::fakes
