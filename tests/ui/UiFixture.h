#pragma once

// The main window on the headless platform: every platform service is a fake, the window is a
// fake dialog built from the real template, and cut commands run against real files in a
// temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "res/Resources.h"
#include "tests/fakes/FakePlatform.h"
#include "tests/support/WavFixtures.h"
#include "ui/MainApp.h"
#include "ui/MainDlg.h"

namespace korvane::test {

inline constexpr const char* kHome = "/home/tester";

// Runs the calls dlg's running cut posts (its question, progress and ending) until it has ended.
void FinishCut(const CMainDlg& dlg, fakes::FakeEventLoop& events);

class UiFixture : public ::testing::Test, protected fakes::FakePlatform {
  protected:
    TempFolder temp;
    CMainApp app{platform, [] { return std::string(kHome); }};
    std::unique_ptr<CMainDlg> dlg;
    fakes::FakeMainWindow* window = nullptr;

    // Creates and initialises the main window, as the modal run does before its loop.
    void OpenWindow();
    // The ten-second canonical WAV (1,764,044 bytes) written into the temporary folder as name
    // and opened in the window.
    std::filesystem::path LoadTenSecondSource(const std::string& name = "Song.wav");
    // Sets a field's text and runs a button, as the user would; a cut the button starts is
    // waited for (FinishCut).
    void Type(int id, const std::string& text) { window->Type(id, text); }
    void Click(int id) {
        window->Click(id);
        FinishCut();
    }
    void FinishCut() {
        if (dlg) {
            test::FinishCut(*dlg, events);
        }
    }
    // Presses the close box and returns the output folder it saved ("" when it saved none).
    std::string FolderSavedOnClose() {
        settings.writes.clear();
        window->PressCloseBox();
        return settings.writes.empty() ? std::string() : settings.writes.back().value;
    }
    // The text of a field once the window has shown its members' values in the fields.
    std::string Shown(MainField field) {
        dlg->UpdateData(false);
        return window->Text(field);
    }
};

}  // namespace korvane::test
