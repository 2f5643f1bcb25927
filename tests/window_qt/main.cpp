#include <gtest/gtest.h>

#include <QApplication>

#include "WindowQtSupport.h"
#include "tests/support/WavFixtures.h"

int main(int argc, char** argv) {
    // Headless unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Home folder and settings of this run only, whatever the caller's environment holds.
    const korvane::test::TempFolder scratch;
    korvane::windowtest::UseScratchHome(scratch.path());

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
