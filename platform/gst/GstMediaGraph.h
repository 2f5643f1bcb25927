#pragma once

// One media session on GStreamer: a playbin whose audio goes to the configured sink and whose
// video frames go to an appsink.
//
// Threads: everything runs on the user-interface thread except the bus's sync handler, which
// GStreamer calls on its streaming threads. That handler only notes an error (guarded by a mutex)
// and posts the end-of-stream and error callbacks through the event loop.

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MediaBackend.h"

namespace korvane {

class GstMediaGraph final : public MediaSession {
  public:
    // GStreamer must be initialised (GstMediaGraphFactory does it). The callbacks are posted
    // through events.
    GstMediaGraph(EventLoop& events, std::string audioSinkDescription, MediaCallbacks callbacks);
    ~GstMediaGraph() override;

    GstMediaGraph(const GstMediaGraph&) = delete;
    GstMediaGraph& operator=(const GstMediaGraph&) = delete;

    // Builds the playback chain for the file and cues it; false when it cannot be played.
    bool RenderFile(const std::string& path);

    // The appsink that receives the video frames (BGRx, newest one kept, older ones dropped), or
    // nullptr before a successful RenderFile or when the file has no video. Owned by the graph.
    GstElement* VideoAppSink() const { return m_hasVideo ? m_videoSink : nullptr; }

    // MediaSession
    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    std::int64_t CurrentPosition() override;
    std::int64_t StopPosition() override;
    bool Seek(std::int64_t position) override;
    bool SetRate(double rate) override;
    bool SetVolume(long hundredthsOfDecibel) override;
    std::optional<VideoSize> GetVideoSize() override;
    void SetVideoSink(VideoSink* sink) override;

  private:
    // What the bus's sync handler holds: the graph, until the graph lets go of its pipeline. The
    // bus frees it once the handler is removed and no call is under way.
    struct BusLink {
        std::mutex mutex;
        GstMediaGraph* graph = nullptr;
    };
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer link);
    void HandleBusMessage(GstMessage* message);  // any thread
    // Posts one of the callbacks (any thread); it runs only while the graph exists.
    void PostCallback(std::function<void()> MediaCallbacks::*which);
    bool ErrorSeen();

    // Builds the pipeline for uri and cues it; releases it again when the file cannot be played.
    // lengthMissing: it was read without an error, but its length is unknown or zero.
    bool TryRender(const std::string& uri, bool& lengthMissing);
    bool BuildPipeline();
    void ReleasePipeline();
    // A flushing seek to positionNs at rate; waits a little for the pipeline to settle.
    bool FlushingSeek(std::int64_t positionNs, double rate);
    bool WaitForStateChange(GstClockTime timeout);
    void ReadVideoSize();
    void ApplyVolume();

    EventLoop& m_events;
    const std::string m_audioSinkDescription;
    // Shared with the calls posted to the user-interface thread, which do nothing once it is
    // gone.
    std::shared_ptr<const MediaCallbacks> m_callbacks;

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
    VideoSink* m_frameSink = nullptr;

    // Shared with GStreamer's threads, under m_mutex.
    std::mutex m_mutex;
    bool m_errorSeen = false;
};

}  // namespace korvane
