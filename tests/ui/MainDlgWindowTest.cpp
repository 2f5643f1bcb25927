// The application and the main window as a whole: the modal run, the three ways it ends and what
// each saves, the About item, F1.

#include "player/MediaPlayer.h"
#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
using fakes::FakeDialog;

class MainDlgWindowTest : public UiFixture {
  protected:
    // Runs the whole application once, with script as the user's part while the window is up.
    void RunApp(std::function<void(FakeDialog&)> script) {
        dialogs.OnRunModal(IDD_MAIN, std::move(script));
        EXPECT_FALSE(app.InitInstance());
    }
    std::intptr_t Command(FakeDialog& d, int id) { return d.Click(id); }
};

TEST_F(MainDlgWindowTest, AppRunsTheWindowModallyUnderItsCompanyKeyAndEnds) {
    WindowHandle seen = kNoWindow;
    RunApp([&](FakeDialog& d) {
        seen = d.Handle();
        EXPECT_TRUE(d.shown);
        EXPECT_EQ(d.Owner(), kNoWindow);
        EXPECT_EQ(d.FocusedItem(), IDC_OPEN_WAV);  // first visible control with a tab stop
        d.Send(Message{WM_CLOSE, 0, 0});
    });
    EXPECT_EQ(settings.company, "Morrowlake");
    ASSERT_EQ(dialogs.ModalRuns().size(), 1u);
    EXPECT_EQ(dialogs.ModalRuns()[0].templateId, IDD_MAIN);
    EXPECT_EQ(dialogs.ModalRuns()[0].result, IDCANCEL);
    EXPECT_EQ(dialogs.Find(IDD_MAIN), nullptr);  // destroyed on the way out
    EXPECT_FALSE(windows.IsWindow(seen));
}

TEST_F(MainDlgWindowTest, EachWayOfEndingSavesWhatItShould) {
    struct Case {
        const char* how;
        Message message;
        int result;
        bool folderSaved;
    };
    const Case cases[] = {
        {"close box", Message{WM_CLOSE, 0, 0}, IDCANCEL, true},
        {"window menu Close", Message{WM_SYSCOMMAND, SC_CLOSE, 0}, IDCANCEL, true},
        {"Escape", Message{WM_COMMAND, MakeCommand(IDCANCEL), 0}, IDCANCEL, false},
        {"Enter", Message{WM_COMMAND, MakeCommand(IDOK), 0}, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        settings.writes.clear();
        settings.values.clear();
        RunApp([&](FakeDialog& d) {
            // A folder typed but used by no split is not what gets saved.
            d.Type(IDC_OUTPUT_FOLDER, "/typed/");
            d.Type(IDC_OUTPUT_FILE, "/typed/cut.wav");
            d.Send(c.message);
            EXPECT_EQ(d.endResult, c.result);
        });
        EXPECT_EQ(dialogs.ModalRuns().back().result, c.result);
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
    RunApp([&](FakeDialog& d) {
        d.Type(IDC_START_SECOND, "");
        Command(d, IDOK);
        EXPECT_FALSE(d.endResult.has_value());
        EXPECT_EQ(boxes.Last().text, "Please enter an integer.");
        EXPECT_EQ(d.FocusedItem(), IDC_START_SECOND);

        d.Type(IDC_START_SECOND, " 7 ");
        Command(d, IDOK);
        EXPECT_EQ(d.endResult, IDOK);
    });
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(MainDlgWindowTest, BrowsedFolderOutlivesEscapeAndTypedFileDoesNot) {
    choosers.folderResults.push_back("/music");
    RunApp([&](FakeDialog& d) {
        d.Click(IDC_BROWSE_FOLDER);
        d.Type(IDC_OUTPUT_FILE, "/typed/cut.wav");
        Command(d, IDOK);  // takes the typed file into the member, saves nothing
    });
    std::string folderShown;
    std::string fileShown;
    RunApp([&](FakeDialog& d) {
        folderShown = d.GetItemText(IDC_OUTPUT_FOLDER);
        fileShown = d.GetItemText(IDC_OUTPUT_FILE);
        Command(d, IDCANCEL);
    });
    EXPECT_EQ(folderShown, "/music/");
    EXPECT_EQ(fileShown, "/home/tester/clip1.wav");
}

TEST_F(MainDlgWindowTest, AboutItemRunsTheAboutBoxOverTheWindow) {
    WindowHandle mainHandle = kNoWindow;
    int aboutRuns = 0;
    dialogs.OnRunModal(IDD_ABOUTBOX, [&](FakeDialog& about) {
        ++aboutRuns;
        EXPECT_EQ(about.Owner(), mainHandle);
        EXPECT_EQ(about.GetItemText(IDOK), "OK");
        about.Click(IDOK);
    });
    RunApp([&](FakeDialog& d) {
        mainHandle = d.Handle();
        d.Send(Message{WM_SYSCOMMAND, IDM_ABOUTBOX, 0});
        d.Send(Message{WM_SYSCOMMAND, IDM_ABOUTBOX | 0x3, 0});  // low four bits are ignored
        d.Send(Message{WM_SYSCOMMAND, 0xF020, 0});              // another system command
        EXPECT_FALSE(d.endResult.has_value());
        Command(d, IDCANCEL);
    });
    EXPECT_EQ(aboutRuns, 2);
    ASSERT_EQ(dialogs.ModalRuns().size(), 3u);
    EXPECT_EQ(dialogs.ModalRuns()[0].templateId, IDD_ABOUTBOX);
    EXPECT_EQ(dialogs.ModalRuns()[0].result, IDOK);
    EXPECT_EQ(dialogs.Find(IDD_ABOUTBOX), nullptr);
}

TEST_F(MainDlgWindowTest, F1DoesNothing) {
    OpenWindow();
    window->Click(ID_HELP);
    EXPECT_TRUE(shell.openedFiles.empty());
    EXPECT_TRUE(shell.openedUrls.empty());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(dialogs.ModalRuns().empty());
    EXPECT_FALSE(window->endResult.has_value());
}

TEST_F(MainDlgWindowTest, CloseBoxDeletesThePlayerAndEscapeLeavesItToTheEnd) {
    OpenWindow();
    dlg->m_pPlayer = std::make_unique<CMediaPlayer>(platform, *dlg);
    dlg->m_nSliderPos = 300;
    window->SetPos(IDC_SEEK, 300, true);
    window->Send(Message{WM_CLOSE, 0, 0});
    EXPECT_EQ(dlg->m_pPlayer, nullptr);
    EXPECT_EQ(dlg->m_nSliderPos, 0);
    EXPECT_EQ(window->GetPos(IDC_SEEK), 0);
    EXPECT_EQ(window->invalidations, 1);

    OpenWindow();
    dlg->m_pPlayer = std::make_unique<CMediaPlayer>(platform, *dlg);
    window->Click(IDCANCEL);
    EXPECT_EQ(window->endResult, IDCANCEL);
    EXPECT_NE(dlg->m_pPlayer, nullptr);
    dlg.reset();  // the player goes with the window's owner
    EXPECT_EQ(previews.LiveCount(), 0u);
}

}  // namespace
}  // namespace korvane::test
