#include "platform/gst/GstAudioDecoder.h"

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/gst/GstRawPcmSource.h"
#include "platform/gst/GstRuntime.h"

namespace korvane {

namespace {

// How long a Read waits for the appsink before it looks at the bus and the stop flag again:
// the time a Stop takes at most to reach it.
constexpr GstClockTime kPollTime = 5 * GST_MSECOND;
// Decoded buffers the appsink holds before the decoder waits for the reader.
constexpr guint kQueuedBuffers = 8;
// What each audio decoder gathers into one buffer: a block-coded format otherwise gives a buffer a
// block (505 frames of IMA ADPCM), and the chain after it spends more on buffers than on sound.
constexpr gint64 kGatheredTime = 100 * static_cast<gint64>(GST_MSECOND);

void Gather(GstElement* element) {
    if (GST_IS_AUDIO_DECODER(element)) {
        g_object_set(element, "min-latency", kGatheredTime, nullptr);
    }
}

// Makes every audio decoder of the pipeline gather its output: those it holds now and those
// decodebin adds later, however deep.
void GatherDecodedOutput(GstElement* pipeline) {
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    gst_iterator_foreach(
        elements,
        [](const GValue* value, gpointer /*data*/) {
            Gather(GST_ELEMENT(g_value_get_object(value)));
        },
        nullptr);
    gst_iterator_free(elements);
    g_signal_connect(pipeline, "deep-element-added",
                     G_CALLBACK(+[](GstBin* /*bin*/, GstBin* /*sub*/, GstElement* element,
                                    gpointer /*data*/) { Gather(element); }),
                     nullptr);
}

class GstAudioDecoding final : public AudioDecoding {
  public:
    GstAudioDecoding(GstElement* pipeline, GstElement* sink, int channels)
        : pipeline_(pipeline),
          sink_(sink),
          bus_(gst_element_get_bus(pipeline)),
          frameBytes_(static_cast<std::size_t>(channels) * 2) {}

    ~GstAudioDecoding() override {
        ReleaseSample();
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(bus_);
        gst_object_unref(sink_);
        gst_object_unref(pipeline_);
    }
    GstAudioDecoding(const GstAudioDecoding&) = delete;
    GstAudioDecoding& operator=(const GstAudioDecoding&) = delete;

    std::int64_t Read(std::int16_t* out, std::int64_t maxFrames) override {
        while (ended_ == 0) {
            if (stop_.load(std::memory_order_relaxed) || Failed()) {
                ended_ = -1;
                break;
            }
            if (sample_ != nullptr && offset_ < map_.size) {
                const std::size_t frames = std::min<std::size_t>(
                    (map_.size - offset_) / frameBytes_, static_cast<std::size_t>(maxFrames));
                if (frames > 0) {
                    std::memcpy(out, map_.data + offset_, frames * frameBytes_);
                    offset_ += frames * frameBytes_;
                    return static_cast<std::int64_t>(frames);
                }
            }
            ReleaseSample();
            GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), kPollTime);
            if (sample != nullptr) {
                TakeSample(sample);
            } else if (gst_app_sink_is_eos(GST_APP_SINK(sink_))) {
                ended_ = Failed() ? -1 : 1;
            }
        }
        return ended_ > 0 ? 0 : ended_;
    }

    void Stop() override { stop_.store(true, std::memory_order_relaxed); }

  private:
    // An error on the bus: the file is not sound, or could not be read or decoded.
    bool Failed() {
        if (!failed_) {
            if (GstMessage* message = gst_bus_pop_filtered(bus_, GST_MESSAGE_ERROR)) {
                gst_message_unref(message);
                failed_ = true;
            }
        }
        return failed_;
    }

    void TakeSample(GstSample* sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer == nullptr || !gst_buffer_map(buffer, &map_, GST_MAP_READ)) {
            gst_sample_unref(sample);
            return;
        }
        sample_ = sample;
        offset_ = 0;
    }

    void ReleaseSample() {
        if (sample_ != nullptr) {
            gst_buffer_unmap(gst_sample_get_buffer(sample_), &map_);
            gst_sample_unref(sample_);
            sample_ = nullptr;
        }
    }

    GstElement* const pipeline_;
    GstElement* const sink_;
    GstBus* const bus_;
    const std::size_t frameBytes_;
    std::atomic<bool> stop_{false};
    bool failed_ = false;
    int ended_ = 0;  // 1 at the end of the sound, -1 once failed or stopped
    GstSample* sample_ = nullptr;
    GstMapInfo map_{};
    std::size_t offset_ = 0;  // bytes of sample_ already handed out
};

GstCaps* FramesCaps(const DecodeRequest& request) {
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(S16),
                                        "layout", G_TYPE_STRING, "interleaved", "channels",
                                        G_TYPE_INT, request.channels, nullptr);
    if (request.sampleRate > 0 && request.sampleRate <= G_MAXINT) {
        gst_caps_set_simple(caps, "rate", G_TYPE_INT, static_cast<gint>(request.sampleRate),
                            nullptr);
    }
    return caps;
}

// Whether the file begins as a RIFF, RF64 or BW64 WAVE file.
bool IsWaveFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<char, 12> head{};
    if (!file.read(head.data(), head.size())) {
        return false;
    }
    const std::string_view kind(head.data(), 4);
    return (kind == "RIFF" || kind == "RF64" || kind == "BW64") &&
           std::string_view(head.data() + 8, 4) == "WAVE";
}

// ADPCM blocks go straight to the decoder. A WAV file is parsed from the file pushed through a
// queue: in pull mode the parser would also read the chunks after the sample data, where an
// incomplete one ends the stream before any sample. Anything else is pulled by its demuxer:
// pushed, the Ogg demuxer seeks back for the length after sending the headers, and that seek
// racing the headers sometimes hands the video decoder its first header twice, which fails the
// whole pipeline before the sound is decoded.
const char* PipelineFor(bool blocks, const std::string& path) {
    if (blocks) {
        return "appsrc name=src ! adpcmdec ! audioconvert ! audioresample"
               " ! capsfilter name=frames ! appsink name=sink";
    }
    if (IsWaveFile(path)) {
        return "filesrc name=src ! queue ! decodebin ! audioconvert ! audioresample"
               " ! capsfilter name=frames ! appsink name=sink";
    }
    return "filesrc name=src ! decodebin ! audioconvert ! audioresample"
           " ! capsfilter name=frames ! appsink name=sink";
}

}  // namespace

GstAudioDecoders::GstAudioDecoders() {
    gst::EnsureInitialized();
}

std::unique_ptr<AudioDecoding> GstAudioDecoders::Open(const DecodeRequest& request) {
    if (request.channels < 1 || request.channels > 64 || request.source.path.empty()) {
        return nullptr;
    }
    std::shared_ptr<gst::RawPcmFeeder> feeder;
    const auto& samples = request.source.samples;
    if (samples &&
        (samples->formatTag == kWaveFormatImaAdpcm || samples->formatTag == kWaveFormatMsAdpcm)) {
        feeder = gst::RawPcmFeeder::Open(request.source.path, *samples);
    }
    const char* const description = PipelineFor(feeder != nullptr, request.source.path);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description, &error);
    if (pipeline != nullptr) {
        GatherDecodedOutput(pipeline);
    }
    if (error != nullptr) {
        g_error_free(error);
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        return nullptr;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* frames = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    if (feeder) {
        feeder->FeedInto(source);
    } else {
        g_object_set(source, "location", request.source.path.c_str(), nullptr);
    }
    GstCaps* caps = FramesCaps(request);
    g_object_set(frames, "caps", caps, nullptr);
    gst_caps_unref(caps);
    g_object_set(sink, "sync", FALSE, "max-buffers", kQueuedBuffers, "enable-last-sample", FALSE,
                 nullptr);
    gst_object_unref(source);
    gst_object_unref(frames);
    // A file that can not be opened fails here, at once.
    auto decoding = std::make_unique<GstAudioDecoding>(pipeline, sink, request.channels);
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        return nullptr;
    }
    return decoding;
}

}  // namespace korvane
