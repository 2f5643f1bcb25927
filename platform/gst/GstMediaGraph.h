#pragma once

// One media graph on GStreamer: a playbin whose audio goes to the configured sink and whose video
// frames go to an appsink. It implements every interface of the graph itself; the objects handed
// out by the Query calls share ownership of it.
//
// Threads: everything runs on the user-interface thread except the bus's sync handler, which
// GStreamer calls on its streaming threads. That handler only appends to the event queue (guarded
// by a mutex) and posts the notification message through WindowSystem::PostMessage.

#include <gst/gst.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/MediaGraph.h"
#include "platform/Windows.h"

namespace korvane {

class GstMediaGraph final : public MediaGraph,
                            public MediaControl,
                            public MediaSeeking,
                            public MediaEvents,
                            public VideoWindow,
                            public BasicVideo,
                            public BasicAudio,
                            public std::enable_shared_from_this<GstMediaGraph> {
  public:
    // GStreamer must be initialised (GstMediaGraphFactory does it).
    static std::shared_ptr<GstMediaGraph> Create(WindowSystem& windows,
                                                 std::string audioSinkDescription);
    ~GstMediaGraph() override;

    GstMediaGraph(const GstMediaGraph&) = delete;
    GstMediaGraph& operator=(const GstMediaGraph&) = delete;

    // The appsink that receives the video frames (BGRx, newest one kept, older ones dropped), or
    // nullptr before a successful RenderFile or when the file has no video. Owned by the graph.
    GstElement* VideoSink() const { return m_hasVideo ? m_videoSink : nullptr; }

    // MediaGraph
    HResult RenderFile(const std::string& path) override;
    HResult QueryMediaControl(std::shared_ptr<MediaControl>& out) override;
    HResult QueryMediaEvents(std::shared_ptr<MediaEvents>& out) override;
    HResult QueryMediaSeeking(std::shared_ptr<MediaSeeking>& out) override;
    HResult QueryVideoWindow(std::shared_ptr<VideoWindow>& out) override;
    HResult QueryBasicVideo(std::shared_ptr<BasicVideo>& out) override;
    HResult QueryBasicAudio(std::shared_ptr<BasicAudio>& out) override;

    // MediaControl
    HResult Run() override;
    HResult Pause() override;
    HResult Stop() override;

    // MediaSeeking
    HResult IsFormatSupported(TimeFormat format) override;
    HResult GetTimeFormat(TimeFormat& format) override;
    HResult SetTimeFormat(TimeFormat format) override;
    HResult GetStopPosition(std::int64_t& position) override;
    HResult GetCurrentPosition(std::int64_t& position) override;
    HResult SetPositions(std::int64_t current) override;
    HResult SetRate(double rate) override;

    // MediaEvents
    HResult SetNotifyWindow(WindowHandle window, unsigned message,
                            std::intptr_t instanceData) override;
    HResult GetEvent(MediaEvent& event, long timeoutMs) override;
    HResult FreeEventParams(const MediaEvent& event) override;

    // VideoWindow
    HResult GetVisible(bool& visible) override;
    HResult SetVisible(bool visible) override;
    HResult SetOwner(WindowHandle owner) override;
    HResult SetMessageDrain(WindowHandle drain) override;
    HResult SetWindowPosition(int left, int top, int width, int height) override;
    HResult GetWindowPosition(Rect& rect) override;
    HResult NotifyOwnerMessage(WindowHandle window, const Message& message) override;

    // BasicVideo
    HResult GetVideoSize(int& width, int& height) override;

    // BasicAudio
    HResult SetVolume(long hundredthsOfDecibel) override;

  private:
    GstMediaGraph(WindowSystem& windows, std::string audioSinkDescription);

    // What the bus's sync handler holds: the graph, until the graph lets go of its pipeline. The
    // bus frees it once the handler is removed and no call is under way.
    struct BusLink {
        std::mutex mutex;
        GstMediaGraph* graph = nullptr;
    };
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer link);
    void HandleBusMessage(GstMessage* message);  // any thread
    // Appends an event and posts the notification (any thread).
    void QueueEvent(const MediaEvent& event);
    bool ErrorSeen();

    // Builds the pipeline for uri and cues it; releases it again when the file cannot be played.
    // lengthMissing: it was read without an error, but its length is unknown or zero.
    HResult TryRender(const std::string& uri, bool& lengthMissing);
    HResult BuildPipeline();
    void ReleasePipeline();
    // A flushing seek to positionNs at rate; waits a little for the pipeline to settle.
    HResult Seek(std::int64_t positionNs, double rate);
    HResult WaitForStateChange(GstClockTime timeout);
    void ReadVideoSize();
    void ApplyVolume();

    WindowSystem& m_windows;
    const std::string m_audioSinkDescription;

    // User-interface thread only.
    GstElement* m_pipeline = nullptr;       // the playbin, set while a file is rendered
    GstElement* m_videoSink = nullptr;      // an extra reference to the playbin's video sink
    GstElement* m_volumeElement = nullptr;  // the volume in front of the audio sink
    GstBus* m_bus = nullptr;
    BusLink* m_busLink = nullptr;  // owned by the bus's sync handler
    bool m_hasVideo = false;
    std::int64_t m_durationNs = 0;
    std::int64_t m_lastPositionNs = 0;
    double m_rate = 1.0;
    double m_volume = 1.0;  // linear, as the volume element takes it
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    bool m_visible = true;
    WindowHandle m_owner = kNoWindow;
    WindowHandle m_drain = kNoWindow;
    Rect m_windowRect;

    // Shared with GStreamer's threads, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_eventQueued;
    std::deque<MediaEvent> m_events;
    bool m_errorSeen = false;
    WindowHandle m_notifyWindow = kNoWindow;
    unsigned m_notifyMessage = 0;
    std::intptr_t m_notifyData = 0;
};

}  // namespace korvane
