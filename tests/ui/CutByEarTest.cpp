// The whole road of a range cut by ear, on a real WAV file: open it through the file dialog,
// play it, take the start and end times from the playback position, and cut.

#include <filesystem>

#include "tests/ui/SourceFixture.h"

namespace korvane::test {
namespace {

using namespace korvane::res;
namespace fs = std::filesystem;

class CutByEarTest : public SourceFixture {};

TEST_F(CutByEarTest, TimesTakenWhilePlayingCutThatRangeOfTheSource) {
    // Ten seconds of 16-bit stereo at 44100 Hz: 176,400 bytes a second after a 44-byte header.
    const Bytes source = MakeTenSecondWav();
    const std::string path = OpenSource("Song.wav", 10 * kSecond, source);
    EXPECT_EQ(window->GetItemText(IDC_TITLE), "Song.wav  (00:00:10)");

    Click(IDC_PLAY);
    events.Advance(3000);
    Click(IDC_START_TIME);
    events.Advance(4500);  // 7.5 s: the readout shows whole seconds
    EXPECT_EQ(Readout(), "00:00:07");
    Click(IDC_END_TIME);
    Click(IDC_PAUSE);

    const fs::path out = temp / "piece.wav";
    Type(IDC_OUTPUT_FILE, out.string());
    Click(IDC_START_BY_SAMPLE);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Splitting is done!"});

    constexpr std::size_t kHeader = 44;
    constexpr std::size_t kPerSecond = 176'400;
    const Bytes piece = ReadFile(out);
    // Exactly where the times were taken: 3 s to 7.5 s.
    ASSERT_EQ(piece.size(), kHeader + 9 * kPerSecond / 2);
    // The source's header with sizes that describe the piece, then those samples of it.
    EXPECT_TRUE(std::equal(piece.begin() + 8, piece.begin() + 40, source.begin() + 8));
    EXPECT_EQ(ReadLe32(piece, 4), piece.size() - 8);
    EXPECT_EQ(ReadLe32(piece, 40), 9 * kPerSecond / 2);
    EXPECT_TRUE(std::equal(piece.begin() + kHeader, piece.end(),
                           source.begin() + kHeader + 3 * kPerSecond));
    // The source itself is untouched and still open.
    EXPECT_EQ(ReadFile(path), source);
    EXPECT_EQ(dlg->Source().Path(), path);
}

}  // namespace
}  // namespace korvane::test
