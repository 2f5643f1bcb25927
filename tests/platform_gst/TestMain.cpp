// The test program's entry: a private GStreamer plugin registry (unless the caller chose one) and
// the leaks tracer, which lets a test count the GStreamer objects still alive.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (std::getenv("GST_REGISTRY") == nullptr) {
        // Kept between runs so that only the first one scans the plugins.
        const auto registry = std::filesystem::temp_directory_path() /
                              ("korvane-gst-test-registry-" + std::to_string(getuid()) + ".bin");
        setenv("GST_REGISTRY", registry.c_str(), 1);
    }
    setenv("GST_TRACERS", "leaks(stack-traces-flags=none)", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
