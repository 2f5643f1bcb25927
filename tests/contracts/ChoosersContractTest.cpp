// The file and folder choosers' contract and the shell's, run on the fakes and on the Qt
// implementations. On the Qt side the user answers QFileDialog's own dialog from a timer, as the
// fake's user answers from its queue of actions; the shell's addresses and files go to a script in
// the desktop opener's place, so that nothing is ever shown.

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/QtChoosers.h"
#include "tests/fakes/FakeChoosers.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

enum class Kind { Open, Save, Folder };

// What the user saw in a chooser: its title, the folder it showed, the text in its name box and
// the names listed in that folder (sorted).
struct Shown {
    std::string title;
    std::string folder;
    std::string name;
    std::vector<std::string> listed;
};

// Runs the chooser of a kind; a folder comes back as a ChosenFile without a name.
std::optional<ChosenFile> Run(Choosers& choosers, Kind kind, const FileChooserRequest& request) {
    switch (kind) {
        case Kind::Open:
            return choosers.ChooseFileToOpen(request);
        case Kind::Save:
            return choosers.ChooseFileToSave(request);
        case Kind::Folder:
            break;
    }
    const std::optional<std::string> folder =
        choosers.ChooseFolder(request.owner, request.title, request.initialFolder);
    if (!folder) {
        return std::nullopt;
    }
    return ChosenFile{*folder, ""};
}

class FakeChooserDriver {
  public:
    std::optional<ChosenFile> Choose(Kind kind, const FileChooserRequest& request) {
        lastKind_ = kind;
        lastPattern_ = request.filterPattern;
        return Run(choosers_, kind, request);
    }
    void Pick(const std::string& path) { choosers_.Pick(path); }
    void Cancel() { choosers_.Cancel(); }
    // The fake asks nothing over its choosers.
    std::vector<std::string> Asked() const { return {}; }
    // A chooser lists the folders, and a file chooser the files a pattern of its filter matches,
    // letter case aside.
    Shown LastShown() const {
        const fakes::FakeChoosers::Shown& shown = choosers_.shown.back();
        Shown seen{shown.title, shown.folder, shown.name, {}};
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(shown.folder, error)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_directory() || (lastKind_ != Kind::Folder && Matches(name))) {
                seen.listed.push_back(name);
            }
        }
        std::sort(seen.listed.begin(), seen.listed.end());
        return seen;
    }

  private:
    bool Matches(const std::string& name) const {
        std::size_t start = 0;
        while (start <= lastPattern_.size()) {
            const std::size_t end = std::min(lastPattern_.find(';', start), lastPattern_.size());
            const std::string pattern = lastPattern_.substr(start, end - start);
            if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
                return true;
            }
            start = end + 1;
        }
        return false;
    }

    fakes::FakeChoosers choosers_;
    Kind lastKind_ = Kind::Open;
    std::string lastPattern_;
};

// The user of QFileDialog's own dialogs (offscreen there is no desktop dialog): a timer finds the
// modal dialog, notes what it shows once its folder is listed, types the next picked path into the
// name box and accepts, or cancels. A box over the dialog is noted and answered No (or Ok). A
// dialog still open after an answer did not take it and gets the next action; with none left the
// user cancels, so that a fault fails and never hangs.
class QtChooserDriver {
  public:
    QtChooserDriver() {
        // Qt's own dialog also where a platform theme would show a desktop one the timer can
        // not answer.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    ~QtChooserDriver() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); }
    QtChooserDriver(const QtChooserDriver&) = delete;
    QtChooserDriver& operator=(const QtChooserDriver&) = delete;

    std::optional<ChosenFile> Choose(Kind kind, const FileChooserRequest& request) {
        return Run(choosers_, kind, request);
    }
    void Pick(const std::string& path) { actions_.emplace_back(path); }
    void Cancel() { actions_.emplace_back(std::nullopt); }
    std::vector<std::string> Asked() const { return asked_; }
    Shown LastShown() const { return shown_.back(); }

  private:
    static constexpr int kPollsToSettle = 5;  // a listing unchanged this long is complete
    static constexpr int kPollsToGiveUp = 100;

    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (!box->property("korvaneAnswered").toBool()) {
                box->setProperty("korvaneAnswered", true);
                asked_.push_back(box->text().toStdString());
                QAbstractButton* button = box->button(QMessageBox::No);
                if (button == nullptr) {
                    button = box->button(QMessageBox::Ok);
                }
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            }
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) {
            return;
        }
        if (dialog != dialog_) {
            dialog_ = dialog;
            noted_ = false;
            polls_ = 0;
            settledPolls_ = 0;
            listed_.clear();
        }
        ++polls_;
        if (!noted_) {
            const std::vector<std::string> listed = Listed(*dialog);
            settledPolls_ = listed == listed_ && !listed.empty() ? settledPolls_ + 1 : 0;
            listed_ = listed;
            if (settledPolls_ < kPollsToSettle && polls_ < kPollsToGiveUp) {
                return;
            }
            const auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            shown_.push_back(Shown{dialog->windowTitle().toStdString(),
                                   dialog->directory().absolutePath().toStdString(),
                                   nameBox != nullptr ? nameBox->text().toStdString() : "?",
                                   listed});
            noted_ = true;
            polls_ = 0;
        }
        if (polls_ % 3 != 1) {
            return;  // the answer before is taken, or refused, by now
        }
        std::optional<std::string> action;
        if (!actions_.empty()) {
            action = actions_.front();
            actions_.pop_front();
        }
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!action || nameBox == nullptr) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        nameBox->setText(QString::fromStdString(*action));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    static std::vector<std::string> Listed(const QFileDialog& dialog) {
        std::vector<std::string> listed;
        const auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (view == nullptr || view->model() == nullptr) {
            return listed;
        }
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            listed.push_back(view->model()->index(row, 0, root).data().toString().toStdString());
        }
        std::sort(listed.begin(), listed.end());
        return listed;
    }

    qt::QtChoosers choosers_;
    QTimer timer_;
    std::deque<std::optional<std::string>> actions_;
    std::vector<Shown> shown_;
    std::vector<std::string> asked_;
    QPointer<QFileDialog> dialog_;
    bool noted_ = false;
    int polls_ = 0;
    int settledPolls_ = 0;
    std::vector<std::string> listed_;
};

// A folder of real files and folders, with a blank and a letter beyond ASCII in names.
class ChooserFolder {
  public:
    ChooserFolder() {
        EXPECT_TRUE(folder_.isValid());
        const QDir dir(folder_.path());
        EXPECT_TRUE(dir.mkpath(QStringLiteral("out put ä/older takes")));
        for (const char* name : {"clip ä.wav", "take one.wav", "LOUD.WAV", "c.mp3", "notes.txt"}) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    std::string Path() const { return folder_.path().toStdString(); }
    std::string operator/(const std::string& name) const { return Path() + "/" + name; }

  private:
    QTemporaryDir folder_;
};

template <typename Driver>
class ChoosersContract : public ::testing::Test {
  protected:
    std::optional<ChosenFile> Choose(Kind kind, const std::string& folder,
                                     const std::string& name = "",
                                     const std::string& title = "Select WAV file") {
        FileChooserRequest request;
        request.title = title;
        request.filterName = "WAV File(*.wav)";
        request.filterPattern = "*.wav";
        request.initialFolder = folder;
        request.initialName = name;
        return driver_.Choose(kind, request);
    }

    ChooserFolder dir_;
    Driver driver_;
};

using ChooserDrivers = ::testing::Types<FakeChooserDriver, QtChooserDriver>;
TYPED_TEST_SUITE(ChoosersContract, ChooserDrivers);

// The user's actions, in order: a path to pick, or nothing to cancel.
using Actions = std::vector<std::optional<std::string>>;

TYPED_TEST(ChoosersContract, FileChoosersAnswerTheFullPathAndNameOfThePick) {
    const ChooserFolder& dir = this->dir_;
    struct Case {
        const char* what;
        Kind kind;
        Actions actions;
        std::optional<std::string> path;  // nothing: the user cancelled
        std::string name;
    };
    const Case cases[] = {
        {"picked", Kind::Open, {dir / "clip ä.wav"}, dir / "clip ä.wav", "clip ä.wav"},
        {"a name typed", Kind::Open, {"take one.wav"}, dir / "take one.wav", "take one.wav"},
        {"a file outside the filter", Kind::Open, {dir / "c.mp3"}, dir / "c.mp3", "c.mp3"},
        {"cancelled", Kind::Open, {std::nullopt}, std::nullopt, ""},
        {"no such file, then cancelled",
         Kind::Open,
         {dir / "missing.wav", std::nullopt},
         std::nullopt,
         ""},
        {"no such file, then another",
         Kind::Open,
         {"missing.wav", dir / "take one.wav"},
         dir / "take one.wav",
         "take one.wav"},
        {"a folder, then cancelled",
         Kind::Open,
         {dir / "out put ä", std::nullopt},
         std::nullopt,
         ""},
        {"an existing file", Kind::Save, {dir / "clip ä.wav"}, dir / "clip ä.wav", "clip ä.wav"},
        {"a new name typed, no extension added",
         Kind::Save,
         {"new take"},
         dir / "new take",
         "new take"},
        {"another extension",
         Kind::Save,
         {dir / "out put ä/part.mp3"},
         dir / "out put ä/part.mp3",
         "part.mp3"},
        {"cancelled", Kind::Save, {std::nullopt}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::optional<std::string>& action : c.actions) {
            action ? this->driver_.Pick(*action) : this->driver_.Cancel();
        }
        const std::optional<ChosenFile> chosen = this->Choose(c.kind, dir.Path(), "*.wav");
        EXPECT_EQ(chosen ? std::optional(chosen->path) : std::nullopt, c.path);
        EXPECT_EQ(chosen ? chosen->fileTitle : "", c.name);
    }
    // Never asked whether to replace a file.
    for (const std::string& asked : this->driver_.Asked()) {
        EXPECT_EQ(asked.find("replace"), std::string::npos) << asked;
    }
}

TYPED_TEST(ChoosersContract, FolderChooserAnswersTheFolderWithoutATrailingSlash) {
    const ChooserFolder& dir = this->dir_;
    struct Case {
        const char* what;
        Actions actions;
        std::optional<std::string> folder;
    };
    const Case cases[] = {
        {"picked", {dir / "out put ä"}, dir / "out put ä"},
        {"typed with a slash", {dir / "out put ä/"}, dir / "out put ä"},
        {"a name typed", {"out put ä"}, dir / "out put ä"},
        {"the root", {"/"}, "/"},
        {"cancelled", {std::nullopt}, std::nullopt},
        {"a file, then cancelled", {dir / "clip ä.wav", std::nullopt}, std::nullopt},
        {"no such folder, then another", {dir / "missing", dir.Path()}, dir.Path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::optional<std::string>& action : c.actions) {
            action ? this->driver_.Pick(*action) : this->driver_.Cancel();
        }
        const std::optional<ChosenFile> chosen = this->Choose(Kind::Folder, dir.Path());
        EXPECT_EQ(chosen ? std::optional(chosen->path) : std::nullopt, c.folder);
    }
}

// Where a chooser starts: in the initial folder with the initial name in the name box, or in the
// initial name's folder when it is a full path; a pattern leaves the name box empty.
TYPED_TEST(ChoosersContract, ChoosersStartWhereAskedUnderTheirTitle) {
    const ChooserFolder& dir = this->dir_;
    const std::string working = QDir::currentPath().toStdString();
    struct Case {
        Kind kind;
        std::string folder;
        std::string name;
        std::optional<std::string> shownFolder;  // nothing: the chooser's own choice
        std::string shownName;
    };
    const Case cases[] = {
        {Kind::Open, "", dir / "clip ä.wav", dir.Path(), "clip ä.wav"},
        {Kind::Open, dir.Path(), "*.wav", dir.Path(), ""},
        {Kind::Open, dir / "out put ä/", "", dir / "out put ä", ""},
        {Kind::Save, dir / "out put ä", "*.*", dir / "out put ä", ""},
        {Kind::Save, dir.Path(), "new take.wav", dir.Path(), "new take.wav"},
        {Kind::Save, dir.Path(), dir / "out put ä/cut.wav", dir / "out put ä", "cut.wav"},
        {Kind::Save, ".", "*.*", working, ""},
        {Kind::Save, dir / "gone", "*.*", std::nullopt, ""},  // a folder that no longer exists
        {Kind::Folder, dir / "out put ä", "", dir / "out put ä", ""},
        {Kind::Folder, dir / "out put ä/", "", dir / "out put ä", ""},
        {Kind::Folder, "/", "", "/", ""},
        {Kind::Folder, dir / "gone", "", std::nullopt, ""},
    };
    int number = 0;
    for (const Case& c : cases) {
        const std::string title = "Chooser " + std::to_string(++number) + " ä";
        SCOPED_TRACE(title);
        this->Choose(c.kind, c.folder, c.name, title);  // cancelled
        const Shown shown = this->driver_.LastShown();
        EXPECT_EQ(shown.title, title);
        if (c.shownFolder) {
            EXPECT_EQ(shown.folder, *c.shownFolder);
        }
        EXPECT_EQ(shown.name, c.shownName);
    }
}

TYPED_TEST(ChoosersContract, FileChoosersListFoldersAndTheFilesOfTheFilter) {
    for (const Kind kind : {Kind::Open, Kind::Save}) {
        this->Choose(kind, this->dir_.Path());
        EXPECT_EQ(
            this->driver_.LastShown().listed,
            (std::vector<std::string>{"LOUD.WAV", "clip ä.wav", "out put ä", "take one.wav"}));
    }
    this->Choose(Kind::Folder, this->dir_.Path());
    EXPECT_EQ(this->driver_.LastShown().listed, std::vector<std::string>{"out put ä"});
}

// What the desktop does with a page it is handed.
enum class Desktop { ShowsIt, HasNoProgram, HasNoOpener };

class FakeShellDriver {
  public:
    Shell& Seam() { return shell_; }
    void Use(Desktop desktop) {
        shell_.openSucceeds = desktop != Desktop::HasNoOpener;
        shell_.noProgram = desktop == Desktop::HasNoProgram;
    }
    // Until the desktop has answered for every page handed to it.
    void Settle() { shell_.NoProgramFound(); }
    std::vector<std::string> HandedAddresses() const { return shell_.openedUrls; }
    std::vector<std::string> HandedFiles() const { return shell_.openedFiles; }

  private:
    fakes::FakeShell shell_;
};

// The desktop's opener played by a script that notes each argument it gets, one a line, and ends
// with the status of the desktop in use (3, as xdg-open ends when it finds no program).
class QtShellDriver {
  public:
    QtShellDriver() {
        WriteOpener("shows", 0);
        WriteOpener("none", 3);
        Use(Desktop::ShowsIt);
    }

    Shell& Seam() { return *shell_; }
    void Use(Desktop desktop) {
        const char* name = desktop == Desktop::ShowsIt        ? "shows"
                           : desktop == Desktop::HasNoProgram ? "none"
                                                              : "missing";
        shell_ = std::make_unique<qt::QtShell>(folder_.filePath(QString::fromLatin1(name)));
    }
    void Settle() {
        const QDeadlineTimer deadline(10'000);
        while (shell_->OpenersRunning() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        EXPECT_EQ(shell_->OpenersRunning(), 0) << "an opener never ended";
    }
    std::vector<std::string> HandedAddresses() {
        std::vector<std::string> handed;
        for (const QUrl& url : Handed()) {
            handed.push_back(url.toString().toStdString());
        }
        return handed;
    }
    std::vector<std::string> HandedFiles() {
        std::vector<std::string> handed;
        for (const QUrl& url : Handed()) {
            handed.push_back(url.isLocalFile() ? url.toLocalFile().toStdString() : "(not a file)");
        }
        return handed;
    }

  private:
    void WriteOpener(const char* name, int status) {
        QFile script(folder_.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"%1\"\nexit %2\n")
                         .arg(folder_.filePath(QStringLiteral("handed")))
                         .arg(status)
                         .toUtf8());
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }
    // What the openers were given, as addresses, once they have ended.
    std::vector<QUrl> Handed() {
        Settle();
        QFile log(folder_.filePath(QStringLiteral("handed")));
        std::vector<QUrl> urls;
        if (log.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : log.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    urls.emplace_back(QString::fromUtf8(line), QUrl::StrictMode);
                }
            }
        }
        return urls;
    }

    QTemporaryDir folder_;
    std::unique_ptr<qt::QtShell> shell_;
};

template <typename Driver>
class ShellContract : public ::testing::Test {
  protected:
    Shell& Seam() { return driver_.Seam(); }
    Driver driver_;
};

using ShellDrivers = ::testing::Types<FakeShellDriver, QtShellDriver>;
TYPED_TEST_SUITE(ShellContract, ShellDrivers);

// Counts the calls of a notShown.
struct NotShownCount {
    int calls = 0;
    std::function<void()> Counter() {
        return [this] { ++calls; };
    }
};

TYPED_TEST(ShellContract, AddressesWithASchemeAreHandedOverAsGiven) {
    struct Case {
        const char* url;
        bool handed;
    };
    const Case cases[] = {
        {"https://korvane.morrowlake.org/", true},
        {"http://example.org/k?x=1&y=2#top", true},
        {"https://example.org/\xC3\xA4", true},
        {"file:///usr/share/doc/index.htm", true},
        {"", false},
        {"example.org", false},  // no scheme
        {"not a url", false},
        {" https://example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/<x>", false},
        {"https://example.org/%zz", false},
        {"1http://example.org/", false},
        {"-h", false},  // never taken by the opener for an option
    };
    std::vector<std::string> handed;
    NotShownCount notShown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(this->Seam().OpenUrl(c.url, notShown.Counter()), c.handed);
        if (c.handed) {
            handed.emplace_back(c.url);
        }
        EXPECT_EQ(this->driver_.HandedAddresses(), handed);
    }
    // A refused address is not shown, and says so at once.
    EXPECT_EQ(notShown.calls, 9);
}

TYPED_TEST(ShellContract, FilesAreHandedOverAsTheLocalFileAndHelpPagesHaveFullPaths) {
    NotShownCount notShown;
    EXPECT_FALSE(this->Seam().OpenFile("", notShown.Counter()));
    EXPECT_EQ(notShown.calls, 1);
    EXPECT_TRUE(this->driver_.HandedFiles().empty());
    const std::string odd = "/tmp/help #1 100% \xC3\xA4?.htm";
    EXPECT_TRUE(this->Seam().OpenFile(odd, notShown.Counter()));
    // Each opener runs on its own: the first has ended before the second starts.
    EXPECT_EQ(this->driver_.HandedFiles(), std::vector<std::string>{odd});
    const std::string page = this->Seam().HelpPagePath("Introduction.htm");
    EXPECT_TRUE(this->Seam().OpenFile(page, notShown.Counter()));
    EXPECT_EQ(this->driver_.HandedFiles(), (std::vector<std::string>{odd, page}));
    EXPECT_EQ(notShown.calls, 1);

    EXPECT_TRUE(page.starts_with('/')) << page;
    EXPECT_TRUE(page.ends_with("/help/Introduction.htm")) << page;
}

// A desktop with no program for the page says so once it has looked; one with no opener at all,
// at once, and nothing is handed over.
TYPED_TEST(ShellContract, APageTheDesktopCanNotShowIsToldOnce) {
    NotShownCount notShown;
    this->driver_.Use(Desktop::HasNoProgram);
    EXPECT_TRUE(this->Seam().OpenUrl("https://korvane.morrowlake.org/", notShown.Counter()));
    EXPECT_TRUE(this->Seam().OpenFile("/tmp/Introduction.htm", notShown.Counter()));
    this->driver_.Settle();
    EXPECT_EQ(notShown.calls, 2);

    this->driver_.Use(Desktop::HasNoOpener);
    EXPECT_FALSE(this->Seam().OpenUrl("https://korvane.morrowlake.org/", notShown.Counter()));
    EXPECT_EQ(notShown.calls, 3);
    EXPECT_FALSE(this->Seam().OpenFile("/tmp/Introduction.htm", notShown.Counter()));
    EXPECT_EQ(notShown.calls, 4);
    this->driver_.Settle();
    EXPECT_EQ(notShown.calls, 4);
}

}  // namespace
}  // namespace korvane
