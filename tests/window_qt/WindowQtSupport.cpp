/*
 * Runs the real Qt window in tests without sound and away from the user's own files.
 * UseScratchHome comes first: it stores the folder from which the other paths are built and
 * redirects the environment and QSettings to it. CreateAndShow then brings up the window, and
 * WaitUntil keeps the event loop turning while a test waits. BoxAnswerer works from that same loop
 * through a timer, so boxes are answered only while events are being processed.
 */
#include "WindowQtSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTest>
#include <QWidget>

namespace korvane::windowtest {

namespace fs = std::filesystem;

namespace {

// Accepts the transport commands, yet the position stays 0, so code driven by playback progress
// sees none. Only an empty or reversed range and a rate of zero or less are refused.
class StillSession final : public MediaSession {
  public:
    bool Play() override { return true; }
    bool Pause() override { return true; }
    bool Stop() override { return true; }
    std::int64_t CurrentPosition() override { return 0; }
    std::int64_t StopPosition() override { return 0; }
    bool Seek(std::int64_t /*position*/) override { return true; }
    bool SeekRange(std::int64_t start, std::int64_t end) override { return end > start; }
    bool SetRate(double rate) override { return rate > 0; }
    std::optional<VideoSize> GetVideoSize() override { return std::nullopt; }
    void SetVideoSink(VideoSink* /*sink*/) override {}
    AudioOutput GetAudioOutput() override { return AudioOutput::Device; }
};

}  // namespace

std::unique_ptr<MediaSession> StillMediaBackend::Open(const MediaSource& /*source*/,
                                                      MediaCallbacks /*callbacks*/) {
    return std::make_unique<StillSession>();
}

std::optional<std::int64_t> StillMediaBackend::MeasureLength(const std::string& /*path*/) {
    return std::nullopt;
}

namespace {

// A static inside the function is built at first use, whatever the order of static initialisation.
// The path is empty until UseScratchHome sets it.
fs::path& Scratch() {
    static fs::path folder;
    return folder;
}

fs::path& SettingsFolder() {
    static fs::path folder;
    return folder;
}

// Where QSettings keeps the per-user files. XDG_CONFIG_HOME stays where UseScratchHome put it:
// libraries read their own settings from there once, when first used.
void PointSettingsAt(const fs::path& folder) {
    fs::create_directories(folder);
    SettingsFolder() = folder;
    const QString settings = QString::fromStdString(folder.string());
    // setPath reaches only QSettings objects made afterwards. The two formats keep separate paths,
    // so both are set.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
}

}  // namespace

const fs::path& ScratchFolder() {
    return Scratch();
}

fs::path ScratchHome() {
    return Scratch() / "home";
}

fs::path ScratchSettings() {
    return SettingsFolder();
}

void UseFreshSettings(const std::string& name) {
    // Nothing is deleted here: a name used twice in one scratch folder finds the earlier settings
    // again, so each test needs its own.
    PointSettingsAt(Scratch() / "config" / name);
}

void UseScratchHome(const fs::path& folder) {
    // Set first, because ScratchHome() below builds on it.
    Scratch() = folder;
    const fs::path home = ScratchHome();
    const fs::path runtime = folder / "run";
    for (const fs::path& path : {home, runtime}) {
        fs::create_directories(path);
    }
    // The XDG rules want the runtime folder open to its owner alone (mode 0700), whatever the
    // umask left.
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    qputenv("HOME", QByteArray::fromStdString(home.string()));
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((folder / "config").string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder / "data").string()));
    PointSettingsAt(folder / "config");
}

BoxAnswerer::BoxAnswerer(QMessageBox::StandardButton answerForQuestions)
    : answer_(answerForQuestions) {
    timer_.setInterval(20);
    // A modal box's exec() runs its own event loop, where this timer still fires; that is how a
    // box gets answered while the code that opened it is blocked.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

BoxAnswerer::~BoxAnswerer() {
    timer_.stop();
}

std::vector<std::string> BoxAnswerer::Texts() const {
    std::vector<std::string> texts;
    for (const Shown& box : shown_) {
        texts.push_back(box.text);
    }
    return texts;
}

void BoxAnswerer::Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || box->property("korvaneAnswered").toBool()) {
        return;
    }
    // Marked before the click, so that a later tick finding the box still visible neither records
    // nor answers it twice.
    box->setProperty("korvaneAnswered", true);
    shown_.push_back(Shown{box->text().toStdString(), box->accessibleDescription().toStdString()});
    QAbstractButton* button = box->button(QMessageBox::Ok);
    // OK wins where present; answer_ counts only without it, so by default a Yes/No box gets No. A
    // box with neither is rejected, which still ends its loop.
    if (button == nullptr) {
        button = box->button(answer_);
    }
    if (button != nullptr) {
        button->click();
    } else {
        box->reject();
    }
}

bool AnyMessageBoxVisible() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
            return true;
        }
    }
    return false;
}

qt::QtMainWindowView* CreateAndShow(CMainDlg& dlg) {
    dlg.Create();
    // The window as its owner sees it; the view behind it is the Qt one, which the test drives.
    auto* window = const_cast<qt::QtMainWindowView*>(
        dynamic_cast<const qt::QtMainWindowView*>(dlg.OwnerWindow()));
    if (window == nullptr) {
        ADD_FAILURE() << "the main window is not a Qt window";
        return nullptr;
    }
    window->Widget()->show();
    if (!QTest::qWaitForWindowExposed(window->Widget())) {
        ADD_FAILURE() << "the main window was never exposed";
        return nullptr;
    }
    return window;
}

bool WaitUntil(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer deadline(limitMs);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    // Asked once more, so a condition met just as time ran out still counts. done() therefore runs
    // at least twice and must bear repeating.
    return done();
}

}  // namespace korvane::windowtest
