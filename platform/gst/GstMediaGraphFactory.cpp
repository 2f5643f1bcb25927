/*
 * Opens playback sessions and measures file lengths through GStreamer, which the constructor
 * initialises before either can run. Open builds and renders a GstMediaGraph and hands it over
 * only once rendering has succeeded. MeasureLength needs no session: it tries the URIs from
 * gst::FileUris in order with a discoverer made for that one call.
 */
#include "platform/gst/GstMediaGraphFactory.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/gst/GstMediaGraph.h"
#include "platform/gst/GstRuntime.h"

namespace korvane {

GstMediaGraphFactory::GstMediaGraphFactory(EventLoop& events, std::string audioSink, GstWaits waits)
    : events_(events), audioSink_(std::move(audioSink)), waits_(waits) {
    gst::EnsureInitialized();
}

std::unique_ptr<MediaSession> GstMediaGraphFactory::Open(const MediaSource& source,
                                                         MediaCallbacks callbacks) {
    auto graph = std::make_unique<GstMediaGraph>(events_, audioSink_, std::move(callbacks), waits_);
    const bool rendered = source.samples ? graph->RenderRawPcm(source.path, *source.samples)
                                         : graph->RenderFile(source.path);
    // A graph that could not render is destroyed here, so the caller gets either a cued session or
    // nullptr.
    if (!rendered) {
        return nullptr;
    }
    return graph;
}

std::optional<std::int64_t> GstMediaGraphFactory::MeasureLength(const std::string& path) {
    std::error_code ec;
    // With the error code passed in, a missing or unreadable path gives false instead of throwing;
    // a directory is refused too.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const std::vector<std::string> uris = gst::FileUris(path);
    if (uris.empty()) {
        return std::nullopt;
    }
    GError* error = nullptr;
    GstDiscoverer* discoverer =
        gst_discoverer_new(GstClockTime{waits_.discoverMs} * GST_MSECOND, &error);
    g_clear_error(&error);
    if (discoverer == nullptr) {
        return std::nullopt;
    }
    std::optional<std::int64_t> length;
    for (const std::string& uri : uris) {
        GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri.c_str(), &error);
        g_clear_error(&error);
        if (info == nullptr) {
            break;
        }
        // An unknown or zero length means the file cannot be played; only then is the next URI
        // tried.
        bool lengthMissing = false;
        if (gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
            const GstClockTime duration = gst_discoverer_info_get_duration(info);
            // GStreamer counts nanoseconds and the result is in 100 ns units, so one second gives
            // 10,000,000. GST_CLOCK_TIME_NONE would also divide to a positive number, hence the
            // validity check beside units > 0.
            const auto units = static_cast<std::int64_t>(duration / 100);
            if (GST_CLOCK_TIME_IS_VALID(duration) && units > 0) {
                length = units;
            } else {
                lengthMissing = true;
            }
        }
        g_object_unref(info);  // gst_discoverer_info_unref, without its C cast
        // A failed or timed-out discovery leaves lengthMissing false and ends the loop without a
        // length.
        if (!lengthMissing) {
            break;
        }
    }
    g_object_unref(discoverer);
    return length;
}

}  // namespace korvane
