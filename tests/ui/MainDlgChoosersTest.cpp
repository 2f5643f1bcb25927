// The output choosers, which remember what was chosen at once, the help page and the home page.

#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;

// Clicks the browse and link buttons of an open main window and compares its controls with what
// the fake choosers, settings and shell recorded. A test scripts the chooser's answer, clicks,
// then reads the edit, the request and the settings writes. SetUp opens the window once per test,
// so the rows of a case table share it: a later row starts from the path an earlier one left, and
// the tables depend on their order.
class MainDlgChoosersTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }
};

// A separator is added where the picked path lacks one and not doubled where it has one, as for
// the root. The cancelled row has to follow the row whose folder it expects to keep.
TEST_F(MainDlgChoosersTest, ChosenFolderEndsWithTheSeparatorAndIsSavedAtOnce) {
    const std::string music = (temp / "data music").string();
    std::filesystem::create_directory(music);
    struct Case {
        std::optional<std::string> picked;  // empty: cancelled
        std::string folder;
    };
    const Case cases[] = {
        {music, music + "/"},
        {"/", "/"},
        {music + "/", music + "/"},
        {std::nullopt, music + "/"},  // cancelled: the folder stays, shown and saved again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked.value_or("(cancelled)"));
        settings.writes.clear();
        if (c.picked) {
            choosers.Pick(*c.picked);
        } else {
            choosers.Cancel();
        }
        // This text is no row's expected result, so a match below has to come from the chooser's
        // answer or, on cancelling, from the folder held before.
        Type(IDC_OUTPUT_FOLDER, "/typed/over/");
        Click(IDC_BROWSE_FOLDER);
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
        std::string picked;
        std::string file;
    };
    const Case cases[] = {
        {"/cuts/part.mp3", "/cuts/part.wav"},
        {"/cuts/part", "/cuts/part.wav"},
        {"/cuts/part.wav", "/cuts/part.wav"},
        {"/home/u/sess.v2/take", "/home/u/sess.v2/take.wav"},  // a folder's dot stays
        {"/home/u/sess.v2/take.mp3", "/home/u/sess.v2/take.wav"},
        // A name typed without a folder is taken in the folder shown, the last output file's.
        {"take.v2", "/home/u/sess.v2/take.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picked);
        settings.writes.clear();
        choosers.Pick(c.picked);
        Click(IDC_BROWSE_OUTPUT_FILE);
        EXPECT_EQ(window->GetItemText(IDC_OUTPUT_FILE), c.file);
        ASSERT_EQ(settings.writes.size(), 1u);
        EXPECT_EQ(settings.writes[0].entry, "output_cut_file");
        EXPECT_EQ(settings.writes[0].value, c.file);
    }
}

// The folder is the path up to its last separator; a file in the root gives the root rather than
// an empty text.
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
        Type(IDC_OUTPUT_FILE, c.outputFile);
        // The typed path has to be taken into the dialog first, because the check after cancelling
        // reads the held value and not the edit.
        ASSERT_TRUE(dlg->UpdateData(true));
        Click(IDC_BROWSE_OUTPUT_FILE);  // cancelled
        const FileChooserRequest& request = choosers.saveRequests.back();
        EXPECT_EQ(request.initialFolder, c.initialFolder) << c.outputFile;
        EXPECT_EQ(request.initialName, "*.*");
        EXPECT_EQ(request.title, "Select Output");
        EXPECT_EQ(request.filterName, "WAV file(*.wav)");
        EXPECT_EQ(request.filterPattern, "*.wav");
        EXPECT_EQ(request.owner, dlg->OwnerWindow());
        EXPECT_EQ(Shown(MainField::OutputFile), c.outputFile);  // cancelled: nothing changed
    }
    // Unlike the folder chooser, a cancelled save chooser writes no setting.
    EXPECT_TRUE(settings.writes.empty());
}

// Help and Homepage hand their page to the desktop and say nothing while it is shown. When the
// desktop shows nothing (no opener to start, or no program for the page, told later), a box says
// so with where the page is; an answer that comes after the window went shows nothing.
TEST_F(MainDlgChoosersTest, HelpAndHomepageSayWhereThePageIsWhenTheDesktopShowsNone) {
    struct Case {
        const char* name;
        int button;
        bool openerStarts;
        bool programFound;
        const char* location;
    };
    const Case cases[] = {
        {"help shown", IDC_HELP, true, true, nullptr},
        {"help, no opener", IDC_HELP, false, true, "/help/Introduction.htm"},
        {"help, no program", IDC_HELP, true, false, "/help/Introduction.htm"},
        {"homepage shown", IDC_HOMEPAGE, true, true, nullptr},
        {"homepage, no opener", IDC_HOMEPAGE, false, true, "https://korvane.morrowlake.org/"},
        {"homepage, no program", IDC_HOMEPAGE, true, false, "https://korvane.morrowlake.org/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.Clear();
        shell.openSucceeds = c.openerStarts;
        shell.noProgram = !c.programFound;
        Click(c.button);
        EXPECT_EQ(boxes.Shown().size(), c.openerStarts ? 0U : 1U) << "told at once: no opener";
        shell.NoProgramFound();
        if (c.location == nullptr) {
            EXPECT_TRUE(boxes.Shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.Shown().size(), 1U);
        EXPECT_EQ(boxes.Last().text,
                  std::string("The desktop has no program to show this page:\n") + c.location);
        EXPECT_EQ(boxes.Last().caption, boxes.ApplicationName());
        EXPECT_EQ(boxes.Last().owner, dlg->OwnerWindow());
        EXPECT_EQ(boxes.Last().icon, BoxIcon::Exclamation);
    }
    EXPECT_EQ(shell.openedFiles, std::vector<std::string>(3, "/help/Introduction.htm"));

    boxes.Clear();
    shell.openSucceeds = true;
    shell.noProgram = true;
    Click(IDC_HELP);
    dlg->DestroyWindow();
    dlg.reset();
    shell.NoProgramFound();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(MainDlgChoosersTest, HomepageOpensTheStoredAddressOrTheDefault) {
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
