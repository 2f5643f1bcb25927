// The window and the markers inside a WAV file: shown as marks and regions when it opens (the user
// chooses when marks were kept for it too), and "Save marks into the file" writes the edited marks
// back into it in place, samples untouched; "Save marks into a copy..." writes them into a new file
// beside it and leaves the source as it was.

#include <filesystem>
#include <iterator>

#include "engine/OpenWav.h"
#include "engine/WavMarkers.h"
#include "res/Resources.h"
#include "tests/support/MarkerFixtures.h"
#include "tests/ui/UiFixture.h"
#include "ui/MarksStore.h"

namespace korvane::test {
namespace {

class FileMarkersTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    // Ten seconds of 16-bit stereo at 44.1 kHz with a labelled point at 1 s (with a note) and a
    // region from 2 s to 3 s.
    std::filesystem::path MarkedSource() {
        const std::filesystem::path path = temp / "Take.wav";
        WriteFile(path,
                  WavBuilder()
                      .Fmt(PcmFormat{2, 44100, 16})
                      .Data(441000)
                      .Chunk("cue ", CueBody({{1, 44100}, {2, 88200}}))
                      .Chunk("LIST", AdtlBody({LablEntry(1, "Intro"), LablEntry(1, "soft", "note"),
                                               LablEntry(2, "Verse"), LtxtEntry(2, 44100)}))
                      .Build());
        media.AddFile(path.string(), fakes::FakeMediaFile{10 * kUnitsPerSecond});
        return path;
    }

    static std::vector<WavMarker> MarkersIn(const std::filesystem::path& path) {
        const OpenWavResult opened = OpenWav(path.string());
        EXPECT_FALSE(opened.failure);
        WavMarkers markers;
        EXPECT_TRUE(
            ReadWavMarkers(*opened.wav.source, opened.wav.layout, opened.wav.dataEnd, markers));
        return markers.markers;
    }

    std::ptrdiff_t EntriesInTemp() const {
        return std::distance(std::filesystem::directory_iterator(temp.path()), {});
    }
};

// The 16-bit stereo samples of MarkedSource's data chunk.
Bytes SamplesOf(const Bytes& file) {
    return {file.begin() + 44, file.begin() + 44 + 1'764'000};
}

TEST_F(FileMarkersTest, AFilesMarkersShowAsMarksAndEditedOnesAreSavedIntoIt) {
    const std::filesystem::path path = MarkedSource();
    const Bytes before = ReadFile(path);
    const Bytes samples(before.begin() + 44, before.begin() + 44 + 1'764'000);
    dlg->OpenSourceFile(path.string());
    const std::vector<Mark>& marks = dlg->MarksOfFile().List();
    ASSERT_EQ(marks.size(), 2U);
    EXPECT_EQ(marks[0].frame, 44100);
    EXPECT_EQ(marks[0].label, "Intro");
    EXPECT_FALSE(marks[0].IsRegion());
    EXPECT_EQ(marks[1].frame, 88200);
    EXPECT_EQ(marks[1].end, 132300);
    EXPECT_EQ(window->marksTable.rows.size(), 2U);

    dlg->OnAddMark();  // at the play position, the start
    Click(res::IDC_SAVE_MARKS);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Texts().front();
    const std::vector<WavMarker> saved = MarkersIn(path);
    EXPECT_EQ(saved,
              (std::vector<WavMarker>{
                  {0, 0, "", ""}, {44100, 44100, "Intro", "soft"}, {88200, 132300, "Verse", ""}}));
    const Bytes after = ReadFile(path);
    EXPECT_EQ(Bytes(after.begin() + 44, after.begin() + 44 + 1'764'000), samples);
    EXPECT_EQ(window->Status(StatusField::Outcome), "3 marks saved into " + path.string());
}

// Saving the markers changes the file's size and modification time; its kept marks follow it, so
// the next run finds them kept for the file as it is: no note that it changed, no question.
TEST_F(FileMarkersTest, MarksSavedIntoTheFileAreKeptForItsNewIdentity) {
    const std::filesystem::path path = MarkedSource();
    dlg->OpenSourceFile(path.string());
    dlg->OnAddMark();
    Click(res::IDC_SAVE_MARKS);
    ASSERT_TRUE(boxes.Shown().empty()) << boxes.Texts().front();
    dlg->DestroyWindow();
    dlg.reset();

    OpenWindow();
    dlg->OpenSourceFile(path.string());
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Texts().front();
    EXPECT_EQ(window->Status(StatusField::Outcome), "");
    EXPECT_EQ(dlg->MarksOfFile().Count(), 3U);
    const MarksStore store(MarksStore::DefaultFolder());
    EXPECT_EQ(store.Load(*IdentityOf(path.string())).found, MarksStore::Found::Kept);
}

TEST_F(FileMarkersTest, WithMarksKeptForTheFileTheUserChoosesWhichToShow) {
    const std::filesystem::path path = MarkedSource();
    dlg->OpenSourceFile(path.string());
    dlg->OnAddMark();  // the kept marks now differ from the file's
    LoadTenSecondSource("Other.wav");
    boxes.QueueAnswer(BoxResult::No);
    dlg->OpenSourceFile(path.string());
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_NE(boxes.Texts().back().find("holds markers of its own"), std::string::npos);
    EXPECT_EQ(dlg->MarksOfFile().Count(), 3U);  // the kept ones

    LoadTenSecondSource("Other.wav");
    boxes.QueueAnswer(BoxResult::Yes);
    dlg->OpenSourceFile(path.string());
    EXPECT_EQ(dlg->MarksOfFile().Count(), 2U);  // the file's
}

TEST_F(FileMarkersTest, AReadOnlyFileIsRefusedWithTheReason) {
    const std::filesystem::path path = MarkedSource();
    dlg->OpenSourceFile(path.string());
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    Click(res::IDC_SAVE_MARKS);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Texts().back().find("read-only"), std::string::npos) << boxes.Texts().back();
    EXPECT_EQ(MarkersIn(path).size(), 2U);
}

TEST_F(FileMarkersTest, ACopyHoldsTheSamplesAndTheMarksAsMarkersAndTheSourceStaysAsItWas) {
    const std::filesystem::path path = MarkedSource();
    const Bytes before = ReadFile(path);
    dlg->OpenSourceFile(path.string());
    dlg->OnAddMark();         // at the play position, the start
    choosers.Pick("Marked");  // typed without an extension, in the folder the chooser shows
    Click(res::IDC_SAVE_MARKS_COPY);
    EXPECT_TRUE(boxes.Shown().empty()) << boxes.Texts().front();
    ASSERT_EQ(choosers.shown.size(), 1U);
    EXPECT_EQ(choosers.shown[0].title, "Save marks into a copy");
    EXPECT_EQ(std::filesystem::path(choosers.shown[0].folder), path.parent_path());

    const std::filesystem::path copy = temp / "Marked.wav";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(SamplesOf(ReadFile(copy)), SamplesOf(before));
    EXPECT_EQ(MarkersIn(copy),
              (std::vector<WavMarker>{
                  {0, 0, "", ""}, {44100, 44100, "Intro", "soft"}, {88200, 132300, "Verse", ""}}));
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(window->Status(StatusField::Outcome), "3 marks saved into the copy " + copy.string());
}

TEST_F(FileMarkersTest, ACopyOntoTheSourceOrAnExistingFileIsRefusedWithTheReason) {
    const std::filesystem::path path = MarkedSource();
    const std::filesystem::path other = temp / "Other.wav";
    const Bytes otherBytes = {'k', 'e', 'e', 'p'};
    WriteFile(other, otherBytes);
    const Bytes before = ReadFile(path);
    dlg->OpenSourceFile(path.string());
    dlg->OnAddMark();
    const std::ptrdiff_t entries = EntriesInTemp();
    // The source by its full path, the source by its name typed without ".wav", another file.
    for (const std::string& picked : {path.string(), std::string("Take"), other.string()}) {
        SCOPED_TRACE(picked);
        boxes.Clear();
        choosers.Pick(picked);
        Click(res::IDC_SAVE_MARKS_COPY);
        ASSERT_EQ(boxes.Shown().size(), 1U);
        EXPECT_NE(boxes.Texts().back().find("The copy exists already, it is not replaced!"),
                  std::string::npos)
            << boxes.Texts().back();
        EXPECT_EQ(EntriesInTemp(), entries);
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(ReadFile(other), otherBytes);
    }
}

TEST_F(FileMarkersTest, ACancelledChooserOrNoOpenFileWritesNoCopy) {
    const std::ptrdiff_t empty = EntriesInTemp();
    Click(res::IDC_SAVE_MARKS_COPY);  // no file open: the box, and no chooser
    ASSERT_EQ(boxes.Shown().size(), 1U);
    EXPECT_TRUE(choosers.shown.empty());
    EXPECT_EQ(EntriesInTemp(), empty);

    const std::filesystem::path path = MarkedSource();
    const Bytes before = ReadFile(path);
    dlg->OpenSourceFile(path.string());
    const std::ptrdiff_t entries = EntriesInTemp();
    boxes.Clear();
    choosers.Cancel();
    Click(res::IDC_SAVE_MARKS_COPY);
    EXPECT_EQ(choosers.shown.size(), 1U);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(EntriesInTemp(), entries);
    EXPECT_EQ(ReadFile(path), before);
}

}  // namespace
}  // namespace korvane::test
