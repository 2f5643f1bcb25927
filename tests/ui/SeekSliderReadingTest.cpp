// What the seek slider's positions read as to assistive technology: the time each stands for.

#include <cstdint>
#include <string>

#include "tests/ui/SourceFixture.h"

namespace korvane::test {
namespace {

class SeekSliderReadingTest : public SourceFixture {};

TEST_F(SeekSliderReadingTest, APositionReadsAsTheTimeASeekThereReaches) {
    EXPECT_EQ(dlg->SeekPosText(300), "") << "no file: no time";

    OpenSource("hour.wav", 3723 * kSecond);  // 1:02:03
    EXPECT_EQ(dlg->SeekPosText(300), "") << "no length before the first tick: nothing to seek in";
    TickAt(0);
    const std::pair<int, const char*> cases[] = {
        {0, "0:00:00"},
        {1, "0:00:06"},  // 6.205 s, truncated as the readout truncates
        {300, "0:31:01"},
        {600, "1:02:03"},
    };
    for (const auto& [pos, text] : cases) {
        EXPECT_EQ(dlg->SeekPosText(pos), text) << pos;
    }

    Click(res::IDC_CLOSE_FILE);
    EXPECT_EQ(dlg->SeekPosText(300), "");
}

}  // namespace
}  // namespace korvane::test
