/*
 * Covers GStreamer's start-up and shutdown, turns a path into URIs and measures one of them.
 * Discovery needs initialisation to have run first, and its result tells an unreadable file from a
 * readable one without a length.
 */
#include "platform/gst/GstRuntime.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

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

Discovered Discover(const std::string& uri, std::uint32_t timeoutMs) {
    Discovered found;
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(GstClockTime{timeoutMs} * GST_MSECOND, &error);
    // Clearing also resets the pointer to null, as GLib requires before it is passed to another
    // call.
    g_clear_error(&error);
    if (discoverer == nullptr) {
        return found;
    }
    GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), &error);
    g_clear_error(&error);
    if (info != nullptr) {
        found.read = gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK;
        const GstClockTime duration = gst_discoverer_info_get_duration(info);
        // With an unknown or zero length, read stays true and durationNs empty; MeasureLength goes
        // on to the next URI on that pair.
        if (found.read && GST_CLOCK_TIME_IS_VALID(duration) && duration > 0) {
            found.durationNs = duration;
        }
        g_object_unref(info);  // gst_discoverer_info_unref, without its C cast
    }
    g_object_unref(discoverer);
    return found;
}

}  // namespace korvane::gst
