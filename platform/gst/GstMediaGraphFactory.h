#pragma once

// The media backend of the program, on GStreamer. This header needs no GStreamer headers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MediaBackend.h"

namespace korvane {

// How long the graph waits for GStreamer before it gives up, in milliseconds. Opening, measuring
// and seeking a local file take milliseconds; these only bound a stuck pipeline.
struct GstWaits {
    std::uint32_t prerollMs = 5000;   // a file's first frames reaching the sinks
    std::uint32_t discoverMs = 5000;  // measuring a file's length
    std::uint32_t seekMs = 2000;      // the pipeline settling at a new position
};

class GstMediaGraphFactory final : public MediaBackend {
  public:
    // events carries the sessions' callbacks (posted from GStreamer's threads). audioSink is a
    // GStreamer description of the audio output, e.g. "autoaudiosink" or, for tests,
    // "fakesink sync=true". Initialises GStreamer on first use.
    explicit GstMediaGraphFactory(EventLoop& events, std::string audioSink = "autoaudiosink",
                                  GstWaits waits = {});

    std::unique_ptr<MediaSession> Open(const MediaSource& source,
                                       MediaCallbacks callbacks) override;
    // Asks GstDiscoverer; nothing is kept after it returns.
    std::optional<std::int64_t> MeasureLength(const std::string& path) override;

  private:
    EventLoop& events_;
    std::string audioSink_;
    GstWaits waits_;
};

}  // namespace korvane
