/*
 * Assembles a platform from the Qt one but puts in a file chooser that answers with a preset path
 * instead of asking. ShowWindowFor must run before Click, because window_ is null until then. The
 * path is read at each request, so a test can point it at another file between clicks.
 */
#include "RealWindowFixture.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>
#include <filesystem>

namespace korvane::windowtest {

std::optional<ChosenFile> PickingChoosers::ChooseFileToOpen(const FileChooserRequest&) {
    return ChosenFile{path, std::filesystem::path(path).filename().string()};
}

RealWindowTest::RealWindowTest()
    : qtPlatform_(events_, media_, decoders_),
      platform_{qtPlatform_.platform().boxes,          choosers_,
                qtPlatform_.platform().shell,          qtPlatform_.platform().settings,
                qtPlatform_.platform().windows,        events_,
                qtPlatform_.platform().previews,       media_,
                qtPlatform_.platform().silenceDialogs, qtPlatform_.platform().decoders},
      app_(platform_),
      dlg_(platform_, app_) {}

void RealWindowTest::ShowWindowFor(const test::Bytes& source, const std::string& name) {
    platform_.settings.SetRegistryKey("Morrowlake");
    choosers_.path = (folder_ / name).string();
    test::WriteFile(choosers_.path, source);
    window_ = CreateAndShow(dlg_);
    ASSERT_NE(window_, nullptr);
}

void RealWindowTest::Click(int id) {
    // A failed check leaves only this function, not the test that called it.
    auto* button = qobject_cast<QAbstractButton*>(window_->Form().Control(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

}  // namespace korvane::windowtest
