#pragma once

// The media-graph factory of the program, on GStreamer. This header needs no GStreamer headers.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/MediaGraph.h"
#include "platform/Windows.h"

namespace korvane {

class GstMediaGraphFactory final : public MediaGraphFactory {
  public:
    // windows carries the graphs' event notifications (posted from GStreamer's threads).
    // audioSink is a GStreamer description of the audio output, e.g. "autoaudiosink" or, for
    // tests, "fakesink sync=true". Initialises GStreamer on first use.
    explicit GstMediaGraphFactory(WindowSystem& windows, std::string audioSink = "autoaudiosink");

    HResult CreateGraph(std::shared_ptr<MediaGraph>& out) override;
    // Asks GstDiscoverer; nothing is kept after it returns.
    HResult MeasureDuration(const std::string& path, std::int64_t& length) override;

  private:
    WindowSystem& m_windows;
    std::string m_audioSink;
};

}  // namespace korvane
