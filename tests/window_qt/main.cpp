#include <gtest/gtest.h>

#include <QApplication>

#include "WindowQtSupport.h"
#include "tests/support/WavFixtures.h"

namespace {

// Each test starts with settings of its own: the window saves settings when it closes, and a
// later test in the same process must not find them.
class FreshSettingsPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        korvane::windowtest::UseFreshSettings(std::string(test.test_suite_name()) + "." +
                                              test.name());
    }
};

}  // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettingsPerTest);
    return RUN_ALL_TESTS();
}
