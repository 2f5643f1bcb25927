// The menu bar of the real window, used with the mouse: a file opened in one run is opened again
// in the next from File > Open Recent.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>

#include "RealWindowFixture.h"
#include "WindowQtSupport.h"
#include "res/Resources.h"

namespace korvane {
namespace {

using windowtest::WaitUntil;

class MenusWindowTest : public windowtest::RealWindowTest {
  protected:
    // Opens menu from the menu bar with a click on its title.
    QMenu* OpenMenu(const qt::QtMainWindowView& window, WindowMenu menu) {
        QMenu* shown = window.Commands().Menu(menu);
        QMenuBar* bar = window.MenuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(shown->menuAction()).center());
        EXPECT_TRUE(WaitUntil([shown] { return shown->isVisible(); }));
        return shown;
    }
};

TEST_F(MenusWindowTest, AFileOfTheLastRunOpensFromOpenRecent) {
    windowtest::UseFreshSettings("open-recent");
    ShowWindowFor(test::MakeTenSecondWav());
    QMenu* file = OpenMenu(*window_, WindowMenu::File);
    QAction* recent = window_->Commands().Action(WindowCommand::OpenRecent);
    EXPECT_FALSE(recent->isEnabled()) << "nothing was opened yet";
    file->hide();
    Click(res::IDC_OPEN_WAV);
    ASSERT_TRUE(dlg_.Source().IsOpen());
    dlg_.DestroyWindow();

    // The next run: the file is the latest of Open Recent, and a click opens it.
    CMainDlg next(platform_, app_);
    qt::QtMainWindowView* window = windowtest::CreateAndShow(next);
    ASSERT_NE(window, nullptr);
    file = OpenMenu(*window, WindowMenu::File);
    recent = window->Commands().Action(WindowCommand::OpenRecent);
    ASSERT_TRUE(recent->isEnabled());
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(recent).center());
    QMenu* files = recent->menu();
    ASSERT_TRUE(WaitUntil([files] { return files->isVisible(); }));
    ASSERT_FALSE(files->actions().isEmpty());
    QAction* latest = files->actions().front();
    EXPECT_EQ(latest->text().toStdString(), "&1 " + choosers_.path);
    QTest::mouseClick(files, Qt::LeftButton, {}, files->actionGeometry(latest).center());

    ASSERT_TRUE(WaitUntil([&next] { return next.Source().IsOpen(); }));
    EXPECT_EQ(next.Source().Path(), choosers_.path);
    EXPECT_NE(next.Player(), nullptr);
    EXPECT_EQ(window->Widget()->windowTitle().toStdString(), "Song.wav - Korvane");
    EXPECT_FALSE(files->isVisible());
    next.DestroyWindow();
}

}  // namespace
}  // namespace korvane
