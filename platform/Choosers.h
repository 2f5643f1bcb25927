#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Window.h"

namespace korvane {

struct FileChooserRequest {
    const Window* owner = nullptr;
    std::string title;          // e.g. "Select WAV file"
    std::string filterName;     // e.g. "WAV File(*.wav)"
    std::string filterPattern;  // e.g. "*.wav"
    // Where the chooser starts; empty or a folder that does not exist: the chooser's own choice.
    std::string initialFolder;
    // Put in the name box; a full path's folder is where the chooser starts. A pattern ("*.wav")
    // leaves the name box empty.
    std::string initialName;
};

struct ChosenFile {
    std::string path;       // full path
    std::string fileTitle;  // name with extension, without folder
};

// The desktop's file and folder choosers, titled with the request's title. Each returns nothing
// when the user cancels. A file chooser lists the folders and the files its filter matches, yet
// any file may be typed; a name typed without a folder is taken in the folder shown.
class Choosers {
  public:
    virtual ~Choosers() = default;
    // An existing file.
    virtual std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest& request) = 0;
    // Any path that is not a folder, as given (no extension is added). No overwrite prompt: the
    // caller asks when it writes.
    virtual std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest& request) = 0;
    // An existing folder, without a trailing separator (except the root "/"). The chooser
    // starts at initialFolder when it names one.
    virtual std::optional<std::string> ChooseFolder(const Window* owner, std::string_view title,
                                                    std::string_view initialFolder) = 0;
};

// Handing things to the desktop. Programs are always started with an argument vector, never through
// a shell command line.
class Shell {
  public:
    virtual ~Shell() = default;
    // Opens a web address or a local file with the desktop's default handler; true when it was
    // handed to the desktop. An address without a scheme ("example.org") or with characters an
    // address may not hold (blanks, "<", a "%" that starts no escape), and an empty path, are
    // refused: false, and nothing is handed over. notShown runs on the user-interface thread when
    // the page is not shown: before the call returns when it was refused or nothing could be
    // started, or later when the desktop found no program for it. It never runs once the Shell
    // is gone.
    virtual bool OpenUrl(std::string_view url, std::function<void()> notShown) = 0;
    virtual bool OpenFile(std::string_view path, std::function<void()> notShown) = 0;
    // Full path of a page of the program's help (installed beside the program), e.g.
    // HelpPagePath("Introduction.htm").
    virtual std::string HelpPagePath(std::string_view page) const = 0;
};

}  // namespace korvane
