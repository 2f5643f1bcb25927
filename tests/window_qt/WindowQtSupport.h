#pragma once

// Support for running the real main window on Qt: a media backend that plays nothing, a scratch
// home and settings folder, and a watcher that answers the modal boxes the window shows.

#include <QMessageBox>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/MediaBackend.h"
#include "platform/qt/QtMainWindow.h"
#include "ui/MainDlg.h"

namespace korvane::windowtest {

// Every file opens into a session that stands still at its start and shows no video; no length
// is measured (a PCM file's length comes from its bytes). The window runs without a media graph.
class StillMediaBackend final : public MediaBackend {
  public:
    std::unique_ptr<MediaSession> Open(const MediaSource& source,
                                       MediaCallbacks callbacks) override;
    std::optional<std::int64_t> MeasureLength(const std::string& path) override;
};

// Points HOME, the XDG folders and every per-user QSettings file into folder (made if missing),
// so that nothing reaches the real home folder. Call before the QApplication exists.
void UseScratchHome(const std::filesystem::path& folder);

// The folder given to the last UseScratchHome; its parts: the home folder and the settings folder
// in use.
const std::filesystem::path& ScratchFolder();
std::filesystem::path ScratchHome();
std::filesystem::path ScratchSettings();

// Points every per-user QSettings file at a new folder of the scratch folder, named name: what
// one test saves, no later test reads.
void UseFreshSettings(const std::string& name);

// While it lives, polls for the modal message box in front, records its text and caption and
// answers it: OK, or the given answer for a Yes/No question.
class BoxAnswerer {
  public:
    struct Shown {
        std::string text;
        std::string caption;
    };

    explicit BoxAnswerer(QMessageBox::StandardButton answerForQuestions = QMessageBox::No);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    const std::vector<Shown>& Boxes() const { return shown_; }
    std::vector<std::string> Texts() const;

  private:
    void Poll();

    QMessageBox::StandardButton answer_;
    QTimer timer_;
    std::vector<Shown> shown_;
};

// Creates dlg's window and shows it on the screen; its Qt view, or nullptr (a failed test
// assertion) when the window is not a Qt one or is never exposed.
qt::QtMainWindowView* CreateAndShow(CMainDlg& dlg);

// Runs the event loop until done() holds or limitMs have passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 5000);

// True when a message box is on the screen.
bool AnyMessageBoxVisible();

}  // namespace korvane::windowtest
