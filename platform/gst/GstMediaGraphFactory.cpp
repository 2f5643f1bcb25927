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

namespace {

// Discovering a local file takes milliseconds; this only bounds a stuck one.
constexpr GstClockTime kDiscoverTimeout = 5 * GST_SECOND;

}  // namespace

GstMediaGraphFactory::GstMediaGraphFactory(WindowSystem& windows, std::string audioSink)
    : m_windows(windows), m_audioSink(std::move(audioSink)) {
    gst::EnsureInitialized();
}

HResult GstMediaGraphFactory::CreateGraph(std::shared_ptr<MediaGraph>& out) {
    out = GstMediaGraph::Create(m_windows, m_audioSink);
    return S_OK;
}

HResult GstMediaGraphFactory::MeasureDuration(const std::string& path, std::int64_t& length) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return VFW_E_NOT_FOUND;
    }
    const std::vector<std::string> uris = gst::FileUris(path);
    if (uris.empty()) {
        return VFW_E_NOT_FOUND;
    }
    GError* error = nullptr;
    GstDiscoverer* discoverer = gst_discoverer_new(kDiscoverTimeout, &error);
    g_clear_error(&error);
    if (discoverer == nullptr) {
        return E_FAIL;
    }
    HResult hr = VFW_E_CANNOT_RENDER;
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
            const auto units = static_cast<std::int64_t>(duration / 100);
            if (GST_CLOCK_TIME_IS_VALID(duration) && units > 0) {
                length = units;
                hr = S_OK;
            } else {
                lengthMissing = true;
            }
        }
        gst_discoverer_info_unref(info);
        if (!lengthMissing) {
            break;
        }
    }
    g_object_unref(discoverer);
    return hr;
}

}  // namespace korvane
