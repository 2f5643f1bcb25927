/*
 * Opens playback sessions and measures file lengths on GStreamer. Opening builds a new graph and
 * hands it over only once it has rendered its source; measuring tries the file's URIs in turn
 * until one yields a usable length.
 */
#include "platform/gst/GstMediaGraphFactory.h"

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
    // The failed graph is destroyed on return, so the caller has nothing to release.
    if (!rendered) {
        return nullptr;
    }
    return graph;
}

std::optional<std::int64_t> GstMediaGraphFactory::MeasureLength(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    const std::vector<std::string> uris = gst::FileUris(path);
    if (uris.empty()) {
        return std::nullopt;
    }
    // An unknown or zero length means the file cannot be played; only then is the next URI tried.
    std::optional<std::int64_t> length;
    for (const std::string& uri : uris) {
        const gst::Discovered found = gst::Discover(uri, waits_.discoverMs);
        // Nanoseconds become 100-ns units: 1,500,000,000 gives 15,000,000, while a length below
        // 100 ns truncates to 0 and counts as missing.
        if (found.durationNs && *found.durationNs / 100 > 0) {
            length = static_cast<std::int64_t>(*found.durationNs / 100);
            break;
        }
        // A timed-out read also ends the search here, so the wait is not spent again on the next
        // URI.
        if (!found.read) {
            break;
        }
    }
    return length;
}

}  // namespace korvane
