#include "tests/ui/UiFixture.h"

#include "engine/Engine.h"
#include "ui/WindowReporter.h"

namespace korvane::test {

void UiFixture::OpenWindow() {
    dlg = std::make_unique<CMainDlg>(platform, app);
    dlg->Create();
    window = windows.Find();
    ASSERT_NE(window, nullptr);
}

std::filesystem::path UiFixture::LoadTenSecondSource(const std::string& name) {
    const std::filesystem::path path = temp / name;
    WriteFile(path, MakeTenSecondWav());
    CWindowReporter reporter(boxes, dlg->OwnerWindow());
    EXPECT_TRUE(ReadWavLayout(path.string(), dlg->m_layout, reporter));
    dlg->m_layout.nFileSize = static_cast<std::int64_t>(std::filesystem::file_size(path));
    dlg->m_szSourcePath = path.string();
    dlg->m_llDuration = 10 * kUnitsPerSecond;
    dlg->m_nTotalSeconds = 10;
    dlg->m_strTitle = name + "  (00:00:10)";
    dlg->UpdateData(false);
    return path;
}

}  // namespace korvane::test
