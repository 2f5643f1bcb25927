// The application and the main window as a whole: the run, the three ways it ends and what each
// saves, the About item.

#include "player/MediaPlayer.h"
#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
using fakes::FakeMainWindow;

class MainDlgWindowTest : public UiFixture {
  protected:
    // Runs the whole application once, with script as the user's part while the window is up.
    void RunApp(std::function<void(FakeMainWindow&)> script) {
        windows.OnRun(std::move(script));
        EXPECT_FALSE(app.InitInstance());
    }
};

TEST_F(MainDlgWindowTest, AppRunsTheWindowUnderItsCompanyKeyAndEnds) {
    RunApp([&](FakeMainWindow& d) {
        EXPECT_TRUE(d.shown);
        EXPECT_EQ(d.FocusedItem(), IDC_OPEN_WAV);  // first visible control with a tab stop
        d.PressCloseBox();
    });
    EXPECT_EQ(settings.company, "Morrowlake");
    ASSERT_EQ(windows.runs.size(), 1u);
    EXPECT_EQ(windows.runs[0], DialogResult::Cancel);
    EXPECT_EQ(windows.CreatedCount(), 1);
    EXPECT_EQ(windows.Find(), nullptr);  // destroyed on the way out
}

TEST_F(MainDlgWindowTest, TheCloseBoxSavesTheFolderUsedLastAndNotTheTypedOnes) {
    RunApp([&](FakeMainWindow& d) {
        // A folder typed but used by no split is not what gets saved.
        d.Type(IDC_OUTPUT_FOLDER, "/typed/");
        d.Type(IDC_OUTPUT_FILE, "/typed/cut.wav");
        d.PressCloseBox();
        EXPECT_EQ(d.endResult, DialogResult::Cancel);
    });
    ASSERT_EQ(settings.writes.size(), 1u);
    EXPECT_EQ(settings.writes[0].section, "Option");
    EXPECT_EQ(settings.writes[0].entry, "output_folder");
    EXPECT_EQ(settings.writes[0].value, "/home/tester/");
    // A typed output file is never saved.
    EXPECT_EQ(settings.Find("Option", "output_cut_file"), nullptr);
}

TEST_F(MainDlgWindowTest, EscapeStopsPlaybackAndNeverEndsTheWindow) {
    OpenWindow();
    window->PressEscape();  // nothing open: nothing happens
    EXPECT_FALSE(window->endResult.has_value());

    LoadTenSecondSource();
    Click(IDC_PLAY);
    ASSERT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);
    window->PressEscape();
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_STOPPED);
    EXPECT_FALSE(window->endResult.has_value());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(settings.WritesIn("Option").empty());
}

TEST_F(MainDlgWindowTest, BrowsedFolderOutlivesTheRunAndTypedFileDoesNot) {
    const std::filesystem::path music = temp / "music";
    std::filesystem::create_directory(music);
    choosers.Pick(music.string());
    RunApp([&](FakeMainWindow& d) {
        d.Click(IDC_BROWSE_FOLDER);
        d.Type(IDC_OUTPUT_FILE, "/typed/cut.wav");
        d.PressCloseBox();
    });
    std::string folderShown;
    std::string fileShown;
    RunApp([&](FakeMainWindow& d) {
        folderShown = d.GetItemText(IDC_OUTPUT_FOLDER);
        fileShown = d.GetItemText(IDC_OUTPUT_FILE);
        d.PressCloseBox();
    });
    EXPECT_EQ(folderShown, music.string() + "/");
    EXPECT_EQ(fileShown, "/home/tester/clip1.wav");
}

TEST_F(MainDlgWindowTest, AboutItemRunsTheAboutBoxOverTheWindowWithTheHomePageSetting) {
    settings.values[{"Option", "homepage"}] = "https://example.org/korvane";
    const Window* mainWindow = nullptr;
    RunApp([&](FakeMainWindow& d) {
        mainWindow = &d;
        d.ChooseWindowMenuItem(IDM_ABOUTBOX);
        d.ChooseWindowMenuItem(IDM_ABOUTBOX | 0x3);  // low four bits are ignored
        d.ChooseWindowMenuItem(0xF020);              // another system command
        EXPECT_FALSE(d.endResult.has_value());
        d.PressCloseBox();
    });
    ASSERT_EQ(windows.aboutRuns.size(), 2u);
    for (const auto& run : windows.aboutRuns) {
        EXPECT_EQ(run.owner, mainWindow);
        EXPECT_EQ(run.content.homepage, "https://example.org/korvane");
    }
    EXPECT_EQ(windows.runs.size(), 1u);
}

TEST_F(MainDlgWindowTest, CloseBoxDeletesThePlayerAndResetsTheReadout) {
    OpenWindow();
    LoadTenSecondSource();
    media.LastSession()->PutAt(5 * kUnitsPerSecond);
    events.Advance(kPositionTickMs);
    ASSERT_EQ(window->GetItemText(IDC_POSITION), "00:00:05");
    ASSERT_EQ(window->SeekPos(), 300);
    window->PressCloseBox();
    EXPECT_EQ(dlg->Player(), nullptr);
    EXPECT_EQ(window->SeekPos(), 0);
    EXPECT_EQ(window->GetItemText(IDC_POSITION), "00:00:00");
    EXPECT_EQ(previews.LiveCount(), 0u);
}

}  // namespace
}  // namespace korvane::test
