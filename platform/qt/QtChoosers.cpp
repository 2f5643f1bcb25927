/*
 * Runs Qt's file and folder dialogs from a platform-neutral request and opens addresses and files
 * through the desktop. FilterOf and StartPathOf first turn the request into Qt's forms; the chosen
 * path comes back with native separators, or as an empty optional when the user cancels. Paths
 * keep Qt's "/" until that last step, as the slash handling relies on it. The shell part holds no
 * state and refuses some input before it asks QDesktopServices.
 */
#include "platform/qt/QtChoosers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "korvane/Version.h"
#include "platform/qt/QtMainWindow.h"

namespace korvane::qt {

namespace {

// A folder to start a chooser in. QFileDialog takes the last part of a path that does not exist
// for a file name (and shows it in the name box); with a trailing "/" it is always a folder.
QString AsStartFolder(const QString& folder) {
    // An empty folder is passed on as it is, since a slash added to it would name the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

std::optional<ChosenFile> ToChosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QString native = QDir::toNativeSeparators(path);
    return ChosenFile{native.toStdString(), QFileInfo(path).fileName().toStdString()};
}

}  // namespace

QString QtChoosers::FilterOf(const FileChooserRequest& request) {
    QString name = ToQString(request.filterName).trimmed();
    QString pattern = ToQString(request.filterPattern).trimmed();
    // Qt separates patterns by blanks: "*.txt;*.log" becomes "*.txt *.log".
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            // The parentheses supply the pattern only when the request has none. For "Text
            // (*.txt)" open is 5 and the size 12, so mid(6, 5) gives "*.txt" and left(5), trimmed,
            // leaves "Text".
            if (pattern.isEmpty()) {
                pattern = name.mid(open + 1, name.size() - open - 2).trimmed();
            }
            name = name.left(open).trimmed();
        }
    }
    // With name and pattern both empty the result is "* (*)", which lets all files through.
    if (pattern.isEmpty()) {
        pattern = QStringLiteral("*");
    }
    if (name.isEmpty()) {
        name = pattern;
    }
    return name + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

QString QtChoosers::StartPathOf(const FileChooserRequest& request) {
    const QString folder = ToQString(request.initialFolder);
    const QString name = ToQString(request.initialName);
    const bool isPattern = name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
    if (name.isEmpty() || isPattern) {
        return AsStartFolder(folder);
    }
    // An absolute name stands alone whatever the folder. Otherwise folder "/home/x" and name
    // "a.txt" give "/home/x/a.txt".
    if (QFileInfo(name).isAbsolute() || folder.isEmpty()) {
        return name;
    }
    return QDir(folder).filePath(name);
}

std::optional<ChosenFile> QtChoosers::ChooseFileToOpen(const FileChooserRequest& request) {
    QWidget* parent = WidgetOf(request.owner);
    return ToChosen(QFileDialog::getOpenFileName(parent, ToQString(request.title),
                                                 StartPathOf(request), FilterOf(request)));
}

// A file that exists already is returned without a question, so a caller that minds overwriting
// has to ask for itself.
std::optional<ChosenFile> QtChoosers::ChooseFileToSave(const FileChooserRequest& request) {
    QWidget* parent = WidgetOf(request.owner);
    return ToChosen(QFileDialog::getSaveFileName(parent, ToQString(request.title),
                                                 StartPathOf(request), FilterOf(request), nullptr,
                                                 QFileDialog::DontConfirmOverwrite));
}

std::optional<std::string> QtChoosers::ChooseFolder(const Window* owner, std::string_view title,
                                                    std::string_view initialFolder) {
    QString folder = QFileDialog::getExistingDirectory(WidgetOf(owner), ToQString(title),
                                                       AsStartFolder(ToQString(initialFolder)),
                                                       QFileDialog::ShowDirsOnly);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    // The slash stays when it is the whole path: "/home/" becomes "/home", but "/" remains the
    // root.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return QDir::toNativeSeparators(folder).toStdString();
}

bool QtShell::OpenUrl(std::string_view url) {
    // Strict parsing rejects a malformed address instead of repairing it. A plain word can still
    // be valid as a relative reference, hence the separate test for a scheme.
    const QUrl address(ToQString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) {
        return false;
    }
    return QDesktopServices::openUrl(address);
}

bool QtShell::OpenFile(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQString(path)));
}

std::string QtShell::HelpPagePath(std::string_view page) const {
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Only this first place is tested for the page. The installed path is returned unchecked, so
    // it may name a page that is not there.
    const QString beside = programDir.filePath(QStringLiteral("help/") + ToQString(page));
    if (QFileInfo::exists(beside)) {
        return QDir::cleanPath(beside).toStdString();
    }
    return QDir::cleanPath(programDir.filePath(QString::fromLatin1(kInstalledHelpFromProgram) +
                                               QLatin1Char('/') + ToQString(page)))
        .toStdString();
}

}  // namespace korvane::qt
