#pragma once

// The media-graph service: plays a file, reports positions in 100-nanosecond units, queues events
// and tells whether the file has video. A graph is reached through small interfaces obtained with
// Query*; each stays valid (and keeps the graph alive) until it is reset.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace korvane {

// Result codes: success is non-negative.
using HResult = std::int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);
inline constexpr HResult E_NOINTERFACE = static_cast<HResult>(0x80004002u);
inline constexpr HResult E_POINTER = static_cast<HResult>(0x80004003u);
inline constexpr HResult E_ABORT = static_cast<HResult>(0x80004004u);
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
inline constexpr HResult E_UNEXPECTED = static_cast<HResult>(0x8000FFFFu);
inline constexpr HResult VFW_E_CANNOT_RENDER = static_cast<HResult>(0x80040218u);
inline constexpr HResult VFW_E_NOT_FOUND = static_cast<HResult>(0x80040216u);
inline constexpr bool Succeeded(HResult hr) {
    return hr >= 0;
}
inline constexpr bool Failed(HResult hr) {
    return hr < 0;
}

// One second in the media-time unit.
inline constexpr std::int64_t kUnitsPerSecond = 10'000'000;

enum class TimeFormat { None, MediaTime, Frame, Sample, Byte };

// Event codes.
inline constexpr long EC_COMPLETE = 1;
inline constexpr long EC_USERABORT = 2;
inline constexpr long EC_ERRORABORT = 3;

struct MediaEvent {
    long code = 0;
    std::intptr_t param1 = 0;
    std::intptr_t param2 = 0;
};

class MediaControl {
  public:
    virtual ~MediaControl() = default;
    virtual HResult Run() = 0;
    virtual HResult Pause() = 0;
    virtual HResult Stop() = 0;
};

class MediaSeeking {
  public:
    virtual ~MediaSeeking() = default;
    virtual HResult IsFormatSupported(TimeFormat format) = 0;  // S_OK when supported
    virtual HResult GetTimeFormat(TimeFormat& format) = 0;
    virtual HResult SetTimeFormat(TimeFormat format) = 0;
    virtual HResult GetStopPosition(std::int64_t& position) = 0;
    virtual HResult GetCurrentPosition(std::int64_t& position) = 0;
    // Absolute current position; the stop position is left as it is.
    virtual HResult SetPositions(std::int64_t current) = 0;
    virtual HResult SetRate(double rate) = 0;
};

class MediaEvents {
  public:
    virtual ~MediaEvents() = default;
    // While events are queued, message is posted to window (kNoWindow: stop posting).
    virtual HResult SetNotifyWindow(WindowHandle window, unsigned message,
                                    std::intptr_t instanceData) = 0;
    // The next queued event; fails (E_ABORT) when the queue stays empty for timeoutMs.
    virtual HResult GetEvent(MediaEvent& event, long timeoutMs) = 0;
    virtual HResult FreeEventParams(const MediaEvent& event) = 0;
};

// The video output. For a graph without video every call fails with E_NOINTERFACE.
class VideoWindow {
  public:
    virtual ~VideoWindow() = default;
    virtual HResult GetVisible(bool& visible) = 0;
    virtual HResult SetVisible(bool visible) = 0;
    // The window the video is drawn in, and where its input goes (kNoWindow: none).
    virtual HResult SetOwner(WindowHandle owner) = 0;
    virtual HResult SetMessageDrain(WindowHandle drain) = 0;
    virtual HResult SetWindowPosition(int left, int top, int width, int height) = 0;
    virtual HResult GetWindowPosition(Rect& rect) = 0;
    virtual HResult NotifyOwnerMessage(WindowHandle window, const Message& message) = 0;
};

class BasicVideo {
  public:
    virtual ~BasicVideo() = default;
    // Native size in pixels, pixel aspect applied; E_NOINTERFACE without video.
    virtual HResult GetVideoSize(int& width, int& height) = 0;
};

class BasicAudio {
  public:
    virtual ~BasicAudio() = default;
    virtual HResult SetVolume(long hundredthsOfDecibel) = 0;  // 0 full, -10000 silent
};

// One graph per file.
class MediaGraph {
  public:
    virtual ~MediaGraph() = default;
    // Builds the playback chain for the file; fails when it cannot be played. The graph is left
    // built, cued and not running.
    virtual HResult RenderFile(const std::string& path) = 0;
    virtual HResult QueryMediaControl(std::shared_ptr<MediaControl>& out) = 0;
    virtual HResult QueryMediaEvents(std::shared_ptr<MediaEvents>& out) = 0;
    virtual HResult QueryMediaSeeking(std::shared_ptr<MediaSeeking>& out) = 0;
    virtual HResult QueryVideoWindow(std::shared_ptr<VideoWindow>& out) = 0;
    virtual HResult QueryBasicVideo(std::shared_ptr<BasicVideo>& out) = 0;
    virtual HResult QueryBasicAudio(std::shared_ptr<BasicAudio>& out) = 0;
};

class MediaGraphFactory {
  public:
    virtual ~MediaGraphFactory() = default;
    // A new, empty graph.
    virtual HResult CreateGraph(std::shared_ptr<MediaGraph>& out) = 0;
    // The length of a file in 100-ns units, measured without playing it and keeping nothing
    // afterwards.
    virtual HResult MeasureDuration(const std::string& path, std::int64_t& length) = 0;
};

}  // namespace korvane
