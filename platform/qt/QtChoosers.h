#pragma once

#include <QString>

#include "platform/Choosers.h"

namespace korvane::qt {

// The desktop's file and folder choosers through QFileDialog.
class QtChoosers : public Choosers {
  public:
    std::optional<ChosenFile> ChooseFileToOpen(const FileChooserRequest& request) override;
    std::optional<ChosenFile> ChooseFileToSave(const FileChooserRequest& request) override;
    std::optional<std::string> ChooseFolder(const Window* owner, std::string_view title,
                                            std::string_view initialFolder) override;

    // "name (pattern)" for QFileDialog; a pattern already in the name's parentheses is replaced.
    static QString FilterOf(const FileChooserRequest& request);
    // Where the chooser starts: the initial name (when it is not a pattern) in the initial folder;
    // without a name, the folder with a trailing "/".
    static QString StartPathOf(const FileChooserRequest& request);
};

// Opening addresses and files with the desktop's default handler.
class QtShell : public Shell {
  public:
    bool OpenUrl(std::string_view url) override;
    bool OpenFile(std::string_view path) override;
    // <program folder>/help/<page> when it exists (the build folder), else the installed help
    // folder, found from the program's folder (<prefix>/bin -> <prefix>/share/korvane/help).
    std::string HelpPagePath(std::string_view page) const override;
};

}  // namespace korvane::qt
