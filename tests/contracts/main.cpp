// The contract tests' entry: a Qt application on the offscreen display (unless told otherwise),
// the C locale, so that the up-down's thousands separator is the one the fake writes, and a private
// GStreamer plugin registry kept between runs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    setenv("LC_ALL", "C.UTF-8", 1);
    if (std::getenv("GST_REGISTRY") == nullptr) {
        const auto registry = std::filesystem::temp_directory_path() /
                              ("korvane-gst-test-registry-" + std::to_string(getuid()) + ".bin");
        setenv("GST_REGISTRY", registry.c_str(), 1);
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
