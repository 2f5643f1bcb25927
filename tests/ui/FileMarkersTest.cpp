// The window and the markers inside a WAV file: shown as marks and regions when it opens (the user
// chooses when marks were kept for it too), and "Save marks into the file" writes the edited marks
// back into it in place, samples untouched.

#include <filesystem>

#include "engine/OpenWav.h"
#include "engine/WavMarkers.h"
#include "res/Resources.h"
#include "tests/support/MarkerFixtures.h"
#include "tests/ui/UiFixture.h"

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
};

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

}  // namespace
}  // namespace korvane::test
