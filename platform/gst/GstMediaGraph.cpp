#include "platform/gst/GstMediaGraph.h"

#include <gst/video/video.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/gst/GstAudioOutput.h"
#include "platform/gst/GstRawPcmSource.h"
#include "platform/gst/GstRuntime.h"

namespace korvane {

namespace {

// GStreamer counts in nanoseconds, the graph's callers in 100-ns units.
constexpr std::int64_t kNsPerUnit = 100;
// playbin's GST_PLAY_FLAG_SOFT_VOLUME (its flags type is not in a public header).
constexpr guint kPlayFlagSoftVolume = 1u << 4;

// What the appsink's callbacks hold: the frame slot and the loop that the paint is posted to. The
// appsink frees it with itself.
struct FrameLink {
    std::shared_ptr<GstMediaGraph::FrameSlot> slot;
    EventLoop* events;
};

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

GstMediaGraph::GstMediaGraph(EventLoop& events, std::string audioSinkDescription,
                             MediaCallbacks callbacks, GstWaits waits)
    : events_(events),
      waits_(waits),
      audioSinkDescription_(std::move(audioSinkDescription)),
      callbacks_(std::make_shared<const MediaCallbacks>(std::move(callbacks))),
      frames_(std::make_shared<FrameSlot>()) {}

GstMediaGraph::~GstMediaGraph() {
    frames_->sink = nullptr;  // a paint still on its way finds no one to paint for
    ReleasePipeline();
}

GstMediaGraph::FrameSlot::~FrameSlot() {
    if (newest != nullptr) {
        gst_sample_unref(newest);
    }
}

// ---------------------------------------------------------------------------------------------
// Building and releasing the pipeline

bool GstMediaGraph::RenderFile(const std::string& path) {
    if (pipeline_ != nullptr) {
        return false;  // one file per graph
    }
    if (!IsRegularFile(path)) {
        return false;
    }
    const std::vector<std::string> uris = gst::FileUris(path);
    // The next URI is tried only when a file was read without an error but showed no length.
    for (const std::string& uri : uris) {
        bool lengthMissing = false;
        if (TryRender(uri, lengthMissing)) {
            return true;
        }
        if (!lengthMissing) {
            break;
        }
    }
    return false;
}

// Sample bytes handed over directly: the parser, which reads the header's 32-bit sizes, is left
// out of the way.
bool GstMediaGraph::RenderRawPcm(const std::string& path, const RawPcmSource& source) {
    if (pipeline_ != nullptr) {
        return false;  // one file per graph
    }
    if (!IsRegularFile(path)) {
        return false;
    }
    const std::shared_ptr<gst::RawPcmFeeder> feeder = gst::RawPcmFeeder::Open(path, source);
    if (!feeder) {
        return RenderFile(path);
    }
    if (feeder->Duration() == 0) {
        return false;  // not one whole frame
    }
    bool lengthMissing = false;
    return TryRender("appsrc://", lengthMissing, feeder);
}

bool GstMediaGraph::TryRender(const std::string& uri, bool& lengthMissing,
                              const std::shared_ptr<gst::RawPcmFeeder>& rawFeeder) {
    {
        std::lock_guard lock(mutex_);
        errorSeen_ = false;
    }
    if (!BuildPipeline()) {
        ReleasePipeline();
        return false;
    }
    g_object_set(pipeline_, "uri", uri.c_str(), nullptr);
    if (rawFeeder) {
        gst::RawPcmFeeder::ConnectTo(pipeline_, rawFeeder);
    }

    // Cue the file: PAUSED makes every sink hold its first buffer. An error on the bus, a preroll
    // that does not finish, or a length that is unknown or zero means the file cannot be played.
    bool playable = gst_element_set_state(pipeline_, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
    playable = playable && gst_element_get_state(pipeline_, nullptr, nullptr,
                                                 GstClockTime{waits_.prerollMs} * GST_MSECOND) ==
                               GST_STATE_CHANGE_SUCCESS;
    playable = playable && !ErrorSeen();
    gint64 duration = 0;
    if (playable &&
        !(gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0)) {
        // The parser may learn the length only further on (an MP3 whose head gives none): the
        // discoverer reads on until it knows.
        const gst::Discovered found =
            rawFeeder ? gst::Discovered{} : gst::Discover(uri, waits_.discoverMs);
        duration = found.durationNs ? static_cast<gint64>(*found.durationNs) : 0;
        playable = duration > 0;
        lengthMissing = !playable;
    }
    if (!playable) {
        ReleasePipeline();
        return false;
    }
    durationNs_ = duration;
    lastPositionNs_ = 0;
    stopNs_ = -1;
    rate_ = 1.0;

    GstElement* audioSink = nullptr;
    g_object_get(pipeline_, "audio-sink", &audioSink, nullptr);
    audioOutput_ =
        gst::PlaysIntoFallbackSink(audioSink) ? AudioOutput::Silent : AudioOutput::Device;
    if (audioSink != nullptr) {
        gst_object_unref(audioSink);
    }

    gint videoStreams = 0;
    g_object_get(pipeline_, "n-video", &videoStreams, nullptr);
    hasVideo_ = videoStreams > 0;
    if (hasVideo_) {
        ReadVideoSize();
    }
    return true;
}

bool GstMediaGraph::BuildPipeline() {
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    if (playbin == nullptr) {
        return false;
    }
    pipeline_ = GST_ELEMENT(gst_object_ref_sink(playbin));
    bus_ = gst_element_get_bus(pipeline_);
    busLink_ = new BusLink;
    busLink_->graph = this;
    gst_bus_set_sync_handler(bus_, &GstMediaGraph::OnBusMessage, busLink_,
                             [](gpointer link) { delete static_cast<BusLink*>(link); });

    // No volume control: playbin's soft volume would keep its volume element alive after the
    // pipeline is gone (1.22 as built here), one per graph.
    guint flags = 0;
    g_object_get(pipeline_, "flags", &flags, nullptr);
    g_object_set(pipeline_, "flags", flags & ~kPlayFlagSoftVolume, nullptr);

    GError* error = nullptr;
    GstElement* audioSink =
        gst_parse_bin_from_description(audioSinkDescription_.c_str(), TRUE, &error);
    if (audioSink != nullptr) {
        gst_object_ref_sink(audioSink);
    }
    const bool audioOk = audioSink != nullptr && error == nullptr;
    g_clear_error(&error);
    if (!audioOk) {
        if (audioSink != nullptr) {
            gst_object_unref(audioSink);
        }
        return false;
    }
    g_object_set(pipeline_, "audio-sink", audioSink, nullptr);
    gst_object_unref(audioSink);

    // Video frames wait in an appsink for the preview window to fetch them. Only the newest frame
    // is kept, and the end of the stream does not wait for anyone to take the frames, so playback
    // runs on whether or not they are painted.
    GstElement* videoSink = gst_element_factory_make("appsink", "korvane-video");
    if (videoSink == nullptr) {
        return false;
    }
    videoSink_ = GST_ELEMENT(gst_object_ref_sink(videoSink));
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr);
    g_object_set(videoSink_, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", TRUE,
                 "wait-on-eos", FALSE, "emit-signals", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks frameCallbacks{};
    frameCallbacks.new_preroll = &GstMediaGraph::OnNewPreroll;
    frameCallbacks.new_sample = &GstMediaGraph::OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(videoSink_), &frameCallbacks,
                               new FrameLink{frames_, &events_},
                               [](gpointer link) { delete static_cast<FrameLink*>(link); });
    g_object_set(pipeline_, "video-sink", videoSink_, nullptr);
    return true;
}

void GstMediaGraph::ReleasePipeline() {
    // From here on no bus message reaches this graph, whichever thread posts it.
    if (busLink_ != nullptr) {
        std::lock_guard lock(busLink_->mutex);
        busLink_->graph = nullptr;
    }
    if (pipeline_ != nullptr) {
        // NULL stops and joins every streaming thread.
        gst_element_set_state(pipeline_, GST_STATE_NULL);
    }
    {
        // A frame of this pipeline that was never painted goes with it.
        std::lock_guard lock(frames_->mutex);
        if (frames_->newest != nullptr) {
            gst_sample_unref(frames_->newest);
            frames_->newest = nullptr;
        }
    }
    if (bus_ != nullptr) {
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);  // frees busLink_
        busLink_ = nullptr;
        gst_object_unref(bus_);
        bus_ = nullptr;
    }
    if (videoSink_ != nullptr) {
        gst_object_unref(videoSink_);
        videoSink_ = nullptr;
    }
    if (pipeline_ != nullptr) {
        gst_object_unref(pipeline_);
        pipeline_ = nullptr;
    }
    hasVideo_ = false;
    audioOutput_ = AudioOutput::Device;
    durationNs_ = 0;
    lastPositionNs_ = 0;
    stopNs_ = -1;
    videoWidth_ = 0;
    videoHeight_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Playing

bool GstMediaGraph::Play() {
    return pipeline_ != nullptr &&
           gst_element_set_state(pipeline_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

bool GstMediaGraph::Pause() {
    return pipeline_ != nullptr &&
           gst_element_set_state(pipeline_, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

// Stopped means at rest but still seekable: callers stop, then seek to the start and cue. READY
// would close the file and refuse seeks, so the pipeline stays in PAUSED at its position.
bool GstMediaGraph::Stop() {
    return Pause();
}

// ---------------------------------------------------------------------------------------------
// Positions (100-ns units)

std::int64_t GstMediaGraph::StopPosition() {
    if (pipeline_ == nullptr) {
        return 0;
    }
    gint64 duration = 0;
    if (gst_element_query_duration(pipeline_, GST_FORMAT_TIME, &duration) && duration > 0) {
        durationNs_ = duration;
    }
    return durationNs_ / kNsPerUnit;
}

std::int64_t GstMediaGraph::CurrentPosition() {
    if (pipeline_ == nullptr) {
        return 0;
    }
    // While a seek settles the sinks cannot answer; the last known position (or the seek's
    // target) stands in for it.
    gint64 current = 0;
    if (gst_element_query_position(pipeline_, GST_FORMAT_TIME, &current) && current >= 0) {
        lastPositionNs_ = current;
    }
    if (durationNs_ > 0 && lastPositionNs_ > durationNs_) {
        lastPositionNs_ = durationNs_;
    }
    return lastPositionNs_ / kNsPerUnit;
}

std::int64_t GstMediaGraph::WithinFileNs(std::int64_t position) const {
    const std::int64_t units = std::clamp<std::int64_t>(position, 0, durationNs_ / kNsPerUnit);
    return units * kNsPerUnit;
}

bool GstMediaGraph::Seek(std::int64_t position) {
    if (pipeline_ == nullptr) {
        return false;
    }
    return FlushingSeek(WithinFileNs(position), rate_, -1);
}

bool GstMediaGraph::SeekRange(std::int64_t start, std::int64_t end) {
    if (pipeline_ == nullptr) {
        return false;
    }
    const std::int64_t startNs = WithinFileNs(start);
    const std::int64_t endNs = WithinFileNs(end);
    if (endNs <= startNs) {
        return false;
    }
    return FlushingSeek(startNs, rate_, endNs);
}

bool GstMediaGraph::SetRate(double rate) {
    if (pipeline_ == nullptr) {
        return false;
    }
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        return false;  // forward playback only
    }
    if (rate == rate_) {
        return true;  // nothing to change; a seek would only interrupt the sound
    }
    gint64 current = 0;
    if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &current) || current < 0) {
        current = lastPositionNs_;
    }
    if (!FlushingSeek(current, rate, stopNs_)) {
        return false;
    }
    rate_ = rate;
    return true;
}

bool GstMediaGraph::FlushingSeek(std::int64_t positionNs, double rate, std::int64_t stopNs) {
    // The stop is always set: -1 lifts the end of a range played before.
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (!gst_element_seek(pipeline_, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, positionNs,
                          GST_SEEK_TYPE_SET, stopNs)) {
        return false;  // refused: the file cannot seek there
    }
    lastPositionNs_ = positionNs;
    stopNs_ = stopNs;
    // A flushing seek makes the sinks preroll again; waiting for that keeps the next position
    // query exact. A pipeline that does not settle in time has still accepted the seek.
    return WaitForStateChange(GstClockTime{waits_.seekMs} * GST_MSECOND);
}

bool GstMediaGraph::WaitForStateChange(GstClockTime timeout) {
    // Still settling (ASYNC) counts as accepted.
    return gst_element_get_state(pipeline_, nullptr, nullptr, timeout) != GST_STATE_CHANGE_FAILURE;
}

// ---------------------------------------------------------------------------------------------
// The bus: end of stream and errors

GstBusSyncReply GstMediaGraph::OnBusMessage(GstBus* /*bus*/, GstMessage* message, gpointer link) {
    auto* busLink = static_cast<BusLink*>(link);
    {
        std::lock_guard lock(busLink->mutex);
        if (busLink->graph != nullptr) {
            busLink->graph->HandleBusMessage(message);
        }
    }
    // Nobody pops the bus: every message ends here (a dropped message is the handler's to unref).
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GstMediaGraph::HandleBusMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            PostCallback(&MediaCallbacks::endOfStream);
            break;
        case GST_MESSAGE_ERROR: {
            std::lock_guard lock(mutex_);
            errorSeen_ = true;
        }
            PostCallback(&MediaCallbacks::error);
            break;
        default:
            break;
    }
}

void GstMediaGraph::PostCallback(std::function<void()> MediaCallbacks::*which) {
    // Only the shared callbacks are touched here; the posted call finds them gone once the graph
    // is.
    std::weak_ptr<const MediaCallbacks> weak = callbacks_;
    events_.Post([weak, which] {
        if (const std::shared_ptr<const MediaCallbacks> callbacks = weak.lock()) {
            if (const std::function<void()>& callback = (*callbacks).*which; callback) {
                callback();
            }
        }
    });
}

bool GstMediaGraph::ErrorSeen() {
    std::lock_guard lock(mutex_);
    return errorSeen_;
}

// ---------------------------------------------------------------------------------------------
// Video

std::optional<VideoSize> GstMediaGraph::GetVideoSize() {
    if (!hasVideo_) {
        return std::nullopt;
    }
    if (videoWidth_ <= 0 || videoHeight_ <= 0) {
        ReadVideoSize();
    }
    // A video whose size is not known yet still counts as video, of no size.
    return VideoSize{std::max(videoWidth_, 0), std::max(videoHeight_, 0)};
}

void GstMediaGraph::SetVideoSink(VideoSink* sink) {
    frames_->sink = sink;
}

GstFlowReturn GstMediaGraph::OnNewPreroll(GstAppSink* appsink, gpointer link) {
    // The first frame after opening or seeking shows while the video is paused.
    const auto* frameLink = static_cast<const FrameLink*>(link);
    if (GstSample* sample = gst_app_sink_pull_preroll(appsink)) {
        KeepNewest(frameLink->slot, sample, *frameLink->events);
    }
    return GST_FLOW_OK;
}

GstFlowReturn GstMediaGraph::OnNewSample(GstAppSink* appsink, gpointer link) {
    const auto* frameLink = static_cast<const FrameLink*>(link);
    if (GstSample* sample = gst_app_sink_pull_sample(appsink)) {
        KeepNewest(frameLink->slot, sample, *frameLink->events);
    }
    return GST_FLOW_OK;
}

// Streaming thread: never waits for the user-interface thread. The sample keeps the decoded
// buffer alive until it is painted (or dropped); nothing is copied here.
void GstMediaGraph::KeepNewest(const std::shared_ptr<FrameSlot>& slot, GstSample* sample,
                               EventLoop& events) {
    GstSample* stale = nullptr;
    bool post = false;
    {
        std::lock_guard lock(slot->mutex);
        stale = std::exchange(slot->newest, sample);
        post = !std::exchange(slot->paintPosted, true);
    }
    if (stale != nullptr) {
        gst_sample_unref(stale);
    }
    if (post) {
        std::weak_ptr<FrameSlot> weak = slot;
        events.Post([weak] {
            if (const std::shared_ptr<FrameSlot> alive = weak.lock()) {
                PaintNewest(alive);
            }
        });
    }
}

// User-interface thread: the sink gets the buffer's own bytes, mapped for the call.
void GstMediaGraph::PaintNewest(const std::shared_ptr<FrameSlot>& slot) {
    GstSample* sample = nullptr;
    {
        std::lock_guard lock(slot->mutex);
        sample = std::exchange(slot->newest, nullptr);
        slot->paintPosted = false;
    }
    if (sample == nullptr) {
        return;
    }
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (slot->sink != nullptr && caps != nullptr && buffer != nullptr &&
        gst_video_info_from_caps(&info, caps)) {
        GstVideoFrame mapped;
        if (gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
            const int width = GST_VIDEO_FRAME_WIDTH(&mapped);
            const int height = GST_VIDEO_FRAME_HEIGHT(&mapped);
            const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
            const auto* pixels =
                static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
            VideoFrame frame;
            frame.size = VideoSize{width, height};
            frame.stride = stride;
            frame.pixels = std::span<const std::uint8_t>(
                pixels, static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
            slot->sink->ShowFrame(frame);
            gst_video_frame_unmap(&mapped);
        }
    }
    gst_sample_unref(sample);
}

// The native size is the decoded stream's size with its pixel aspect applied: wide pixels widen
// the picture, tall pixels make it taller.
void GstMediaGraph::ReadVideoSize() {
    GstPad* pad = nullptr;
    g_signal_emit_by_name(pipeline_, "get-video-pad", 0, &pad);
    if (pad == nullptr) {
        return;
    }
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    if (caps == nullptr) {
        return;
    }
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    gint width = 0;
    gint height = 0;
    gint parN = 1;
    gint parD = 1;
    if (s != nullptr && gst_structure_get_int(s, "width", &width) &&
        gst_structure_get_int(s, "height", &height) && width > 0 && height > 0) {
        if (!gst_structure_get_fraction(s, "pixel-aspect-ratio", &parN, &parD) || parN <= 0 ||
            parD <= 0) {
            parN = parD = 1;
        }
        if (parN > parD) {
            width = static_cast<gint>(
                gst_util_uint64_scale_int(static_cast<guint64>(width), parN, parD));
        } else if (parN < parD) {
            height = static_cast<gint>(
                gst_util_uint64_scale_int(static_cast<guint64>(height), parD, parN));
        }
        videoWidth_ = width;
        videoHeight_ = height;
    }
    gst_caps_unref(caps);
}

}  // namespace korvane
