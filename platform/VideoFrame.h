#pragma once

#include <cstdint>
#include <span>

namespace korvane {

struct VideoSize {
    int width = 0;
    int height = 0;
    bool operator==(const VideoSize&) const = default;
};

// One picture of a video: rows of 4-byte pixels (blue, green, red, unused), stride bytes apart.
// The bytes are lent for the duration of the call that hands the frame over.
struct VideoFrame {
    VideoSize size;
    int stride = 0;
    std::span<const std::uint8_t> pixels;
};

// Receives the frames of a playing video on the user-interface thread.
class VideoSink {
  public:
    virtual ~VideoSink() = default;
    virtual void ShowFrame(const VideoFrame& frame) = 0;
};

}  // namespace korvane
