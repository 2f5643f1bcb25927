#pragma once

// The media backend of the program, on GStreamer. This header needs no GStreamer headers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MediaBackend.h"

namespace korvane {

class GstMediaGraphFactory final : public MediaBackend {
  public:
    // events carries the sessions' callbacks (posted from GStreamer's threads). audioSink is a
    // GStreamer description of the audio output, e.g. "autoaudiosink" or, for tests,
    // "fakesink sync=true". Initialises GStreamer on first use.
    explicit GstMediaGraphFactory(EventLoop& events, std::string audioSink = "autoaudiosink");

    std::unique_ptr<MediaSession> Open(const MediaSource& source,
                                       MediaCallbacks callbacks) override;
    // Asks GstDiscoverer; nothing is kept after it returns.
    std::optional<std::int64_t> MeasureLength(const std::string& path) override;

  private:
    EventLoop& m_events;
    std::string m_audioSink;
};

}  // namespace korvane
