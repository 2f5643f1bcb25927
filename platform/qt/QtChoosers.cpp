/*
 * Turns chooser requests into QFileDialog calls and hands pages to an external opener program. The
 * file choosers build their arguments with FilterOf and StartPathOf, and an empty answer from Qt,
 * a cancelled dialog, comes back as nullopt. OpenUrl and OpenFile encode their target and end in
 * Hand, which starts a QProcess as a child of running_; the destructor and OpenersRunning find the
 * processes there. A page that could not be shown is reported through notShown, before the call
 * returns or later from the event loop.
 */
#include "platform/qt/QtChoosers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "korvane/Version.h"
#include "platform/qt/QtMainWindow.h"

namespace korvane::qt {

namespace {

// A folder to start a chooser in. QFileDialog takes the last part of a path that does not exist
// for a file name (and shows it in the name box); with a trailing "/" it is always a folder.
QString AsStartFolder(const QString& folder) {
    // An empty folder stays empty, which leaves the choice to Qt; adding "/" would name the root.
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
    // Qt separates patterns by spaces: "*.mp3;*.ogg" becomes "*.mp3 *.ogg".
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    if (name.endsWith(QLatin1Char(')'))) {
        const qsizetype open = name.lastIndexOf(QLatin1Char('('));
        if (open >= 0) {
            if (pattern.isEmpty()) {
                // For "Audio (*.mp3)" open is 6 and the size 13, so mid(7, 5) takes "*.mp3" from
                // between the parentheses.
                pattern = name.mid(open + 1, name.size() - open - 2).trimmed();
            }
            name = name.left(open).trimmed();
        }
    }
    if (pattern.isEmpty()) {
        pattern = QStringLiteral("*");
    }
    // Without a name the pattern serves as one: "*.mp3 (*.mp3)", or "* (*)" when both were empty.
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
    // An absolute name wins over the folder; a relative one without a folder is passed on as it
    // is.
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

std::optional<ChosenFile> QtChoosers::ChooseFileToSave(const FileChooserRequest& request) {
    QWidget* parent = WidgetOf(request.owner);
    // The dialog returns an existing file without asking, so a question about overwriting is up to
    // the caller.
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
    // Trailing slashes go, "/music//" giving "/music", but a lone "/" is kept as the root.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return QDir::toNativeSeparators(folder).toStdString();
}

QtShell::QtShell(QString opener) : opener_(std::move(opener)) {}

QtShell::~QtShell() {
    // An opener still running (it waits for the program it started) is left to end quietly.
    for (QProcess* process : running_.findChildren<QProcess*>()) {
        // Disconnected before the kill, or the finished signal would call notShown during
        // destruction. The wait for one process lasts at most a second.
        process->disconnect();
        process->kill();
        process->waitForFinished(1000);
    }
}

bool QtShell::OpenUrl(std::string_view url, std::function<void()> notShown) {
    // Strict parsing rejects a malformed address instead of repairing it; one without a scheme,
    // such as "help.html", is refused too.
    const QUrl address(ToQString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) {
        notShown();
        return false;
    }
    return Hand(address.toString(QUrl::FullyEncoded), std::move(notShown));
}

bool QtShell::OpenFile(std::string_view path, std::function<void()> notShown) {
    if (path.empty()) {
        notShown();
        return false;
    }
    return Hand(QUrl::fromLocalFile(ToQString(path)).toString(QUrl::FullyEncoded),
                std::move(notShown));
}

// Returning true says just that the opener started; a failure exit can still call notShown
// afterwards. When false is returned, notShown has already run.
bool QtShell::Hand(const QString& page, std::function<void()> notShown) {
    auto* process = new QProcess(&running_);
    process->setProgram(opener_);
    process->setArguments({page});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start();
    if (!process->waitForStarted()) {  // not installed, or not a program
        delete process;
        notShown();
        return false;
    }
    // Its end is seen from the event loop, after this connection.
    QObject::connect(
        process, &QProcess::finished, process,
        [process, notShown = std::move(notShown)](int code, QProcess::ExitStatus status) {
            if (status != QProcess::NormalExit || code != 0) {
                notShown();
            }
            // Deleted later because this runs inside a signal of the process itself.
            process->deleteLater();
        });
    return true;
}

int QtShell::OpenersRunning() const {
    const QList<QProcess*> openers = running_.findChildren<QProcess*>();
    // A finished process stays a child until its deferred deletion, so the state is checked as
    // well.
    return static_cast<int>(std::count_if(openers.begin(), openers.end(), [](const QProcess* p) {
        return p->state() != QProcess::NotRunning;
    }));
}

std::string QtShell::HelpPagePath(std::string_view page) const {
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString beside = programDir.filePath(QStringLiteral("help/") + ToQString(page));
    if (QFileInfo::exists(beside)) {
        return QDir::cleanPath(beside).toStdString();
    }
    // This path is returned whether or not the page exists there.
    return QDir::cleanPath(programDir.filePath(QString::fromLatin1(kInstalledHelpFromProgram) +
                                               QLatin1Char('/') + ToQString(page)))
        .toStdString();
}

}  // namespace korvane::qt
