#pragma once

#include <QObject>
#include <QString>
#include <functional>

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

// Opening addresses and files with the desktop's default handler, through the desktop's opener
// (xdg-open): started with the page as its one argument, its exit status tells whether a program
// showed the page (QDesktopServices starts it detached and can not tell).
class QtShell : public Shell {
  public:
    // opener: the program's name (found on PATH) or path.
    explicit QtShell(QString opener = QStringLiteral("xdg-open"));
    ~QtShell() override;
    QtShell(const QtShell&) = delete;
    QtShell& operator=(const QtShell&) = delete;

    bool OpenUrl(std::string_view url, std::function<void()> notShown) override;
    bool OpenFile(std::string_view path, std::function<void()> notShown) override;
    // <program folder>/help/<page> when it exists (the build folder), else the installed help
    // folder, found from the program's folder (<prefix>/bin -> <prefix>/share/korvane/help).
    std::string HelpPagePath(std::string_view page) const override;

    // The openers started that have not ended yet.
    int OpenersRunning() const;

  private:
    // Starts the opener for page; notShown when it can not start or ends with a failure.
    bool Hand(const QString& page, std::function<void()> notShown);

    QString opener_;
    QObject running_;  // the openers that have not ended yet
};

}  // namespace korvane::qt
