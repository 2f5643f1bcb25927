/*
 * Checks the settings store, the wait cursor count and the strings prepared for file choosers. The
 * settings test writes through one store, reads through a second and then opens the resulting
 * file, all inside a temporary folder. The other test needs no window or dialog on screen.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/qt/QtBoxes.h"
#include "platform/qt/QtChoosers.h"
#include "platform/qt/QtSettings.h"

namespace korvane::qt {
namespace {

class SettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        // Redirects user settings for the whole process, away from the real ones. It affects only
        // QSettings objects created later, so it has to run before a test opens a store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder_.path());
    }
    QTemporaryDir folder_;
};

TEST_F(SettingsTest, ValuesRoundTripUnderCompanyAndProgramName) {
    QtSettingsStore store;
    store.SetRegistryKey("Morrowlake");
    // Nothing has been written yet, so the default comes back.
    EXPECT_EQ(store.GetProfileString("Option", "output_folder", "/home/x/"), "/home/x/");
    ASSERT_TRUE(store.WriteProfileString("Option", "output_folder", "/tmp/out put/ä"));
    ASSERT_TRUE(store.WriteProfileString("Option", "output_cut_file", "/tmp/clip1.wav"));

    // A second store shows that the values are found through the key and names, not kept in the
    // first object.
    QtSettingsStore again;
    again.SetRegistryKey("Morrowlake");
    EXPECT_EQ(again.GetProfileString("Option", "output_folder", ""), "/tmp/out put/ä");
    EXPECT_EQ(again.GetProfileString("Option", "output_cut_file", ""), "/tmp/clip1.wav");
    // The same key under another section is a different value.
    EXPECT_EQ(again.GetProfileString("Other", "output_folder", "none"), "none");

    const QString file = QDir(folder_.path())
                             .filePath(QStringLiteral("Morrowlake/") + again.Application() +
                                       QStringLiteral(".conf"));
    QFile ini(file);
    // Both stores are still alive here, so the values must have reached the disk without waiting
    // for a destructor.
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << file.toStdString();
    EXPECT_TRUE(ini.readAll().contains("[Option]"));
}

TEST(NamesTest, ProgramNameAndChooserFilters) {
    QtBoxes boxes;
    EXPECT_EQ(boxes.ApplicationName(), "korvane_platform_qt_tests");
    boxes.BeginWaitCursor();
    boxes.BeginWaitCursor();
    boxes.EndWaitCursor();
    // Begins and ends are counted: two begins and one end leave one.
    EXPECT_EQ(boxes.WaitCursorCount(), 1);
    boxes.EndWaitCursor();
    boxes.EndWaitCursor();  // an extra end is harmless
    EXPECT_EQ(boxes.WaitCursorCount(), 0);

    FileChooserRequest request;
    request.filterName = "WAV File(*.wav)";
    request.filterPattern = "*.wav";
    // The pattern already present in the name is not repeated.
    EXPECT_EQ(QtChoosers::FilterOf(request), QStringLiteral("WAV File (*.wav)"));
    request.filterName = "Sound";
    // Semicolons separate patterns in the request, while Qt's filter syntax wants spaces.
    request.filterPattern = "*.wav;*.wave";
    EXPECT_EQ(QtChoosers::FilterOf(request), QStringLiteral("Sound (*.wav *.wave)"));

    request.initialFolder = "/music";
    // A wildcard is no file name, so the start path is the folder alone.
    request.initialName = "*.wav";
    EXPECT_EQ(QtChoosers::StartPathOf(request), QStringLiteral("/music/"));
    request.initialName = "clip1.wav";
    EXPECT_EQ(QtChoosers::StartPathOf(request), QStringLiteral("/music/clip1.wav"));
    // An absolute name replaces the initial folder instead of being appended to it.
    request.initialName = "/tmp/other.wav";
    EXPECT_EQ(QtChoosers::StartPathOf(request), QStringLiteral("/tmp/other.wav"));
}

}  // namespace
}  // namespace korvane::qt
