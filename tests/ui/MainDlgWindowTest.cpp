// The application and the main window as a whole: the run, the three ways it ends and what each
// saves, the About item, F1.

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

TEST_F(MainDlgWindowTest, EachWayOfEndingSavesWhatItShould) {
    struct Case {
        const char* how;
        void (FakeMainWindow::*action)();
        DialogResult result;
        bool folderSaved;
    };
    const Case cases[] = {
        {"close box", &FakeMainWindow::PressCloseBox, DialogResult::Cancel, true},
        {"Escape", &FakeMainWindow::PressEscape, DialogResult::Cancel, false},
        {"Enter", &FakeMainWindow::PressEnter, DialogResult::Ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        settings.writes.clear();
        settings.values.clear();
        RunApp([&](FakeMainWindow& d) {
            // A folder typed but used by no split is not what gets saved.
            d.Type(IDC_OUTPUT_FOLDER, "/typed/");
            d.Type(IDC_OUTPUT_FILE, "/typed/cut.wav");
            (d.*c.action)();
            EXPECT_EQ(d.endResult, c.result);
        });
        EXPECT_EQ(windows.runs.back(), c.result);
        if (c.folderSaved) {
            ASSERT_EQ(settings.writes.size(), 1u);
            EXPECT_EQ(settings.writes[0].section, "Option");
            EXPECT_EQ(settings.writes[0].entry, "output_folder");
            EXPECT_EQ(settings.writes[0].value, "/home/tester/");
        } else {
            EXPECT_TRUE(settings.writes.empty());
        }
        // A typed output file is never saved.
        EXPECT_EQ(settings.Find("Option", "output_cut_file"), nullptr);
    }
}

TEST_F(MainDlgWindowTest, EnterWithAFieldThatIsNoIntegerKeepsTheWindowOpen) {
    RunApp([&](FakeMainWindow& d) {
        d.Type(IDC_START_SECOND, "");
        d.PressEnter();
        EXPECT_FALSE(d.endResult.has_value());
        EXPECT_EQ(boxes.Last().text, "Please enter an integer.");
        EXPECT_EQ(d.FocusedItem(), IDC_START_SECOND);

        d.Type(IDC_START_SECOND, " 7 ");
        d.PressEnter();
        EXPECT_EQ(d.endResult, DialogResult::Ok);
    });
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(MainDlgWindowTest, BrowsedFolderOutlivesEscapeAndTypedFileDoesNot) {
    const std::filesystem::path music = temp / "music";
    std::filesystem::create_directory(music);
    choosers.Pick(music.string());
    RunApp([&](FakeMainWindow& d) {
        d.Click(IDC_BROWSE_FOLDER);
        d.Type(IDC_OUTPUT_FILE, "/typed/cut.wav");
        d.PressEnter();  // takes the typed file into the member, saves nothing
    });
    std::string folderShown;
    std::string fileShown;
    RunApp([&](FakeMainWindow& d) {
        folderShown = d.GetItemText(IDC_OUTPUT_FOLDER);
        fileShown = d.GetItemText(IDC_OUTPUT_FILE);
        d.PressEscape();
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
        d.PressEscape();
    });
    ASSERT_EQ(windows.aboutRuns.size(), 2u);
    for (const auto& run : windows.aboutRuns) {
        EXPECT_EQ(run.owner, mainWindow);
        EXPECT_EQ(run.content.homepage, "https://example.org/korvane");
    }
    EXPECT_EQ(windows.runs.size(), 1u);
}

TEST_F(MainDlgWindowTest, F1DoesNothing) {
    OpenWindow();
    window->PressF1();
    EXPECT_TRUE(shell.openedFiles.empty());
    EXPECT_TRUE(shell.openedUrls.empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(windows.aboutRuns.empty());
    EXPECT_FALSE(window->endResult.has_value());
}

TEST_F(MainDlgWindowTest, CloseBoxDeletesThePlayerAndEscapeLeavesItToTheEnd) {
    OpenWindow();
    dlg->m_pPlayer = std::make_unique<CMediaPlayer>(platform, *dlg);
    dlg->m_nSliderPos = 300;
    window->SetSeekPos(300);
    window->PressCloseBox();
    EXPECT_EQ(dlg->m_pPlayer, nullptr);
    EXPECT_EQ(dlg->m_nSliderPos, 0);
    EXPECT_EQ(window->SeekPos(), 0);
    EXPECT_EQ(window->invalidations, 1);
    EXPECT_TRUE(window->paintPending);

    OpenWindow();
    dlg->m_pPlayer = std::make_unique<CMediaPlayer>(platform, *dlg);
    window->PressEscape();
    EXPECT_EQ(window->endResult, DialogResult::Cancel);
    EXPECT_NE(dlg->m_pPlayer, nullptr);
    dlg.reset();  // the player goes with the window's owner
    EXPECT_EQ(previews.LiveCount(), 0u);
}

}  // namespace
}  // namespace korvane::test
