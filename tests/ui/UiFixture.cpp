/*
 * Brings up the main window on the fake platform and delivers its posted events by hand, since no
 * modal loop runs here.
 */
#include "tests/ui/UiFixture.h"

#include <chrono>
#include <thread>

#include "ui/WindowReporter.h"

namespace korvane::test {

// Sleeps 1 ms only after a pass that delivered nothing, so waiting neither spins nor delays calls
// already posted.
void FinishCut(const CMainDlg& dlg, fakes::FakeEventLoop& events) {
    while (dlg.CutRunning()) {
        if (events.DeliverPosted() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void UiFixture::OpenWindow() {
    dlg = std::make_unique<CMainDlg>(platform, app);
    dlg->Create();
    // Looked up after Create, and not owned by the fixture.
    window = windows.Find();
    ASSERT_NE(window, nullptr);
}

std::filesystem::path UiFixture::LoadTenSecondSource(const std::string& name) {
    const std::filesystem::path path = temp / name;
    WriteFile(path, MakeTenSecondWav());
    media.AddFile(path.string(), fakes::FakeMediaFile{10 * kUnitsPerSecond});
    dlg->OpenSourceFile(path.string());
    EXPECT_EQ(dlg->Source().Path(), path.string());
    EXPECT_EQ(dlg->Source().Title(), name + "  (00:00:10)");
    return path;
}

}  // namespace korvane::test
