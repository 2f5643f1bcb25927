// The output choosers, which remember what was chosen at once, the help page and the home page.

#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;

class MainDlgChoosersTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }
};

TEST_F(MainDlgChoosersTest, ChosenFolderEndsWithTheSeparatorAndIsSavedAtOnce) {
    struct Case {
        std::optional<std::string> chosen;  // empty: cancelled
        std::string folder;
    };
    const Case cases[] = {
        {"/data/music", "/data/music/"},
        {"/", "/"},
        {"/data/music/", "/data/music/"},
        {std::nullopt, "/data/music/"},  // cancelled: the folder stays, shown and saved again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("(cancelled)"));
        settings.writes.clear();
        if (!c.chosen) {
            dlg->m_strOutputFolder = "/data/music/";
        }
        choosers.folderResults.push_back(c.chosen);
        Type(IDC_OUTPUT_FOLDER, "/typed/over/");
        Click(IDC_BROWSE_FOLDER);
        EXPECT_EQ(dlg->m_strOutputFolder, c.folder);
        EXPECT_EQ(window->GetItemText(IDC_OUTPUT_FOLDER), c.folder);
        ASSERT_EQ(settings.writes.size(), 1u);
        EXPECT_EQ(settings.writes[0].section, "Option");
        EXPECT_EQ(settings.writes[0].entry, "output_folder");
        EXPECT_EQ(settings.writes[0].value, c.folder);
    }
    ASSERT_FALSE(choosers.folderRequests.empty());
    EXPECT_EQ(choosers.folderRequests[0].title, "Choose a folder");
    EXPECT_EQ(choosers.folderRequests[0].owner, dlg->OwnerWindow());
    // The chooser starts at the folder in the field, typed or not.
    for (const auto& request : choosers.folderRequests) {
        EXPECT_EQ(request.initialFolder, "/typed/over/");
    }
}

TEST_F(MainDlgChoosersTest, ChosenOutputFileGetsTheWavExtensionAndIsSaved) {
    struct Case {
        std::string chosen;
        std::string file;
    };
    const Case cases[] = {
        {"/cuts/part.mp3", "/cuts/part.wav"},
        {"/cuts/part", "/cuts/part.wav"},
        {"/cuts/part.wav", "/cuts/part.wav"},
        {"/home/u/sess.v2/take", "/home/u/sess.v2/take.wav"},  // a folder's dot stays
        {"/home/u/sess.v2/take.mp3", "/home/u/sess.v2/take.wav"},
        {"take.v2", "take.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        settings.writes.clear();
        choosers.saveResults.push_back(ChosenFile{c.chosen, "ignored"});
        Click(IDC_BROWSE_OUTPUT_FILE);
        EXPECT_EQ(dlg->m_strOutputFile, c.file);
        EXPECT_EQ(window->GetItemText(IDC_OUTPUT_FILE), c.file);
        ASSERT_EQ(settings.writes.size(), 1u);
        EXPECT_EQ(settings.writes[0].entry, "output_cut_file");
        EXPECT_EQ(settings.writes[0].value, c.file);
    }
}

TEST_F(MainDlgChoosersTest, SaveChooserStartsInTheOutputFilesFolder) {
    struct Case {
        std::string outputFile;
        std::string initialFolder;
    };
    const Case cases[] = {
        {"/home/tester/clip1.wav", "/home/tester"},
        {"clip1.wav", "."},
        {"/clip1.wav", "/"},
    };
    for (const Case& c : cases) {
        dlg->m_strOutputFile = c.outputFile;
        Click(IDC_BROWSE_OUTPUT_FILE);  // cancelled
        const FileChooserRequest& request = choosers.saveRequests.back();
        EXPECT_EQ(request.initialFolder, c.initialFolder) << c.outputFile;
        EXPECT_EQ(request.initialName, "*.*");
        EXPECT_EQ(request.title, "Select Output");
        EXPECT_EQ(request.filterName, "WAV file(*.wav)");
        EXPECT_EQ(request.filterPattern, "*.wav");
        EXPECT_EQ(request.owner, dlg->OwnerWindow());
        EXPECT_EQ(dlg->m_strOutputFile, c.outputFile);  // cancelled: nothing changed
    }
    EXPECT_TRUE(settings.writes.empty());
}

TEST_F(MainDlgChoosersTest, HelpOpensTheIntroductionPageAndReportsNothing) {
    for (bool succeeds : {true, false}) {
        shell.openSucceeds = succeeds;
        Click(IDC_HELP);
    }
    EXPECT_EQ(shell.openedFiles,
              (std::vector<std::string>{"/help/Introduction.htm", "/help/Introduction.htm"}));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MainDlgChoosersTest, HomepageOpensTheStoredAddressOrTheDefault) {
    shell.openSucceeds = false;
    Click(IDC_HOMEPAGE);
    settings.values[{"Option", "homepage"}] = "https://example.org/elsewhere";
    Click(IDC_HOMEPAGE);
    EXPECT_EQ(shell.openedUrls, (std::vector<std::string>{"https://korvane.morrowlake.org/",
                                                          "https://example.org/elsewhere"}));
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
}  // namespace korvane::test
