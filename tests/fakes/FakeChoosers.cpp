#include "tests/fakes/FakeChoosers.h"

namespace korvane::fakes {

namespace {

template <typename T>
std::optional<T> Next(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) {
        return std::nullopt;
    }
    std::optional<T> next = std::move(queue.front());
    queue.pop_front();
    return next;
}

}  // namespace

std::optional<ChosenFile> FakeChoosers::ChooseFileToOpen(const FileChooserRequest& request) {
    openRequests.push_back(request);
    return Next(openResults);
}

std::optional<ChosenFile> FakeChoosers::ChooseFileToSave(const FileChooserRequest& request) {
    saveRequests.push_back(request);
    return Next(saveResults);
}

std::optional<std::string> FakeChoosers::ChooseFolder(const Window* owner, std::string_view title,
                                                      std::string_view initialFolder) {
    folderRequests.push_back(FolderRequest{owner, std::string(title), std::string(initialFolder)});
    return Next(folderResults);
}

bool FakeShell::OpenUrl(std::string_view url) {
    openedUrls.emplace_back(url);
    return openSucceeds;
}

bool FakeShell::OpenFile(std::string_view path) {
    openedFiles.emplace_back(path);
    return openSucceeds;
}

std::string FakeShell::HelpPagePath(std::string_view page) const {
    return "/help/" + std::string(page);
}

}  // namespace korvane::fakes
