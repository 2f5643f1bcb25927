// The main window's marks on the headless platform: the By marks mode and its names, marks kept
// per file for the run, import and export of cue sheets and label files, the cut at the marks; the
// waveform of a compressed file from its decoder.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/support/MainTemplate.h"
#include "tests/ui/UiFixture.h"

namespace korvane::test {
namespace {

class MainDlgMarksTest : public UiFixture {
  protected:
    void SetUp() override { OpenWindow(); }

    // Seeks the waveform to the column that holds frame and presses Add mark.
    std::int64_t AddMarkNear(std::int64_t frame) {
        window->waveform.Click(dlg->Waveform()->XOfFrame(frame));
        Click(res::IDC_ADD_MARK);
        return dlg->Waveform()->PlayPosition();
    }
    std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(MainDlgMarksTest, ByMarksShowsItsFieldsAndPreviewsTheNames) {
    LoadTenSecondSource();
    EXPECT_EQ(window->windowTitle, "Song.wav - Korvane");
    Click(res::IDC_MODE_BY_MARKS);
    EXPECT_TRUE(window->GetCheck(res::IDC_MODE_BY_MARKS));
    for (int id : {res::IDC_NAME_TEMPLATE, res::IDC_START_BY_MARKS, res::IDC_OUTPUT_FOLDER}) {
        EXPECT_TRUE(window->IsItemVisible(id)) << id;
    }
    for (int id : {res::IDC_START_BY_SIZE, res::IDC_START_TIME, res::IDC_SPLIT_SECONDS}) {
        EXPECT_FALSE(window->IsItemVisible(id)) << id;
    }
    EXPECT_EQ(window->GetItemText(res::IDC_NAME_TEMPLATE), "{source}_{i}");

    AddMarkNear(std::int64_t{44'100} * 2);
    AddMarkNear(std::int64_t{44'100} * 5);
    ASSERT_EQ(window->marksTable.rows.size(), 2U);
    EXPECT_TRUE(window->marksTable.namesShown);
    // The first piece runs from the start to the first mark: the marks start the second and third.
    EXPECT_EQ(window->marksTable.rows[0].name, "Song_1.wav");
    EXPECT_EQ(window->marksTable.rows[1].name, "Song_2.wav");

    // Undo and redo through the window's keys.
    dlg->OnUndoMarks();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 1U);
    dlg->OnRedoMarks();
    EXPECT_EQ(dlg->MarksOfFile().Count(), 2U);

    Click(res::IDC_MODE_BY_SAMPLE);
    EXPECT_FALSE(window->IsItemVisible(res::IDC_START_BY_MARKS));
    EXPECT_TRUE(window->IsItemVisible(res::IDC_START_BY_SAMPLE));
}

TEST_F(MainDlgMarksTest, ByMarksKeepsThePlayer) {
    LoadTenSecondSource();
    Click(res::IDC_MODE_BY_MARKS);
    for (int id :
         {res::IDC_PLAY, res::IDC_PAUSE, res::IDC_STOP, res::IDC_SEEK, res::IDC_POSITION}) {
        EXPECT_TRUE(window->IsItemVisible(id)) << id;
    }
    Click(res::IDC_PLAY);
    ASSERT_EQ(dlg->Player()->State(), PlayerState::STATE_RUNNING);
    Click(res::IDC_STOP);
    EXPECT_EQ(dlg->Player()->State(), PlayerState::STATE_STOPPED);
}

TEST_F(MainDlgMarksTest, AddRegionAndClearMarksAreOneUndoStepEach) {
    Click(res::IDC_CLEAR_MARKS);  // no file: refused
    EXPECT_EQ(boxes.Texts().back(), "Please open a WAV file first!");
    LoadTenSecondSource();
    Click(res::IDC_ADD_REGION);   // no selection: nothing
    Click(res::IDC_CLEAR_MARKS);  // no marks: nothing, and no step to undo
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_FALSE(dlg->MarksOfFile().CanUndo());

    AddMarkNear(std::int64_t{44'100} * 1);
    window->waveform.Drag(200, {300, 400});
    ASSERT_TRUE(dlg->Selection());
    Click(res::IDC_ADD_REGION);
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    const std::vector<Mark> made = dlg->MarksOfFile().List();
    EXPECT_EQ(made[1].frame, dlg->Selection()->first);
    EXPECT_EQ(made[1].end, dlg->Selection()->second);
    dlg->OnUndoMarks();  // the region alone goes
    EXPECT_EQ(dlg->MarksOfFile().Count(), 1U);
    dlg->OnRedoMarks();

    Click(res::IDC_CLEAR_MARKS);
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_TRUE(window->marksTable.rows.empty());
    dlg->OnUndoMarks();  // the mark and the region come back together
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(dlg->MarksOfFile().List()[i].frame, made[i].frame) << i;
        EXPECT_EQ(dlg->MarksOfFile().List()[i].end, made[i].end) << i;
    }
    EXPECT_EQ(window->marksTable.rows.size(), 2U);
}

TEST_F(MainDlgMarksTest, MarksAreKeptPerFileForTheRun) {
    const auto song = LoadTenSecondSource("Song.wav");
    const std::int64_t kept = AddMarkNear(std::int64_t{44'100} * 3);
    LoadTenSecondSource("Other.wav");
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_TRUE(window->marksTable.rows.empty());
    dlg->OpenSourceFile(song.string());
    ASSERT_EQ(dlg->MarksOfFile().Count(), 1U);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].frame, kept);
    // Taken back without an undo step of its own.
    EXPECT_FALSE(dlg->MarksOfFile().CanUndo());
    Click(res::IDC_CLOSE_FILE);
    EXPECT_EQ(dlg->MarksOfFile().Count(), 0U);
    EXPECT_EQ(window->windowTitle, "Korvane");
}

TEST_F(MainDlgMarksTest, ImportAndExportThroughTheChoosers) {
    LoadTenSecondSource();
    // A plain list and a label file import as marks at their exact frames, with their labels.
    const auto list = temp / "marks.txt";
    { std::ofstream(list) << "1.5\tIntro\n4\n"; }
    choosers.Pick(list.string());
    Click(res::IDC_IMPORT_MARKS);
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].frame, 66'150);
    EXPECT_EQ(dlg->MarksOfFile().List()[0].label, "Intro");
    EXPECT_EQ(dlg->MarksOfFile().List()[1].frame, 4 * 44'100);

    // Export by the chosen extension: a label file for .txt, a cue sheet for .cue.
    choosers.Pick((temp / "out.txt").string());
    Click(res::IDC_EXPORT_MARKS);
    EXPECT_EQ(ReadText(temp / "out.txt"), "1.500000\t1.500000\tIntro\n4.000000\t4.000000\t\n");
    choosers.Pick((temp / "out.cue").string());
    Click(res::IDC_EXPORT_MARKS);
    const std::string cue = ReadText(temp / "out.cue");
    EXPECT_NE(cue.find("FILE \"Song.wav\" WAVE"), std::string::npos) << cue;
    EXPECT_NE(cue.find("INDEX 01 00:01:38"), std::string::npos) << cue;
    EXPECT_EQ(window->Status(StatusField::Outcome),
              "2 marks exported to " + (temp / "out.cue").string());

    // A file that is no list is refused with a box naming the line; nothing changes.
    const auto bad = temp / "bad.txt";
    { std::ofstream(bad) << "not a time\n"; }
    choosers.Pick(bad.string());
    Click(res::IDC_IMPORT_MARKS);
    EXPECT_EQ(dlg->MarksOfFile().Count(), 2U);
    ASSERT_FALSE(boxes.Shown().empty());
}

// Regions go out as regions to a label file; a cue sheet gets a track at each region's start and
// a box says where the gaps went. The choosers start in the source's folder, and a name typed
// without an extension is written as a cue sheet with ".cue".
TEST_F(MainDlgMarksTest, RegionsExportFromTheSourcesFolder) {
    const auto folder = LoadTenSecondSource().parent_path();
    { std::ofstream(folder / "regions.txt") << "0.5\t2.5\tA\n4\t6\tB\n"; }
    choosers.Pick("regions.txt");  // taken in the folder the chooser shows
    Click(res::IDC_IMPORT_MARKS);
    ASSERT_EQ(dlg->MarksOfFile().Count(), 2U);
    EXPECT_EQ(choosers.shown.back().folder, folder.string());

    boxes.Clear();
    choosers.Pick("out.txt");
    Click(res::IDC_EXPORT_MARKS);
    EXPECT_EQ(choosers.shown.back().folder, folder.string());
    EXPECT_EQ(choosers.shown.back().name, "Song.cue");
    EXPECT_EQ(ReadText(folder / "out.txt"), "0.500000\t2.500000\tA\n4.000000\t6.000000\tB\n");
    EXPECT_TRUE(boxes.Shown().empty());

    choosers.Pick("tracks");
    Click(res::IDC_EXPORT_MARKS);
    EXPECT_FALSE(std::filesystem::exists(folder / "tracks"));
    const std::string cue = ReadText(folder / "tracks.cue");
    EXPECT_NE(cue.find("TRACK 02 AUDIO\n    TITLE \"A\"\n    INDEX 01 00:00:38"), std::string::npos)
        << cue;
    EXPECT_NE(cue.find("TRACK 03 AUDIO\n    TITLE \"B\"\n    INDEX 01 00:04:00"), std::string::npos)
        << cue;
    ASSERT_EQ(boxes.Texts().size(), 1U);
    EXPECT_NE(boxes.Texts()[0].find("between the regions"), std::string::npos);
}

TEST_F(MainDlgMarksTest, StartCutsAtTheMarksIntoTheFolder) {
    const auto song = LoadTenSecondSource();
    Click(res::IDC_MODE_BY_MARKS);
    Click(res::IDC_START_BY_MARKS);
    EXPECT_EQ(boxes.Texts().back(), "There are no marks, the WAV file can not be split by marks!");

    const std::int64_t first = AddMarkNear(std::int64_t{44'100} * 4);
    const auto out = temp / "out";
    std::filesystem::create_directory(out);
    Type(res::IDC_OUTPUT_FOLDER, out.string());
    Type(res::IDC_NAME_TEMPLATE, "{n:02} piece");
    Click(res::IDC_START_BY_MARKS);
    EXPECT_EQ(boxes.Texts().back(), "Splitting is done!");
    const std::string source = ReadText(song);
    const std::string a = ReadText(out / "01 piece.wav");
    const std::string b = ReadText(out / "02 piece.wav");
    // Each piece's sample data ends it (its header may carry the piece's number as a tag).
    const std::size_t split = 44 + static_cast<std::size_t>(first) * 4;
    const std::string firstData = source.substr(44, split - 44);
    const std::string secondData = source.substr(split);
    ASSERT_GE(a.size(), firstData.size() + 44);
    ASSERT_GE(b.size(), secondData.size() + 44);
    EXPECT_EQ(a.substr(a.size() - firstData.size()), firstData);
    EXPECT_EQ(b.substr(b.size() - secondData.size()), secondData);
    EXPECT_EQ(a.substr(a.size() - firstData.size() - 8, 4), "data");
}

// An IMA ADPCM file's waveform is made from what its decoder gives: asked for the file's channels
// and rate with its blocks, over the frames the marks count. A decoder that stalls half way (as
// on a slow disk) shows the half it gave, and closing the file stops it.
TEST_F(MainDlgMarksTest, ThePlayLineFollowsThePlayerAndPagesOnWithoutPullingColumns) {
    LoadTenSecondSource();
    for (int i = 0; i < 5000 && !dlg->Waveform()->HasWholeSummary(); ++i) {
        events.Advance(WaveformController::kGrowPeriodMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(dlg->Waveform()->HasWholeSummary());
    const WaveformController& wave = *dlg->Waveform();
    window->waveform.Wheel(0, 6);  // an eighth of the file shows: 1.25 s from the start
    ASSERT_EQ(wave.FirstFrame(), 0);
    const int pulls = window->waveform.columnUpdates;

    Click(res::IDC_PLAY);
    std::vector<int> lines;
    for (int ms = 0; ms < 1000; ms += 10) {
        events.Advance(10);
        if (lines.empty() || lines.back() != window->waveform.playLine) {
            lines.push_back(window->waveform.playLine);
        }
    }
    EXPECT_GE(lines.size(), 15U);
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    EXPECT_EQ(window->waveform.columnUpdates, pulls);  // the line moves; the columns stay

    // Past the view, it pages on: the play position is at the left.
    for (int ms = 0; ms < 1000 && wave.FirstFrame() == 0; ms += 10) {
        events.Advance(10);
    }
    EXPECT_GT(wave.FirstFrame(), 44'100);
    EXPECT_EQ(window->waveform.playLine, 0);

    Click(res::IDC_PAUSE);
    const int paused = window->waveform.playLine;
    events.Advance(500);
    EXPECT_EQ(window->waveform.playLine, paused);
}

TEST_F(MainDlgMarksTest, CompressedFilesShowWhatTheirDecoderGives) {
    constexpr std::uint32_t kBlocks = 600;  // more than the summary takes in one run
    constexpr std::uint32_t kBlockFrames = 505;
    Bytes fmt;
    AppendLe16(fmt, 0x11);
    AppendLe16(fmt, 1);
    AppendLe32(fmt, 8000);
    AppendLe32(fmt, 4055);
    AppendLe16(fmt, 256);
    AppendLe16(fmt, 4);
    AppendLe16(fmt, 2);
    AppendLe16(fmt, kBlockFrames);
    Bytes fact;
    AppendLe32(fact, kBlocks * kBlockFrames);
    WavBuilder builder;
    builder.Chunk("fmt ", fmt).Chunk("fact", fact).Chunk("data", Bytes(std::size_t{kBlocks} * 256));
    const auto path = temp / "Tape.wav";
    WriteFile(path, builder.Build());
    media.AddFile(path.string(), fakes::FakeMediaFile{kUnitsPerSecond});
    // Half the frames at half scale, then a wait for a stop.
    const std::size_t given = kBlocks * kBlockFrames / 2;
    decoders.AddFile(path.string(), {1, std::vector<std::int16_t>(given, 16384),
                                     fakes::FakeDecodedFile::After::kStall});

    dlg->OpenSourceFile(path.string());
    ASSERT_EQ(decoders.Requests().size(), 1U);
    const DecodeRequest request = decoders.Requests()[0];
    EXPECT_EQ(request.source.path, path.string());
    EXPECT_EQ(request.channels, 1);
    EXPECT_EQ(request.sampleRate, 8000U);
    ASSERT_TRUE(request.source.samples.has_value());
    EXPECT_EQ(request.source.samples->formatTag, kWaveFormatImaAdpcm);
    EXPECT_EQ(request.source.samples->framesPerBlock, kBlockFrames);
    EXPECT_EQ(dlg->MarksOfFile().TotalFrames(), kBlocks * kBlockFrames);

    const WaveColumns& columns = window->waveform.columns;
    for (int i = 0; i < 5000 && columns.knownColumns == 0; ++i) {
        events.Advance(WaveformController::kGrowPeriodMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(columns.knownColumns, 0);
    EXPECT_LT(columns.knownColumns, columns.columns) << "the rest was never decoded";
    EXPECT_FLOAT_EQ(columns.maximum[0], 0.5F);
    // The status bar tells how far the scan has come while it waits.
    events.Advance(200);
    const std::string scan = window->Status(StatusField::Scan);
    const std::string scanning = "Scanning the waveform: ";
    ASSERT_EQ(scan.rfind(scanning, 0), 0U) << scan;
    const int percent = std::atoi(scan.c_str() + scanning.size());
    EXPECT_TRUE(percent > 0 && percent <= 50 && scan.back() == '%') << scan;

    Click(res::IDC_CLOSE_FILE);  // returns only once the decoder has stopped
    EXPECT_EQ(window->windowTitle, "Korvane");
    EXPECT_EQ(window->Status(StatusField::Scan), "");
}

}  // namespace
}  // namespace korvane::test
