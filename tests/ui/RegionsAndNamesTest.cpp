// The window's regions and names on the headless platform: a label file of regions imports as
// regions and By marks cuts exactly them, leaving out what lies between; importing while marks
// exist asks whether to add or replace; the table names what Start would write after every
// change of the template, and says why a template is refused.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/ui/UiFixture.h"
#include "ui/MarksStore.h"

namespace korvane::test {
namespace {

// Drives the real window through simulated clicks, typing and file choosers, then reads back its
// marks, its table cells, the boxes it showed and the files it wrote. A label file is the usual
// way in: it is written to the temp folder, picked in the chooser and imported, after which a test
// edits, cuts or reopens. Box answers and chooser picks are queued before the click that uses
// them, because the click runs the whole command. The store is also tested without a window, by
// saving marks under a file's identity and loading them under the same or a changed one.
class RegionsAndNamesTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }
    std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        // Stream buffer iterators copy raw bytes and skip no whitespace, which formatted reading
        // would do. A file that can't be opened gives an empty string, so callers check the size
        // before they cut into the result.
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Runs one whole import. Each call overwrites the same labels.txt, so a second import brings
    // only its own labels. Over existing marks the window asks a question during the click, so its
    // answer has to be queued before this call.
    void Import(const std::string& text) {
        const auto list = temp / "labels.txt";
        { std::ofstream(list) << text; }
        // The temporary stream above is closed at the end of its statement, so the text is on disk
        // before the window reads it.
        choosers.Pick(list.string());
        Click(res::IDC_IMPORT_MARKS);
    }
};

TEST_F(RegionsAndNamesTest, ALabelFileOfRegionsCutsExactlyThoseRegions) {
    const auto song = LoadTenSecondSource();
    Import("0.5\t2.5\tRegion A\n4.25\t6\tRegion B\n");
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    // At 44,100 frames a second, 2.5 s is frame 110,250. Region B lasts 6 - 4.25 = 1.75 s, which
    // is the length its table row shows.
    EXPECT_EQ(dlg->MarksOfFile().List()[0].end, std::int64_t{110'250});
    EXPECT_EQ(window->marksTable.rows[1].length, "0:00:01.750");

    Click(res::IDC_MODE_BY_MARKS);
    const auto out = temp / "made" / "here";  // a missing folder is made
    Type(res::IDC_OUTPUT_FOLDER, out.string());
    Type(res::IDC_NAME_TEMPLATE, "{label}");
    Click(res::IDC_START_BY_MARKS);
    EXPECT_EQ(boxes.Texts().back(), "Splitting is done!");
    const std::string source = ReadText(song);
    // The regions' bounds in frames, with the end exclusive: 0.5 s is 22,050, 4.25 s is 187,425
    // and 6 s is 264,600.
    const struct {
        const char* name;
        std::size_t first;
        std::size_t end;
    } pieces[] = {{"Region A.wav", 22'050, 110'250}, {"Region B.wav", 187'425, 264'600}};
    for (const auto& piece : pieces) {
        // The source's audio starts after 44 header bytes and takes 4 bytes a frame. Region A
        // therefore starts at byte 44 + 22,050 * 4 = 88,244 and covers 88,200 * 4 = 352,800 bytes.
        const std::string data = source.substr(44 + piece.first * 4, (piece.end - piece.first) * 4);
        const std::string written = ReadText(out / piece.name);
        // Has to stop the test here: with a missing or short piece the unsigned subtraction below
        // would wrap and substr would throw.
        ASSERT_GE(written.size(), data.size()) << piece.name;
        // Only the tail is compared, so the piece's header may have any length, but nothing may
        // follow its audio.
        EXPECT_EQ(written.substr(written.size() - data.size()), data) << piece.name;
    }
    // Exactly two files: a piece written for the gap from 2.5 s to 4.25 s, or for the audio around
    // the regions, would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 2);
}

// B starts at 1 s, inside A's 0.5 s to 2.5 s. The import accepts both, and the overlap is refused
// only when the cut starts.
TEST_F(RegionsAndNamesTest, ARegionInsideAnotherIsRefusedByItsNumberInTheTable) {
    LoadTenSecondSource();
    Import("0.5\t2.5\tA\n");
    boxes.QueueAnswer(BoxResult::Yes);  // add to the marks
    Import("1\t3\tB\n");
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    Click(res::IDC_MODE_BY_MARKS);
    Type(res::IDC_OUTPUT_FOLDER, (temp / "out").string());
    Click(res::IDC_START_BY_MARKS);
    // rfind with position 0 matches only at the front, so this checks that the message begins with
    // the mark's number and time.
    EXPECT_EQ(boxes.Texts().back().rfind("mark 2: the mark at 0:00:01.000", 0), 0U)
        << boxes.Texts().back();
    EXPECT_NE(boxes.Texts().back().find("inside the region of mark 1"), std::string::npos);
}

TEST_F(RegionsAndNamesTest, RMakesARegionOfTheSelection) {
    LoadTenSecondSource();
    dlg->OnAddRegion();  // no selection: nothing
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    window->waveform.Drag(100, {200, 300});
    ASSERT_TRUE(dlg->Selection());
    dlg->OnAddRegion();
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].frame, dlg->Selection()->first);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].end, dlg->Selection()->second);
    // One undo removes the region whole, so adding it was a single step.
    dlg->OnUndoMarks();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
}

TEST_F(RegionsAndNamesTest, ImportingOverMarksAsksToAddOrReplace) {
    LoadTenSecondSource();
    Import("1\t1\tone\n");
    EXPECT_TRUE(boxes.Shown().empty());  // no marks yet: nothing to ask
    boxes.QueueAnswer(BoxResult::Yes);
    Import("2\t2\ttwo\n");
    EXPECT_EQ(dlg->MarksOfFile().Count(), 2U);
    boxes.QueueAnswer(BoxResult::No);
    Import("3\t3\tthree\n");
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].label, "three");
    // Replacing is one undo step: it drops "three" and brings back both earlier marks together.
    dlg->OnUndoMarks();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 2U);
}

TEST_F(RegionsAndNamesTest, TheTableNamesWhatStartWritesAfterTheTemplateChanges) {
    LoadTenSecondSource();
    Import("0\t0\tmorning\n5\t5\tnoon\n");
    Type(res::IDC_NAME_TEMPLATE, "hour {n:02}");
    events.Advance(100);  // the window notices the typed template
    EXPECT_EQ(window->marksTable.rows[0].name, "hour 01.wav");
    EXPECT_EQ(window->marksTable.rows[1].name, "hour 02.wav");
    // This template has neither a number nor a label in it, so both pieces would get the same
    // name. The refusal then appears in the name cell itself.
    Type(res::IDC_NAME_TEMPLATE, "same");
    events.Advance(100);
    EXPECT_NE(window->marksTable.rows[0].name.find("Can not name the pieces"), std::string::npos)
        << window->marksTable.rows[0].name;
}

}  // namespace
}  // namespace korvane::test

namespace korvane::test {
namespace {

TEST(MarksStoreTest, MarksComeBackForTheSameFileOnlyAndLabelsKeepEveryCharacter) {
    TempFolder folder;
    const MarksStore store((folder.path() / "data").string());
    const auto source = folder.path() / "take.wav";
    WriteFile(source, Bytes(100, 1));
    const std::optional<FileIdentity> file = IdentityOf(source.string());
    ASSERT_TRUE(file);
    EXPECT_EQ(store.Load(*file).found, MarksStore::Found::None);

    // One mark without an end and one region from frame 40 to 90. The tab, backslash and line
    // break in the first label must survive saving, and comparing the whole vectors also covers
    // frames and ends.
    const std::vector<Mark> marks{{5, "tab\there\\ and\nline"}, {40, "song", 90}};
    ASSERT_TRUE(store.Save(*file, marks));
    const MarksStore::Loaded loaded = store.Load(*file);
    EXPECT_EQ(loaded.found, MarksStore::Found::Kept);
    EXPECT_EQ(loaded.marks, marks);

    // Another size (or time) of the same path: changed, nothing given back.
    WriteFile(source, Bytes(120, 1));
    const std::optional<FileIdentity> changed = IdentityOf(source.string());
    ASSERT_TRUE(changed);
    EXPECT_EQ(store.Load(*changed).found, MarksStore::Found::Changed);
    EXPECT_TRUE(store.Load(*changed).marks.empty());

    // No marks: forgotten.
    ASSERT_TRUE(store.Save(*changed, {}));
    // Saving an empty list removes the entry, so the answer is None and not Changed or Kept with
    // no marks.
    EXPECT_EQ(store.Load(*changed).found, MarksStore::Found::None);
    EXPECT_FALSE(MarksStore("").Save(*changed, marks));
}

TEST_F(RegionsAndNamesTest, MarksStayBetweenRunsAndAChangedFileOpensWithoutThem) {
    const auto song = LoadTenSecondSource();
    Import("1\t3\ttake\n");
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);
    // Closing asks nothing; the next run finds the marks.
    dlg->DestroyWindow();
    // The old window has to be gone before the next one opens, so that the marks found afterwards
    // come from what was kept and not from memory.
    dlg.reset();
    EXPECT_TRUE(boxes.Shown().empty());
    OpenWindow();
    dlg->OpenSourceFile(song.string());
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].end, std::int64_t{3} * 44'100);
    EXPECT_EQ(window->waveform.selectionBar.note, "");

    // The file changed while the window was gone: none, and a note.
    dlg->DestroyWindow();
    dlg.reset();
    Bytes changed = MakeTenSecondWav();
    // Flips a bit in the audio, past the 44 header bytes, and adds a byte. The new size alone
    // makes the file count as changed, even if its time happens to stay the same.
    changed[100] ^= 1;
    changed.push_back(0);
    WriteFile(song, changed);
    OpenWindow();
    dlg->OpenSourceFile(song.string());
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_EQ(window->Status(StatusField::Outcome),
              "The file changed since its marks were kept: it opens without them");
}

}  // namespace
}  // namespace korvane::test
