// The real window and the markers inside a WAV file: they show in the marks table when the file
// opens, and a mark added with M is saved into the file with the others by "Save marks into the
// file", the samples untouched.

#include <gtest/gtest.h>

#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "RealWindowFixture.h"
#include "engine/OpenWav.h"
#include "engine/WavMarkers.h"
#include "res/Resources.h"
#include "tests/support/MarkerFixtures.h"

namespace korvane {
namespace {

using test::AdtlBody;
using test::Bytes;
using test::LablEntry;
using test::LtxtEntry;
using test::PcmFormat;
using test::WavBuilder;

class FileMarkersWindowTest : public windowtest::RealWindowTest {};

TEST_F(FileMarkersWindowTest, TheWindowShowsAFilesMarkersAndSavesEditedOnesIntoIt) {
    const Bytes source =
        WavBuilder()
            .Fmt(PcmFormat{1, 8000, 16})
            .Data(32000)
            .Chunk("cue ", test::CueBody({{1, 8000}, {2, 16000}}))
            .Chunk("LIST",
                   AdtlBody({LablEntry(1, "Intro"), LablEntry(2, "Verse"), LtxtEntry(2, 8000)}))
            .Build();
    ShowWindowFor(source, "Take.wav");
    Click(res::IDC_OPEN_WAV);
    ASSERT_NE(dlg_.Player(), nullptr);
    EXPECT_EQ(window_->QtMarksTable().Widget()->rowCount(), 2);

    QTest::keyClick(window_->Widget(), Qt::Key_M);  // at the play position, the start
    ASSERT_EQ(dlg_.MarksOfFile().Count(), 3U);
    Click(res::IDC_SAVE_MARKS);

    const OpenWavResult saved = OpenWav(choosers_.path);
    ASSERT_FALSE(saved.failure);
    WavMarkers markers;
    ASSERT_TRUE(ReadWavMarkers(*saved.wav.source, saved.wav.layout, saved.wav.dataEnd, markers));
    EXPECT_EQ(markers.markers,
              (std::vector<WavMarker>{
                  {0, 0, "", ""}, {8000, 8000, "Intro", ""}, {16000, 24000, "Verse", ""}}));
    const Bytes after = test::ReadFile(choosers_.path);
    EXPECT_TRUE(std::equal(source.begin() + 44, source.begin() + 44 + 64000, after.begin() + 44));
}

}  // namespace
}  // namespace korvane
