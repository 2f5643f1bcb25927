#include "platform/gst/GstRawPcmSource.h"

#include <fcntl.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvane::gst {

namespace {

// About 64 KiB a buffer, in whole frames.
constexpr std::uint64_t kBufferBytes = std::uint64_t{64} * 1024;

GstAudioFormat SampleFormat(const RawPcmSource& source) {
    if (source.channels == 0 || source.blockAlign == 0 ||
        source.blockAlign % source.channels != 0) {
        return GST_AUDIO_FORMAT_UNKNOWN;
    }
    const unsigned width = source.blockAlign / source.channels;  // bytes a sample fills
    if (source.bitsPerSample == 0 || source.bitsPerSample > width * 8) {
        return GST_AUDIO_FORMAT_UNKNOWN;
    }
    // Samples narrower than their container are stored in its top bits, so playing the whole
    // container gives the same sound.
    if (source.formatTag == kWaveFormatPcm) {
        switch (width) {
            case 1:
                return GST_AUDIO_FORMAT_U8;
            case 2:
                return GST_AUDIO_FORMAT_S16LE;
            case 3:
                return GST_AUDIO_FORMAT_S24LE;
            case 4:
                return GST_AUDIO_FORMAT_S32LE;
            default:
                return GST_AUDIO_FORMAT_UNKNOWN;
        }
    }
    if (source.formatTag == kWaveFormatIeeeFloat) {
        if (width == 4 && source.bitsPerSample == 32) {
            return GST_AUDIO_FORMAT_F32LE;
        }
        if (width == 8 && source.bitsPerSample == 64) {
            return GST_AUDIO_FORMAT_F64LE;
        }
    }
    return GST_AUDIO_FORMAT_UNKNOWN;
}

}  // namespace

GstCaps* RawPcmCaps(const RawPcmSource& source) {
    const GstAudioFormat format = SampleFormat(source);
    if (format == GST_AUDIO_FORMAT_UNKNOWN || source.sampleRate == 0 ||
        source.sampleRate > G_MAXINT || source.channels > 64) {
        return nullptr;
    }
    // The default channel positions: the WAV order for the usual layouts.
    GstAudioInfo info;
    gst_audio_info_set_format(&info, format, static_cast<gint>(source.sampleRate), source.channels,
                              nullptr);
    return gst_audio_info_to_caps(&info);
}

std::shared_ptr<RawPcmFeeder> RawPcmFeeder::Open(const std::string& path,
                                                 const RawPcmSource& source) {
    if (source.dataEnd < source.dataStart) {
        return nullptr;
    }
    GstCaps* caps = RawPcmCaps(source);
    if (caps == nullptr) {
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        gst_caps_unref(caps);
        return nullptr;
    }
    return std::shared_ptr<RawPcmFeeder>(new RawPcmFeeder(fd, source, caps));
}

RawPcmFeeder::RawPcmFeeder(int fd, const RawPcmSource& source, GstCaps* caps)
    : fd_(fd),
      dataStart_(source.dataStart),
      blockAlign_(source.blockAlign),
      frames_((source.dataEnd - source.dataStart) / source.blockAlign),
      sampleRate_(source.sampleRate),
      caps_(caps) {}

RawPcmFeeder::~RawPcmFeeder() {
    ::close(fd_);
    gst_caps_unref(caps_);
}

GstClockTime RawPcmFeeder::TimeOfFrame(std::uint64_t frame) const {
    return gst_util_uint64_scale(frame, GST_SECOND, sampleRate_);
}

GstClockTime RawPcmFeeder::Duration() const {
    return TimeOfFrame(frames_);
}

void RawPcmFeeder::ConnectTo(GstElement* playbin, const std::shared_ptr<RawPcmFeeder>& feeder) {
    g_signal_connect_data(
        playbin, "source-setup", G_CALLBACK(&RawPcmFeeder::OnSourceSetup),
        new std::shared_ptr<RawPcmFeeder>(feeder),
        [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<RawPcmFeeder>*>(data); },
        GConnectFlags{});
}

void RawPcmFeeder::OnSourceSetup(GstElement* /*playbin*/, GstElement* source, gpointer feeder) {
    if (GST_IS_APP_SRC(source)) {
        (*static_cast<std::shared_ptr<RawPcmFeeder>*>(feeder))->Configure(source);
    }
}

void RawPcmFeeder::Configure(GstElement* appsrc) {
    g_object_set(appsrc, "caps", caps_, "format", GST_FORMAT_TIME, "stream-type",
                 GST_APP_STREAM_TYPE_SEEKABLE, "duration", Duration(), nullptr);
    {
        std::lock_guard lock(mutex_);
        nextFrame_ = 0;
    }
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* src, guint /*length*/, gpointer self) {
        (*static_cast<std::shared_ptr<RawPcmFeeder>*>(self))->FeedOneBuffer(GST_ELEMENT(src));
    };
    callbacks.seek_data = [](GstAppSrc* /*src*/, guint64 position, gpointer self) -> gboolean {
        return (*static_cast<std::shared_ptr<RawPcmFeeder>*>(self))->SeekTo(position) ? TRUE
                                                                                      : FALSE;
    };
    gst_app_src_set_callbacks(
        GST_APP_SRC(appsrc), &callbacks, new std::shared_ptr<RawPcmFeeder>(shared_from_this()),
        [](gpointer data) { delete static_cast<std::shared_ptr<RawPcmFeeder>*>(data); });
}

bool RawPcmFeeder::SeekTo(GstClockTime position) {
    if (!GST_CLOCK_TIME_IS_VALID(position)) {
        return false;
    }
    // The frame that holds position; the sink clips what lies before it.
    const std::uint64_t frame = gst_util_uint64_scale(position, sampleRate_, GST_SECOND);
    std::lock_guard lock(mutex_);
    nextFrame_ = std::min(frame, frames_);
    return true;
}

void RawPcmFeeder::FeedOneBuffer(GstElement* appsrc) {
    std::unique_lock lock(mutex_);
    const std::uint64_t first = nextFrame_;
    const std::uint64_t count =
        std::min(frames_ - first, std::max<std::uint64_t>(1, kBufferBytes / blockAlign_));
    if (count == 0) {
        lock.unlock();
        gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
        return;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, count * blockAlign_, nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::uint64_t filled = 0;
    bool readError = false;
    while (filled < map.size) {
        const ssize_t got = ::pread(fd_, map.data + filled, map.size - filled,
                                    static_cast<off_t>(dataStart_ + first * blockAlign_ + filled));
        if (got > 0) {
            filled += static_cast<std::uint64_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            readError = got < 0;
            break;  // the file ended early: it shrank after it was measured
        }
    }
    gst_buffer_unmap(buffer, &map);
    const std::uint64_t framesRead = filled / blockAlign_;
    if (framesRead == 0) {
        gst_buffer_unref(buffer);
        nextFrame_ = frames_;  // nothing more can be read
        lock.unlock();
        if (readError) {
            GST_ELEMENT_ERROR(appsrc, RESOURCE, READ, ("Could not read the sample data."),
                              (nullptr));
        } else {
            gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
        }
        return;
    }
    gst_buffer_set_size(buffer, static_cast<gssize>(framesRead * blockAlign_));
    GST_BUFFER_PTS(buffer) = TimeOfFrame(first);
    GST_BUFFER_DURATION(buffer) = TimeOfFrame(first + framesRead) - TimeOfFrame(first);
    GST_BUFFER_OFFSET(buffer) = first;
    GST_BUFFER_OFFSET_END(buffer) = first + framesRead;
    nextFrame_ = framesRead < count ? frames_ : first + framesRead;
    lock.unlock();
    gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer);
}

}  // namespace korvane::gst
