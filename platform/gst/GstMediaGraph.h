#pragma once

// One media session on GStreamer: a playbin whose audio goes to the configured sink and whose
// video frames go to an appsink.
//
// Threads: everything runs on the user-interface thread except the bus's sync handler and the
// appsink's callbacks, which GStreamer calls on its streaming threads. The bus handler only notes
// an error (guarded by a mutex) and posts the end-of-stream and error callbacks through the event
// loop. The appsink's callbacks only put the newest frame into a shared slot (guarded by its
// mutex) and post one call that paints it; a frame not painted yet is dropped for a newer one.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/EventLoop.h"
#include "platform/MediaBackend.h"
#include "platform/gst/GstMediaGraphFactory.h"

namespace korvane {

namespace gst {
class RawPcmFeeder;
}

class GstMediaGraph final : public MediaSession {
  public:
    // GStreamer must be initialised (GstMediaGraphFactory does it). The callbacks are posted
    // through events.
    GstMediaGraph(EventLoop& events, std::string audioSinkDescription, MediaCallbacks callbacks,
                  GstWaits waits = {});
    ~GstMediaGraph() override;

    GstMediaGraph(const GstMediaGraph&) = delete;
    GstMediaGraph& operator=(const GstMediaGraph&) = delete;

    // Builds the playback chain for the file and cues it; false when it cannot be played.
    bool RenderFile(const std::string& path);
    // As RenderFile, but plays the source's sample bytes from the file at path as they are, with
    // the format given, without reading the file's header; a format that cannot be played that
    // way is rendered as RenderFile(path) would.
    bool RenderRawPcm(const std::string& path, const RawPcmSource& source);

    // What the streaming threads leave for the user-interface thread: the newest frame not yet
    // painted, and whether a call to paint it is on its way. The sink is user-interface thread
    // only.
    struct FrameSlot {
        ~FrameSlot();
        std::mutex mutex;
        GstSample* newest = nullptr;
        bool paintPosted = false;
        VideoSink* sink = nullptr;
    };

    // MediaSession
    bool Play() override;
    bool Pause() override;
    bool Stop() override;
    std::int64_t CurrentPosition() override;
    std::int64_t StopPosition() override;
    bool Seek(std::int64_t position) override;
    bool SeekRange(std::int64_t start, std::int64_t end) override;
    bool SetRate(double rate) override;
    std::optional<VideoSize> GetVideoSize() override;
    void SetVideoSink(VideoSink* sink) override;
    AudioOutput GetAudioOutput() override { return audioOutput_; }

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
    // The appsink's callbacks (streaming threads) and the posted call that paints (UI thread).
    static GstFlowReturn OnNewPreroll(GstAppSink* appsink, gpointer slot);
    static GstFlowReturn OnNewSample(GstAppSink* appsink, gpointer slot);
    static void KeepNewest(const std::shared_ptr<FrameSlot>& slot, GstSample* sample,
                           EventLoop& events);
    static void PaintNewest(const std::shared_ptr<FrameSlot>& slot);

    // Builds the pipeline for uri and cues it; releases it again when the file cannot be played.
    // lengthMissing: it was read without an error, but its length is unknown or zero.
    // rawFeeder, when given, supplies the sample bytes for the URI "appsrc://".
    bool TryRender(const std::string& uri, bool& lengthMissing,
                   const std::shared_ptr<gst::RawPcmFeeder>& rawFeeder = nullptr);
    bool BuildPipeline();
    void ReleasePipeline();
    // A flushing seek to positionNs at rate, the stream ending at stopNs (-1: at the end of the
    // file); waits a little for the pipeline to settle.
    bool FlushingSeek(std::int64_t positionNs, double rate, std::int64_t stopNs);
    // A position in 100-ns units as nanoseconds, kept within the file.
    std::int64_t WithinFileNs(std::int64_t position) const;
    bool WaitForStateChange(GstClockTime timeout);
    void ReadVideoSize();

    EventLoop& events_;
    GstWaits waits_;
    const std::string audioSinkDescription_;
    // Shared with the calls posted to the user-interface thread, which do nothing once it is
    // gone.
    std::shared_ptr<const MediaCallbacks> callbacks_;

    // User-interface thread only.
    GstElement* pipeline_ = nullptr;   // the playbin, set while a file is rendered
    GstElement* videoSink_ = nullptr;  // an extra reference to the playbin's video sink
    GstBus* bus_ = nullptr;
    BusLink* busLink_ = nullptr;  // owned by the bus's sync handler
    bool hasVideo_ = false;
    AudioOutput audioOutput_ = AudioOutput::Device;
    std::int64_t durationNs_ = 0;
    std::int64_t lastPositionNs_ = 0;
    std::int64_t stopNs_ = -1;  // where the stream ends, -1 at the end of the file
    double rate_ = 1.0;
    int videoWidth_ = 0;
    int videoHeight_ = 0;
    // Shared with the appsink's callbacks and the calls that paint; a new one per pipeline.
    std::shared_ptr<FrameSlot> frames_;

    // Shared with GStreamer's threads, under mutex_.
    std::mutex mutex_;
    bool errorSeen_ = false;
};

}  // namespace korvane
