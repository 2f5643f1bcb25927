/*
 * Plays scripted choosers and a scripted desktop, checking picks against the real file system. A
 * chooser call records its request and what the user would see, then Answer takes queued actions
 * until one fits the kind of chooser, one is a cancel or the queue runs dry. Names without a
 * leading "/" are joined to the folder just recorded. Shell calls vet and record their argument
 * and pass the callback to Hand, which runs it at once, keeps it for NoProgramFound or drops it.
 */
#include "tests/fakes/FakeChoosers.h"

#include <cctype>
#include <filesystem>

namespace korvane::fakes {

namespace fs = std::filesystem;

namespace {

// A "*" or "?" marks a filter such as "*.txt" rather than a name, so ShownFor leaves the name box
// empty for it.
bool IsPattern(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// A folder as a chooser shows it: full (the working folder when empty), without "." and ".."
// parts and without a trailing "/" (except the root "/").
std::string ShownFolder(const fs::path& folder) {
    std::string shown =
        fs::absolute(folder.empty() ? fs::path(".") : folder).lexically_normal().string();
    // Normalizing can leave a "/" at the end: "/tmp/a/." becomes "/tmp/a/". The size test keeps
    // the root.
    while (shown.size() > 1 && shown.back() == '/') {
        shown.pop_back();
    }
    return shown;
}

// The folder a file chooser shows and the text in its name box: the initial name's folder and
// name when it is a name or a full path, else the initial folder and no name.
FakeChoosers::Shown ShownFor(const FileChooserRequest& request) {
    const std::string& name = request.initialName;
    if (name.empty() || IsPattern(name)) {
        return {request.title, ShownFolder(request.initialFolder), ""};
    }
    // With the initial folder "/tmp", the name "sub/a.txt" shows "/tmp/sub" and "a.txt"; the full
    // name "/x/a.txt" ignores the initial folder.
    const fs::path full = fs::path(name).is_absolute() || request.initialFolder.empty()
                              ? fs::path(name)
                              : fs::path(request.initialFolder) / name;
    return {request.title, ShownFolder(full.parent_path()), full.filename().string()};
}

std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);  // the whole path without a "/"
}

}  // namespace

std::optional<std::string> FakeChoosers::Answer(Kind kind, const std::string& folder) {
    while (!actions_.empty()) {
        const std::optional<std::string> action = std::move(actions_.front());
        // The action is used up even when the chooser refuses it; those behind a taken pick or a
        // cancel stay for the next chooser.
        actions_.pop_front();
        if (!action) {
            return std::nullopt;
        }
        std::string path = *action;
        if (!path.starts_with('/')) {
            // The root already ends in "/", so "a.txt" there becomes "/a.txt", not "//a.txt".
            path.insert(0, folder.ends_with('/') ? folder : folder + '/');
        }
        // With an error_code a failed lookup gives a status instead of an exception. A missing
        // path is no folder, so a save pick may name a new file.
        std::error_code error;
        const fs::file_status status = fs::status(path, error);
        const bool taken = kind == Kind::Open     ? fs::exists(status) && !fs::is_directory(status)
                           : kind == Kind::Folder ? fs::is_directory(status)
                                                  : !fs::is_directory(status);
        if (taken) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<ChosenFile> FakeChoosers::ChooseFileToOpen(const FileChooserRequest& request) {
    openRequests.push_back(request);
    // Must come before Answer, which completes typed names with the folder of this newest entry.
    shown.push_back(ShownFor(request));
    const std::optional<std::string> path = Answer(Kind::Open, shown.back().folder);
    if (!path) {
        return std::nullopt;
    }
    return ChosenFile{*path, NameOf(*path)};
}

std::optional<ChosenFile> FakeChoosers::ChooseFileToSave(const FileChooserRequest& request) {
    saveRequests.push_back(request);
    shown.push_back(ShownFor(request));
    const std::optional<std::string> path = Answer(Kind::Save, shown.back().folder);
    if (!path) {
        return std::nullopt;
    }
    return ChosenFile{*path, NameOf(*path)};
}

std::optional<std::string> FakeChoosers::ChooseFolder(const Window* owner, std::string_view title,
                                                      std::string_view initialFolder) {
    folderRequests.push_back(FolderRequest{owner, std::string(title), std::string(initialFolder)});
    shown.push_back(Shown{std::string(title), ShownFolder(initialFolder), ""});
    std::optional<std::string> folder = Answer(Kind::Folder, shown.back().folder);
    while (folder && folder->size() > 1 && folder->back() == '/') {
        folder->pop_back();
    }
    return folder;
}

namespace {

// An address with a scheme ("https:", "file:") and only characters an address may hold; "%" only
// as the start of an escape.
bool IsAddress(std::string_view url) {
    const std::size_t colon = url.find(':');
    // For an empty url the npos test ends the condition before url[0] is read.
    if (colon == std::string_view::npos || colon == 0 ||
        std::isalpha(static_cast<unsigned char>(url[0])) == 0) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (std::isalnum(c) == 0 && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    for (std::size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c <= ' ' || c == 0x7F ||
            std::string_view("<>\"{}|\\^`").find(static_cast<char>(c)) != std::string_view::npos) {
            return false;
        }
        // Both hex digits must lie inside the text: "%20" at the end passes, "%2" does not.
        if (c == '%' &&
            (i + 2 >= url.size() || std::isxdigit(static_cast<unsigned char>(url[i + 1])) == 0 ||
             std::isxdigit(static_cast<unsigned char>(url[i + 2])) == 0)) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool FakeShell::OpenUrl(std::string_view url, std::function<void()> notShown) {
    // A refused address gets its notShown before the return and stays out of openedUrls; one that
    // Hand cannot start is recorded all the same.
    if (!IsAddress(url)) {
        notShown();
        return false;
    }
    openedUrls.emplace_back(url);
    return Hand(std::move(notShown));
}

bool FakeShell::OpenFile(std::string_view path, std::function<void()> notShown) {
    if (path.empty()) {
        notShown();
        return false;
    }
    openedFiles.emplace_back(path);
    return Hand(std::move(notShown));
}

bool FakeShell::Hand(std::function<void()> notShown) {
    // Tested before noProgram: when nothing can be started the callback runs at once and is not
    // kept for NoProgramFound.
    if (!openSucceeds) {
        notShown();
        return false;
    }
    if (noProgram) {
        waiting_.push_back(std::move(notShown));
    }
    return true;
}

void FakeShell::NoProgramFound() {
    std::vector<std::function<void()>> answered;
    // Emptying waiting_ first lets a callback open another page: its callback joins the fresh
    // list, not the one being looped over, and waits for the next NoProgramFound.
    answered.swap(waiting_);
    for (const auto& notShown : answered) {
        notShown();
    }
}

std::string FakeShell::HelpPagePath(std::string_view page) const {
    return "/help/" + std::string(page);
}

}  // namespace korvane::fakes
