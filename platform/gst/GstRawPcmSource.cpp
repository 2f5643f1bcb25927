/*
 * Supplies an appsrc with sample bytes read directly from a file. Open turns the source's format
 * into caps and opens the file; Configure, reached through playbin's source-setup signal or
 * FeedInto, then installs the callbacks by which the appsrc drives the rest. It asks for data
 * through FeedOneBuffer and moves the read position through SeekTo. The two can run on different
 * threads and share only nextBlock_, under mutex_; the other fields are fixed at construction, and
 * pread leaves the descriptor without a file position to share.
 */
#include "platform/gst/GstRawPcmSource.h"

#include <fcntl.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvane::gst {

namespace {

// About 64 KiB a buffer, in whole blocks.
constexpr std::uint64_t kBufferBytes = std::uint64_t{64} * 1024;

// What GStreamer's ADPCM decoder takes.
constexpr std::uint16_t kAdpcmMinBlockAlign = 64;
constexpr std::uint16_t kAdpcmMaxBlockAlign = 8192;
constexpr std::uint16_t kAdpcmMaxChannels = 2;

GstAudioFormat SampleFormat(const RawPcmSource& source) {
    if (source.channels == 0 || source.blockAlign == 0 ||
        source.blockAlign % source.channels != 0) {
        return GST_AUDIO_FORMAT_UNKNOWN;
    }
    // Stereo with a blockAlign of 6 gives a width of 3 bytes, so 20-bit or 24-bit PCM in it
    // becomes S24LE.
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
        // Unlike PCM, a float must fill its container exactly, since its bits cannot be read at
        // another width.
        if (width == 4 && source.bitsPerSample == 32) {
            return GST_AUDIO_FORMAT_F32LE;
        }
        if (width == 8 && source.bitsPerSample == 64) {
            return GST_AUDIO_FORMAT_F64LE;
        }
    }
    return GST_AUDIO_FORMAT_UNKNOWN;
}

// IMA and Microsoft ADPCM: each block starts with a header per channel (4 and 7 bytes) that holds
// one frame (two for Microsoft's); every further byte holds two 4-bit samples. The decoder finds
// the frames per block from the block's size, so a source that says otherwise is not taken.
GstCaps* AdpcmCaps(const RawPcmSource& source) {
    const char* layout = nullptr;
    std::uint32_t headerBytes = 0;
    std::uint32_t headerFrames = 0;
    if (source.formatTag == kWaveFormatImaAdpcm) {
        layout = "dvi";
        headerBytes = 4;
        headerFrames = 1;
    } else if (source.formatTag == kWaveFormatMsAdpcm) {
        layout = "microsoft";
        headerBytes = 7;
        headerFrames = 2;
    } else {
        return nullptr;
    }
    const std::uint32_t channels = source.channels;
    const std::uint32_t blockAlign = source.blockAlign;
    if (channels == 0 || channels > kAdpcmMaxChannels || blockAlign < kAdpcmMinBlockAlign ||
        blockAlign > kAdpcmMaxBlockAlign || source.sampleRate == 0 ||
        source.sampleRate > G_MAXINT) {
        return nullptr;
    }
    // A stereo IMA block of 2048 bytes has (2048 - 8) * 2 = 4080 nibbles, 2040 a channel, so
    // framesPerBlock must be 2041. The subtraction cannot wrap: the headers take at most 14 bytes
    // and a block has at least 64.
    const std::uint32_t nibbles = (blockAlign - headerBytes * channels) * 2;
    if (nibbles % channels != 0 || source.framesPerBlock != headerFrames + nibbles / channels) {
        return nullptr;
    }
    return gst_caps_new_simple("audio/x-adpcm", "layout", G_TYPE_STRING, layout, "block_align",
                               G_TYPE_INT, static_cast<gint>(blockAlign), "rate", G_TYPE_INT,
                               static_cast<gint>(source.sampleRate), "channels", G_TYPE_INT,
                               static_cast<gint>(channels), nullptr);
}

}  // namespace

GstCaps* RawPcmCaps(const RawPcmSource& source) {
    if (source.formatTag == kWaveFormatImaAdpcm || source.formatTag == kWaveFormatMsAdpcm) {
        return AdpcmCaps(source);
    }
    // An uncompressed block is a single frame; another count would throw off the times computed
    // from blocks.
    if (source.framesPerBlock != 1) {
        return nullptr;
    }
    const GstAudioFormat format = SampleFormat(source);
    // The rate must fit GStreamer's signed int, and GstAudioInfo has room for 64 channel
    // positions.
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
    // The constructor subtracts and divides by these values without checking them again.
    if (source.dataEnd < source.dataStart || source.blockAlign == 0 || source.framesPerBlock == 0) {
        return nullptr;
    }
    GstCaps* caps = RawPcmCaps(source);
    if (caps == nullptr) {
        return nullptr;
    }
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        gst_caps_unref(caps);
        return nullptr;
    }
    return std::shared_ptr<RawPcmFeeder>(new RawPcmFeeder(fd, source, caps));
}

// Takes over fd and the caps reference, which the destructor releases. The initialisers of blocks_
// and frames_ use fields declared before them, so the declaration order matters. With 10 data
// bytes and a blockAlign of 4, blocks_ is 2; a source.frames of 0 or above the total then gives
// the frames of both blocks.
RawPcmFeeder::RawPcmFeeder(int fd, const RawPcmSource& source, GstCaps* caps)
    : fd_(fd),
      dataStart_(source.dataStart),
      blockAlign_(source.blockAlign),
      framesPerBlock_(source.framesPerBlock),
      blocks_((source.dataEnd - source.dataStart) / source.blockAlign),
      frames_(source.frames > 0 && source.frames < blocks_ * framesPerBlock_
                  ? source.frames
                  : blocks_ * framesPerBlock_),
      sampleRate_(source.sampleRate),
      caps_(caps) {}

RawPcmFeeder::~RawPcmFeeder() {
    ::close(fd_);
    gst_caps_unref(caps_);
}

GstClockTime RawPcmFeeder::TimeOfFrame(std::uint64_t frame) const {
    // The scaling works with a wider intermediate: frame * GST_SECOND alone would overflow 64 bits
    // after about 18.4 billion frames.
    return gst_util_uint64_scale(frame, GST_SECOND, sampleRate_);
}

GstClockTime RawPcmFeeder::TimeOfBlock(std::uint64_t block) const {
    return TimeOfFrame(block * framesPerBlock_);
}

GstClockTime RawPcmFeeder::Duration() const {
    return TimeOfFrame(frames_);
}

void RawPcmFeeder::ConnectTo(GstElement* playbin, const std::shared_ptr<RawPcmFeeder>& feeder) {
    // The signal closure owns a heap-allocated shared_ptr, deleted with the closure, so the feeder
    // lives at least as long as the connection.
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
    // Time format makes the positions passed to seek_data nanoseconds, which SeekTo expects.
    g_object_set(appsrc, "caps", caps_, "format", GST_FORMAT_TIME, "stream-type",
                 GST_APP_STREAM_TYPE_SEEKABLE, "duration", Duration(), nullptr);
    {
        std::lock_guard lock(mutex_);
        nextBlock_ = 0;
    }
    GstAppSrcCallbacks callbacks{};
    // The requested length is only a hint, so FeedOneBuffer picks its own size.
    callbacks.need_data = [](GstAppSrc* src, guint /*length*/, gpointer self) {
        (*static_cast<std::shared_ptr<RawPcmFeeder>*>(self))->FeedOneBuffer(GST_ELEMENT(src));
    };
    callbacks.seek_data = [](GstAppSrc* /*src*/, guint64 position, gpointer self) -> gboolean {
        return (*static_cast<std::shared_ptr<RawPcmFeeder>*>(self))->SeekTo(position) ? TRUE
                                                                                      : FALSE;
    };
    // The appsrc gets its own shared_ptr, freed when it drops the callbacks. shared_from_this
    // needs a feeder already held by a shared_ptr, which Open ensures.
    gst_app_src_set_callbacks(
        GST_APP_SRC(appsrc), &callbacks, new std::shared_ptr<RawPcmFeeder>(shared_from_this()),
        [](gpointer data) { delete static_cast<std::shared_ptr<RawPcmFeeder>*>(data); });
}

bool RawPcmFeeder::SeekTo(GstClockTime position) {
    if (!GST_CLOCK_TIME_IS_VALID(position)) {
        return false;
    }
    // The block that holds position; what lies before it is clipped after decoding.
    const std::uint64_t frame = gst_util_uint64_scale(position, sampleRate_, GST_SECOND);
    std::lock_guard lock(mutex_);
    // With 2041 frames a block at 44100 Hz, a seek to 1 s gives frame 44100 and block 21, which
    // starts at frame 42861, about 0.972 s. A position past the end becomes blocks_, so the next
    // request for data ends the stream.
    nextBlock_ = std::min(frame / framesPerBlock_, blocks_);
    return true;
}

void RawPcmFeeder::FeedOneBuffer(GstElement* appsrc) {
    std::unique_lock lock(mutex_);
    const std::uint64_t first = nextBlock_;
    // At 4 bytes a block this is 16384 blocks, or fewer near the end. The lower bound of 1 keeps a
    // block larger than kBufferBytes from giving 0, which would look like the end of the data.
    const std::uint64_t count =
        std::min(blocks_ - first, std::max<std::uint64_t>(1, kBufferBytes / blockAlign_));
    if (count == 0) {
        // The lock is released before each call into the appsrc, so mutex_ is never held while
        // GStreamer runs its own code.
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
    // Only whole blocks are passed on: 10 bytes read at 4 a block give 2 blocks, and the buffer is
    // cut to 8 bytes.
    const std::uint64_t blocksRead = filled / blockAlign_;
    if (blocksRead == 0) {
        gst_buffer_unref(buffer);
        nextBlock_ = blocks_;  // nothing more can be read
        lock.unlock();
        if (readError) {
            GST_ELEMENT_ERROR(appsrc, RESOURCE, READ, ("Could not read the sample data."),
                              (nullptr));
        } else {
            gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
        }
        return;
    }
    gst_buffer_set_size(buffer, static_cast<gssize>(blocksRead * blockAlign_));
    GST_BUFFER_PTS(buffer) = TimeOfBlock(first);
    // Subtracting two absolute times makes each buffer end exactly where the next one starts, so
    // rounding does not add up.
    GST_BUFFER_DURATION(buffer) = TimeOfBlock(first + blocksRead) - TimeOfBlock(first);
    GST_BUFFER_OFFSET(buffer) = first * framesPerBlock_;
    GST_BUFFER_OFFSET_END(buffer) = (first + blocksRead) * framesPerBlock_;
    // After a short read the position jumps to the end, so the next request ends the stream unless
    // a seek moves it back first.
    nextBlock_ = blocksRead < count ? blocks_ : first + blocksRead;
    lock.unlock();
    // The push takes ownership of the buffer, so it is not unreferenced here.
    gst_app_src_push_buffer(GST_APP_SRC(appsrc), buffer);
}

}  // namespace korvane::gst
