// The menus and keys on the window's logic: what can act in each state of the window (and while
// a cut runs), Open Recent between runs, the status bar's parts and the list of keys.

#include <filesystem>

#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
namespace fs = std::filesystem;
using W = WindowCommand;

class MainDlgMenusTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    // The commands of commands that can act now, as their items show.
    std::vector<W> Enabled(std::initializer_list<W> commands) const {
        std::vector<W> enabled;
        for (W command : commands) {
            if (window->IsItemEnabled(command)) {
                enabled.push_back(command);
            }
        }
        return enabled;
    }
};

TEST_F(MainDlgMenusTest, ItemsActOnlyWhenTheWindowHoldsWhatTheyNeed) {
    const std::initializer_list<W> asked = {
        W::OpenWav,      W::OpenRecent,      W::CloseFile,   W::AddMark,   W::AddRegion,
        W::Undo,         W::ExportMarks,     W::DeleteMarks, W::PlayPause, W::PlaySelection,
        W::PlayFromMark, W::ZoomToSelection, W::StartCut,    W::Quit,      W::KeyboardShortcuts};
    EXPECT_EQ(Enabled(asked), (std::vector<W>{W::OpenWav, W::Quit, W::KeyboardShortcuts}));

    LoadTenSecondSource();
    EXPECT_EQ(Enabled(asked),
              (std::vector<W>{W::OpenWav, W::OpenRecent, W::CloseFile, W::AddMark, W::PlayPause,
                              W::StartCut, W::Quit, W::KeyboardShortcuts}));

    // A mark (by its key), then every mark selected: Undo, Export, Delete and Play from mark.
    ASSERT_TRUE(window->PressKey("M"));
    ASSERT_TRUE(window->ChooseMenuItem(W::SelectAllMarks));
    dlg->OnWaveSpan(44'100, 88'200);
    EXPECT_EQ(Enabled(asked),
              (std::vector<W>{W::OpenWav, W::OpenRecent, W::CloseFile, W::AddMark, W::AddRegion,
                              W::Undo, W::ExportMarks, W::DeleteMarks, W::PlayPause,
                              W::PlaySelection, W::PlayFromMark, W::ZoomToSelection, W::StartCut,
                              W::Quit, W::KeyboardShortcuts}));
    ASSERT_TRUE(window->PressKey("Del"));
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_FALSE(window->IsItemEnabled(W::DeleteMarks));
}

// Space plays and pauses wherever no text is being edited.
TEST_F(MainDlgMenusTest, SpacePlaysAndPausesButNotInAnEdit) {
    LoadTenSecondSource();
    ASSERT_TRUE(window->PressKey("Space"));
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);
    window->editingText = true;
    EXPECT_FALSE(window->PressKey("Space"));
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);
    window->editingText = false;
    ASSERT_TRUE(window->PressKey("Space"));
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_PAUSED);
}

// While a cut runs, what would change the file, the marks or the fields is greyed, buttons and
// items alike, and its keys do nothing; listening and help stay. After it, all act again and
// the status bar tells how it ended.
TEST_F(MainDlgMenusTest, ACutGreysWhatWouldChangeTheFileTheMarksOrTheFields) {
    LoadTenSecondSource();
    fs::create_directories(temp / "out");
    window->Click(IDC_MODE_BY_SIZE);
    Type(IDC_SPLIT_COUNT, "2");
    Type(IDC_OUTPUT_FOLDER, (temp / "out").string());
    ASSERT_TRUE(window->PressKey("Ctrl+Return"));  // Start of the mode chosen
    ASSERT_TRUE(dlg->CutRunning());

    for (int id : {IDC_OPEN_WAV, IDC_CLOSE_FILE, IDC_ADD_MARK, IDC_CLEAR_MARKS, IDC_MODE_BY_TIME,
                   IDC_START_BY_SIZE, IDC_BROWSE_FOLDER, IDC_SAVE_MARKS}) {
        EXPECT_FALSE(window->Item(id).enabled) << id;
    }
    for (int id : {IDC_PLAY, IDC_PAUSE, IDC_STOP, IDC_HELP, IDC_HOMEPAGE, IDC_EXPORT_MARKS}) {
        EXPECT_TRUE(window->Item(id).enabled) << id;
    }
    EXPECT_EQ(Enabled({W::OpenWav, W::AddMark, W::ModeByTime, W::StartCut, W::PlayPause, W::Help}),
              (std::vector<W>{W::PlayPause, W::Help}));
    EXPECT_FALSE(window->PressKey("M"));
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);

    FinishCut();
    EXPECT_FALSE(dlg->CutRunning());
    EXPECT_TRUE(window->Item(IDC_ADD_MARK).enabled);
    EXPECT_TRUE(window->IsItemEnabled(W::AddMark));
    EXPECT_EQ(window->Status(StatusField::Outcome),
              "2 pieces written to " + (temp / "out").string());
}

TEST_F(MainDlgMenusTest, OpenRecentKeepsTheLastTenFilesBetweenRuns) {
    std::vector<std::string> paths;
    paths.reserve(11);
    for (int i = 0; i < 11; ++i) {
        paths.push_back(LoadTenSecondSource("Song" + std::to_string(i) + ".wav").string());
    }
    // Latest first; the eleventh back went.
    const std::vector<std::string> lastTen(paths.rbegin(), paths.rbegin() + 10);
    EXPECT_EQ(window->recentFiles, lastTen);

    // Chosen again, a file opens and comes first, once.
    ASSERT_TRUE(window->ChooseRecentFile(4));
    EXPECT_EQ(dlg->Source().Path(), paths[6]);
    EXPECT_EQ(window->recentFiles.front(), paths[6]);
    EXPECT_EQ(window->recentFiles.size(), 10U);

    // The next run finds them; a file gone since says why and leaves the list.
    const std::vector<std::string> kept = window->recentFiles;
    dlg.reset();
    OpenWindow();
    EXPECT_EQ(window->recentFiles, kept);
    fs::remove(kept[1]);
    ASSERT_TRUE(window->ChooseRecentFile(1));
    EXPECT_FALSE(dlg->Source().IsOpen());
    EXPECT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(window->recentFiles.size(), 9U);
    EXPECT_EQ(std::find(window->recentFiles.begin(), window->recentFiles.end(), kept[1]),
              window->recentFiles.end());
}

TEST_F(MainDlgMenusTest, TheStatusBarShowsTheFormatAndThePlayPosition) {
    LoadTenSecondSource();
    EXPECT_EQ(window->Status(StatusField::Format), "44100 Hz, 16-bit, 2 channels, 0:00:10.000");
    dlg->OnWaveSeek(143'325);  // 3.25 s
    EXPECT_EQ(window->Status(StatusField::Position), "0:00:03.250");

    ASSERT_TRUE(window->ChooseMenuItem(W::CloseFile));
    EXPECT_EQ(window->Status(StatusField::Format), "");
    EXPECT_EQ(window->Status(StatusField::Position), "");
}

TEST_F(MainDlgMenusTest, TheMenusOwnCommands) {
    // Keyboard shortcuts: every key of the table, in one box.
    ASSERT_TRUE(window->ChooseMenuItem(W::KeyboardShortcuts));
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Last().caption, "Keyboard shortcuts");
    for (const char* line :
         {"Ctrl+O: Open WAV...\n", "Space: Play/Pause\n", "Ctrl+Shift+Z, Ctrl+Y: Redo\n",
          "Esc: Stop playing\n", "Return, Enter: Press the focused button\n"}) {
        EXPECT_NE(boxes.Last().text.find(line), std::string::npos) << line;
    }
    ASSERT_TRUE(window->ChooseMenuItem(W::About));
    EXPECT_EQ(windows.aboutRuns.size(), 1U);

    // Quit is the close box: the output folder is kept and the window ends.
    ASSERT_TRUE(window->PressKey("Ctrl+Q"));
    EXPECT_EQ(window->endResult, DialogResult::Cancel);
    ASSERT_NE(settings.Find("Option", "output_folder"), nullptr);
    EXPECT_EQ(*settings.Find("Option", "output_folder"), std::string(kHome) + "/");
}

}  // namespace
}  // namespace korvane::test
