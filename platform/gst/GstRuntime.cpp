/*
 * Starts and stops GStreamer for the process and turns file paths into URIs it can open.
 */
#include "platform/gst/GstRuntime.h"

#include <gst/gst.h>

#include <mutex>

namespace korvane::gst {

void EnsureInitialized() {
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

void ShutDown() {
    gst_deinit();
}

std::vector<std::string> FileUris(const std::string& path) {
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.c_str(), &error);
    g_clear_error(&error);
    if (uri == nullptr) {
        return {};
    }
    std::string fileUri(uri);
    g_free(uri);
    constexpr std::string_view kFileScheme = "file:";
    if (fileUri.compare(0, kFileScheme.size(), kFileScheme) != 0) {
        return {fileUri};
    }
    return {fileUri, "pushfile:" + fileUri.substr(kFileScheme.size())};
}

}  // namespace korvane::gst
