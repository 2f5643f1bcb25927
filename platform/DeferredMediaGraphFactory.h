#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/MediaGraph.h"

namespace korvane {

// Stands in for a media-graph factory that can only be made later: the GStreamer factory posts
// its events through the window system, which the Qt platform creates, and the platform in turn
// is given the media factory. Calls before Attach fail with E_UNEXPECTED.
class DeferredMediaGraphFactory final : public MediaGraphFactory {
  public:
    void Attach(std::unique_ptr<MediaGraphFactory> factory) { factory_ = std::move(factory); }

    HResult CreateGraph(std::shared_ptr<MediaGraph>& out) override {
        return factory_ ? factory_->CreateGraph(out) : E_UNEXPECTED;
    }
    HResult MeasureDuration(const std::string& path, std::int64_t& length) override {
        return factory_ ? factory_->MeasureDuration(path, length) : E_UNEXPECTED;
    }

  private:
    std::unique_ptr<MediaGraphFactory> factory_;
};

}  // namespace korvane
