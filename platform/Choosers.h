#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/MainWindow.h"

namespace korvane {

struct FileChooserRequest {
    const Window* owner = nullptr;
    std::string title;          // e.g. "Select WAV file"
    std::string filterName;     // e.g. "WAV File(*.wav)"
    std::string filterPattern;  // e.g. "*.wav"
    std::string initialFolder;  // empty: the chooser's own choice
    std::string initialName;    // text in the name box, may be a full path or a pattern
};

struct ChosenFile {
    std::string path;       // full path
    std::string fileTitle;  // name with extension, without folder
};

// The desktop's file and folder choosers. Each returns nothing when the user cancels.
class Choosers {
  public:
    virtual ~Choosers() = default;
    virtual std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest& request) = 0;
    // No overwrite prompt: the caller asks when it writes.
    virtual std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest& request) = 0;
    // A file-system folder, without a trailing separator (except the root "/"). The chooser
    // starts at initialFolder when it names one.
    virtual std::optional<std::string> ChooseFolder(const Window* owner, std::string_view title,
                                                    std::string_view initialFolder) = 0;
};

// Handing things to the desktop. Programs are always started with an argument vector, never through
// a shell command line.
class Shell {
  public:
    virtual ~Shell() = default;
    // Opens a web address or a local file with the desktop's default handler; false when nothing
    // could be started.
    virtual bool OpenUrl(std::string_view url) = 0;
    virtual bool OpenFile(std::string_view path) = 0;
    // Full path of a page of the program's help (installed beside the program), e.g.
    // HelpPagePath("Introduction.htm").
    virtual std::string HelpPagePath(std::string_view page) const = 0;
};

}  // namespace korvane
