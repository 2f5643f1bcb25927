// The three Start buttons on a real ten-second WAV: the window's own checks, which fields each
// takes, and the engine's work and boxes reaching the user.

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "engine/Messages.h"
#include "tests/ui/UiFixture.h"
#include "ui/WindowReporter.h"
#include "ui/WindowTexts.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
namespace fs = std::filesystem;

// Runs cuts from the dialog's Start buttons on a real ten-second file in a temporary folder, then
// checks the pieces on disk and the boxes shown. A cut works on its own thread and reaches the
// window through posted calls. The fixture's Click lets the cut finish before the checks that
// follow it, while window->Click only starts it, which the tests of a running cut rely on. Answers
// to questions must be queued before the box comes up; without one the fake answers No. Closing
// the window saves the output folder, which shows whether a typed folder was taken.
constexpr std::uintmax_t kTenSecondBytes = 1'764'044;

class MainDlgCutsTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    // Sets the hours and minutes to 0, so the range is given in seconds alone. A test that wants a
    // bad time field has to type it after this call, or the text is overwritten.
    void TypeRange(const char* start, const char* end) {
        for (int id : {IDC_START_HOUR, IDC_START_MINUTE, IDC_END_HOUR, IDC_END_MINUTE}) {
            Type(id, "0");
        }
        Type(IDC_START_SECOND, start);
        Type(IDC_END_SECOND, end);
    }
    // Gives the path with its trailing separator but does not create the folder.
    std::string Folder() const { return (temp / "out").string() + "/"; }
    // Tests that later list the folder or ask whether it is empty need this first, since both
    // calls throw when the folder does not exist.
    void MakeOutputFolder() { fs::create_directories(temp / "out"); }
};

TEST_F(MainDlgCutsTest, RangeCutWritesTheRangeAndSaysSo) {
    LoadTenSecondSource();
    const fs::path out = temp / "cut.wav";
    TypeRange("3", "7");
    Type(IDC_OUTPUT_FILE, out.string());
    Click(IDC_START_BY_SAMPLE);

    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(fs::file_size(out), 705'644u);  // 4 s of 176,400 bytes and the 44-byte header
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().text, "Splitting is done!");
    EXPECT_EQ(boxes.Last().caption, "Message");
    EXPECT_EQ(boxes.Last().owner, dlg->OwnerWindow());
    EXPECT_EQ(boxes.Last().icon, BoxIcon::None);
    // The wait cursor must be ended as often as it is begun, or it would stay on after the cut.
    EXPECT_EQ(boxes.WaitCursorBegins(), 1);
    EXPECT_EQ(boxes.WaitCursorEnds(), 1);
    EXPECT_EQ(Shown(MainField::OutputFile), out.string());
    EXPECT_TRUE(settings.WritesIn("Option").empty());  // a typed output file is not remembered
}

// The hour is deliberately no number. If the fields were read before the check for a source, the
// integer box would appear and the focus would move to the hour edit.
TEST_F(MainDlgCutsTest, RangeCutWithoutASourceAsksForOneBeforeReadingAnyField) {
    Type(IDC_START_HOUR, "not a number");
    Click(IDC_START_BY_SAMPLE);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().text, "Please open a WAV file first!");
    EXPECT_EQ(boxes.Last().caption, "Error");
    EXPECT_EQ(boxes.Last().buttons, BoxButtons::Ok);
    EXPECT_EQ(boxes.Last().icon, BoxIcon::None);
    EXPECT_EQ(boxes.Last().owner, dlg->OwnerWindow());
    EXPECT_EQ(window->FocusedItem(), 0);
}

TEST_F(MainDlgCutsTest, RangeCutGoesOnAfterAFieldThatIsNoInteger) {
    LoadTenSecondSource();
    const fs::path out = temp / "cut.wav";
    Type(IDC_OUTPUT_FILE, out.string());
    TypeRange("3", "7");
    Type(IDC_START_MINUTE, "x");  // start seconds and the end stay 0
    Click(IDC_START_BY_SAMPLE);
    // The click does not end at the refused exchange but goes on with the values held. The
    // exchange stopped at the start minute, so the cut is asked for from 0 to 0 and the range
    // check refuses it with the second box.
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{"Please enter an integer.",
                                        "The Start Time is bigger than the End Time!"}));
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(MainDlgCutsTest, RangeCutAsksWithoutOwnerBeforeReplacingAFile) {
    LoadTenSecondSource();
    const fs::path out = temp / "cut.wav";
    WriteFile(out, Bytes{1, 2, 3});
    Type(IDC_OUTPUT_FILE, out.string());
    TypeRange("0", "10");
    Click(IDC_START_BY_SAMPLE);  // answered No
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Last().text, out.string() + " exists. Do you want to replace it?");
    EXPECT_EQ(boxes.Last().caption, "Warning");
    EXPECT_EQ(boxes.Last().owner, nullptr);
    EXPECT_EQ(boxes.Last().buttons, BoxButtons::YesNo);
    EXPECT_EQ(boxes.Last().icon, BoxIcon::Warning);
    // Three bytes are what the test wrote itself, so the No left the existing file as it was.
    EXPECT_EQ(fs::file_size(out), 3u);

    boxes.QueueAnswer(BoxResult::Yes);
    Click(IDC_START_BY_SAMPLE);
    EXPECT_EQ(boxes.Last().text, "Splitting is done!");
    // A range of 0 to 10 covers the whole source: 10 times 176,400 bytes of data and the 44-byte
    // header make 1,764,044.
    EXPECT_EQ(fs::file_size(out), kTenSecondBytes);
}

TEST_F(MainDlgCutsTest, ACutRunsOnItsWorkerAndReachesTheWindowOnlyThroughPostedCalls) {
    const fs::path source = LoadTenSecondSource();
    const fs::path out = temp / "cut.wav";
    WriteFile(out, Bytes{1, 2, 3});
    Type(IDC_OUTPUT_FILE, out.string());
    TypeRange("0", "10");
    // Uses the window's own Click, because the test needs the cut to be still waiting when the
    // next lines run.
    window->Click(IDC_START_BY_SAMPLE);
    // The worker waits for the replace question, which only the window's own loop asks.
    EXPECT_TRUE(dlg->CutRunning());
    EXPECT_TRUE(boxes.Shown().empty());
    // Meanwhile what would change the file, the marks or the fields does nothing.
    window->Click(IDC_CLOSE_FILE);
    // The path would be empty if the close button had worked during the cut.
    EXPECT_EQ(dlg->Source().Path(), source.string());
    dlg->OnAddMark();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    window->Click(IDC_START_BY_SAMPLE);  // a second Start starts nothing

    // The answer has to be there before FinishCut, which delivers the worker's posted question.
    boxes.QueueAnswer(BoxResult::Yes);
    FinishCut();
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{out.string() + " exists. Do you want to replace it?",
                                        "Splitting is done!"}));
    EXPECT_EQ(fs::file_size(out), kTenSecondBytes);
    EXPECT_EQ(boxes.WaitCursorDepth(), 0);
}

// The existing output file makes the worker stop at the replace question, which keeps the cut
// running for as long as the test needs. The question is posted but not yet delivered, so the
// first box seen is the one about stopping.
TEST_F(MainDlgCutsTest, ClosingDuringACutAsksWhetherToStopItAndStopsItCleanly) {
    LoadTenSecondSource();
    const fs::path out = temp / "cut.wav";
    WriteFile(out, Bytes{1, 2, 3});
    Type(IDC_OUTPUT_FILE, out.string());
    TypeRange("0", "10");
    window->Click(IDC_START_BY_SAMPLE);  // waits for the replace question

    window->PressCloseBox();  // answered No: the cut and the window go on
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_EQ(boxes.Last().text, "Splitting is not done yet. Do you want to stop it?");
    EXPECT_EQ(boxes.Last().caption, "Warning");
    EXPECT_EQ(boxes.Last().buttons, BoxButtons::YesNo);
    EXPECT_EQ(boxes.Last().owner, dlg->OwnerWindow());
    EXPECT_TRUE(dlg->CutRunning());
    EXPECT_FALSE(window->endResult.has_value());

    boxes.QueueAnswer(BoxResult::Yes);
    window->PressCloseBox();  // stopped, waited for, and the window ends
    EXPECT_FALSE(dlg->CutRunning());
    EXPECT_TRUE(window->endResult.has_value());
    // The replace question is still queued at this point. Delivering it after the cut has ended
    // must not show it, so the count stays at the two stop questions.
    events.DeliverPosted();  // what the worker posted finds the cut gone
    EXPECT_EQ(boxes.Shown().size(), 2U);
    EXPECT_EQ(ReadFile(out), (Bytes{1, 2, 3}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp.path())) {
        names.push_back(entry.path().filename().string());
    }
    // Directory entries come in no fixed order. The sorted list must hold just the source and the
    // old output, which shows that the stopped cut left no partial file behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Song.wav", "cut.wav"}));
}

TEST_F(MainDlgCutsTest, BoxesNameTheFileAndTheReasonOnASecondLineWhereThereAreAny) {
    struct Case {
        BoxSubject about;
        std::string text;
    };
    // The path and the error number are each optional. An empty path leaves the reason alone in
    // parentheses, an error number of 0 leaves the path alone, and with neither there is no second
    // line at all.
    const Case cases[] = {
        {{}, "Splitting is done!"},
        {{"/music/a.wav"}, "Splitting is done!\n/music/a.wav"},
        {{"/music/a.wav", ENOSPC}, "Splitting is done!\n/music/a.wav (No space left on device)"},
        {{"", EIO}, "Splitting is done!\n(Input/output error)"},
    };
    // Both ways of showing a box are checked with the same cases, as they must build the same
    // text.
    CWindowReporter reporter(boxes, dlg->OwnerWindow());
    for (const Case& c : cases) {
        reporter.DialogBox(msg::kSplittingDone, msg::kCaptionMessage, c.about);
        EXPECT_EQ(boxes.Last().text, c.text);
        reporter.ApplicationBox(msg::kSplittingDone, c.about);
        EXPECT_EQ(boxes.Last().text, c.text);
    }
}

TEST_F(MainDlgCutsTest, EqualPartsJoinAFolderTypedWithoutATrailingSeparator) {
    LoadTenSecondSource();
    MakeOutputFolder();
    Click(IDC_MODE_BY_SIZE);
    Type(IDC_SPLIT_COUNT, "2");
    std::string folder = Folder();
    folder.pop_back();  // "…/out", no "/"
    Type(IDC_OUTPUT_FOLDER, folder);
    Click(IDC_START_BY_SIZE);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
    EXPECT_TRUE(fs::exists(temp / "out" / "Song_0.wav"));
    EXPECT_TRUE(fs::exists(temp / "out" / "Song_1.wav"));
    // This is the name that simply appending the piece's name to the typed folder would have
    // produced.
    EXPECT_FALSE(fs::exists(temp / "outSong_0.wav"));
    EXPECT_EQ(FolderSavedOnClose(), folder);  // saved as typed
}

// The cut must read through the file opened at the start and not open the path again. On a POSIX
// system an open file stays readable after its name is removed or given to another file, and the
// two rounds cover both situations.
TEST_F(MainDlgCutsTest, CutsReadTheFileOpenedEvenWhenItsNameNowNamesAnotherOrNone) {
    const Bytes opened = MakeTenSecondWav();
    for (const bool renamedOver : {true, false}) {
        SCOPED_TRACE(renamedOver ? "renamed over" : "removed");
        OpenWindow();
        boxes.Clear();
        const fs::path source = LoadTenSecondSource();
        if (renamedOver) {
            Bytes other = MakeTenSecondWav();
            // Replaces the sound data but keeps the 44-byte header, so the other file is just as
            // valid and only the content can show which one was read.
            std::fill(other.begin() + 44, other.end(), 0x5A);
            WriteFile(temp / "other.wav", other);
            fs::rename(temp / "other.wav", source);
        } else {
            fs::remove(source);
        }
        const fs::path out = temp / "cut.wav";
        // The first round leaves its piece here. Without the removal, the second round would bring
        // up the replace question instead of finishing.
        fs::remove(out);
        Type(IDC_OUTPUT_FILE, out.string());
        TypeRange("3", "7");
        Click(IDC_START_BY_SAMPLE);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
        const Bytes piece = ReadFile(out);
        // The comparison below takes no end for the opened file's bytes, so the piece's size must
        // be right before it runs.
        ASSERT_EQ(piece.size(), 705'644u);
        // The piece starts 3 seconds in, at byte 44 + 3 × 176,400 = 529,244 of the opened file.
        EXPECT_TRUE(std::equal(piece.begin() + 44, piece.end(),
                               opened.begin() + 44 + std::ptrdiff_t{3} * 176'400));
    }
}

TEST_F(MainDlgCutsTest, EqualPartsWriteIntoTheTypedFolderWhichTheCloseBoxThenSaves) {
    LoadTenSecondSource();
    MakeOutputFolder();
    Click(IDC_MODE_BY_SIZE);
    Type(IDC_SPLIT_COUNT, "3");
    Type(IDC_OUTPUT_FOLDER, Folder());
    Click(IDC_START_BY_SIZE);

    for (const char* name : {"Song_0.wav", "Song_1.wav", "Song_2.wav"}) {
        ASSERT_TRUE(fs::exists(temp / "out" / name)) << name;
        // The 1,764,000 bytes of data divide evenly by 3, giving 588,000 for each piece plus its
        // own 44-byte header.
        EXPECT_EQ(fs::file_size(temp / "out" / name), 588'044u) << name;
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
    EXPECT_EQ(Shown(MainField::SplitCount), "3");

    // Drops earlier writes, so that the single one counted below comes from the close box.
    settings.writes.clear();
    window->PressCloseBox();
    ASSERT_EQ(settings.writes.size(), 1u);
    EXPECT_EQ(settings.writes[0].entry, "output_folder");
    EXPECT_EQ(settings.writes[0].value, Folder());
}

TEST_F(MainDlgCutsTest, EqualPartsWithoutATitleOrWithACountBelowOneDoNothing) {
    struct Case {
        bool source;
        const char* count;
    };
    const Case cases[] = {{false, "3"}, {true, "0"}, {true, "-2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        OpenWindow();
        boxes.Clear();
        if (c.source) {
            LoadTenSecondSource();
        }
        MakeOutputFolder();
        Type(IDC_SPLIT_COUNT, c.count);
        Type(IDC_OUTPUT_FOLDER, Folder());
        // Without a source the hour is text that an exchange would refuse with a box, so the
        // absence of boxes shows that no exchange took place. With a source it is valid, and the
        // count alone stops the cut.
        Type(IDC_START_HOUR, c.source ? "0" : "no exchange without a source");
        Click(IDC_START_BY_SIZE);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_TRUE(fs::is_empty(temp / "out"));
        // The default folder is saved, not the typed one: the cut ended before it took the folder
        // edit.
        EXPECT_EQ(FolderSavedOnClose(), "/home/tester/");
    }
}

TEST_F(MainDlgCutsTest, FixedLengthReadsOnlyTheSecondsEdit) {
    LoadTenSecondSource();
    MakeOutputFolder();
    Click(IDC_MODE_BY_TIME);
    Type(IDC_OUTPUT_FOLDER, Folder());
    // A full exchange would stop here with the integer box, so a cut that succeeds shows that this
    // button leaves the other fields unread.
    Type(IDC_SPLIT_COUNT, "not exchanged here");
    Type(IDC_SPLIT_SECONDS, "3");
    Click(IDC_START_BY_TIME);

    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});
    // Exactly 3 s each (529,200 bytes of data and a header), the last taking the 1 s left.
    const std::uintmax_t sizes[] = {529'244, 529'244, 529'244, 176'444};
    for (int i = 0; i < 4; ++i) {
        const fs::path piece = temp / "out" / ("Song_" + std::to_string(i) + ".wav");
        ASSERT_TRUE(fs::exists(piece)) << i;
        EXPECT_EQ(fs::file_size(piece), sizes[i]) << i;
    }
    EXPECT_FALSE(fs::exists(temp / "out" / "Song_4.wav"));
    EXPECT_EQ(FolderSavedOnClose(), Folder());
}

TEST_F(MainDlgCutsTest, FixedLengthTakesTheLeadingNumberOfTheSecondsText) {
    struct Case {
        std::string text;
        int seconds;
        int pieces;  // 0: refused with a box
    };
    // The text goes by its leading number, and no more than 31 characters of it are read. With 31
    // spaces in front, the 7 is cut off and the blanks give 0, which is refused like any length
    // below 1. The last piece takes what is left: 4 seconds gives pieces of 4, 4 and 2, and 45
    // gives one piece holding the whole ten seconds.
    const Case cases[] = {
        {"45 x", 45, 1},
        {"5", 5, 2},
        {"  +4s", 4, 3},
        {std::string(30, ' ') + "7", 7, 2},  // 31 characters: all read
        {std::string(31, ' ') + "7", 0, 0},  // the 7 is the 32nd: not read
        {"", 0, 0},
        {"abc", 0, 0},
        {"-3", -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE('"' + c.text + '"');
        OpenWindow();
        boxes.Clear();
        // Pieces from the previous case would be counted again, and would bring up the replace
        // question, if the folder were kept.
        fs::remove_all(temp / "out");
        LoadTenSecondSource();
        MakeOutputFolder();
        Type(IDC_OUTPUT_FOLDER, Folder());
        Type(IDC_SPLIT_SECONDS, c.text);
        Click(IDC_START_BY_TIME);
        EXPECT_EQ(window->GetItemText(IDC_SPLIT_SECONDS), c.text);  // the edit keeps its text
        int written = 0;
        for (const auto& entry : fs::directory_iterator(temp / "out")) {
            (void)entry;
            ++written;
        }
        EXPECT_EQ(written, c.pieces);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Last().text,
                  c.pieces > 0 ? msg::kSplittingDone : msg::kPieceLengthNotPositive);
    }
}

TEST_F(MainDlgCutsTest, FixedLengthWithoutASourceDoesNothing) {
    MakeOutputFolder();
    Type(IDC_OUTPUT_FOLDER, Folder());
    Type(IDC_SPLIT_SECONDS, "3");
    Click(IDC_START_BY_TIME);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(fs::is_empty(temp / "out"));
    EXPECT_EQ(FolderSavedOnClose(), "/home/tester/");  // the folder was not read
}

}  // namespace
}  // namespace korvane::test
