/*
 * Opens sources through the window's own Open WAV button and file chooser, then steers the fake
 * media graph under the real player. A source has to be open before TickAt, which works on the
 * latest media session.
 */
#include "tests/ui/SourceFixture.h"

namespace korvane::test {

std::string SourceFixture::AddSource(const std::string& name, std::optional<std::int64_t> length,
                                     const Bytes& bytes) {
    const std::filesystem::path path = temp / name;
    WriteFile(path, bytes);
    if (length) {
        media.AddFile(path.string(), fakes::FakeMediaFile{*length});
    }
    return path.string();
}

// The answer is queued before the click, because the click is what brings up the file dialog.
void SourceFixture::ChooseAndOpen(const std::string& path) {
    choosers.Pick(path);
    Click(res::IDC_OPEN_WAV);
}

std::string SourceFixture::OpenSource(const std::string& name, std::int64_t length,
                                      const Bytes& bytes) {
    const std::string path = AddSource(name, length, bytes);
    ChooseAndOpen(path);
    EXPECT_EQ(dlg->Source().Path(), path);
    EXPECT_NE(dlg->Player(), nullptr);
    return path;
}

// The position is set before the clock advances, so the tick finds it there. Clearing the recorded
// calls last keeps the tick's own out of a later Seeks().
void SourceFixture::TickAt(std::int64_t pos) {
    ASSERT_NE(media.LastSession(), nullptr);
    media.LastSession()->PutAt(pos);
    events.Advance(kPositionTickMs);
    media.ClearCalls();
}

void SourceFixture::PressSlider(int thumb) {
    dlg->OnSeekButtonDown();
    window->SetSeekPos(thumb);
}

void SourceFixture::ReleaseSlider() {
    dlg->OnSeekButtonUp();
    dlg->OnReleasedCaptureSeek();
}

std::vector<std::int64_t> SourceFixture::Seeks() const {
    std::vector<std::int64_t> seeks;
    for (const fakes::MediaCall* call : media.CallsOf(fakes::MediaStep::Seek)) {
        seeks.push_back(call->value);
    }
    return seeks;
}

}  // namespace korvane::test
