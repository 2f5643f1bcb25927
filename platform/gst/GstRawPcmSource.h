#pragma once

// Plays sample bytes straight from a file through playbin's "appsrc://" source: the appsrc runs in
// time format, is seekable, knows the exact duration, and reads whole frames (or whole blocks of
// an ADPCM format, which a decoder after it turns into frames) from [dataStart, dataEnd) on
// demand, each stamped with the time of its first frame. Nothing depends on the file's header, so
// sources of any size (past 2 and 4 GiB) play, seek and end exactly where their sample data ends,
// and block-coded sources are timed by their frames, not by a byte rate.

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/RawPcmSource.h"

namespace korvane::gst {

// The caps for source's format: raw audio for PCM, "audio/x-adpcm" for IMA and Microsoft ADPCM.
// nullptr when it is not one that can be played this way (an unknown tag, a sample width
// GStreamer has no format for, a frame size that does not match the channels, a zero rate, an
// ADPCM block whose frames are not the count its size gives or that the decoder does not take).
GstCaps* RawPcmCaps(const RawPcmSource& source);

class RawPcmFeeder : public std::enable_shared_from_this<RawPcmFeeder> {
  public:
    // Reads source's samples from the file at path. nullptr when the format cannot be played raw
    // or the file cannot be opened.
    static std::shared_ptr<RawPcmFeeder> Open(const std::string& path, const RawPcmSource& source);
    ~RawPcmFeeder();

    RawPcmFeeder(const RawPcmFeeder&) = delete;
    RawPcmFeeder& operator=(const RawPcmFeeder&) = delete;

    // Makes the feeder set up the appsrc that playbin creates for the URI "appsrc://"; playbin
    // and its appsrc keep the feeder alive.
    static void ConnectTo(GstElement* playbin, const std::shared_ptr<RawPcmFeeder>& feeder);
    // Sets up an appsrc of another pipeline to read the blocks from the first; the appsrc keeps
    // the feeder alive.
    void FeedInto(GstElement* appsrc) { Configure(appsrc); }

    // The playing time of the frames that count: those of the whole blocks, or the source's
    // frame count where it gives a smaller one.
    GstClockTime Duration() const;

  private:
    RawPcmFeeder(int fd, const RawPcmSource& source, GstCaps* caps);

    void Configure(GstElement* appsrc);
    void FeedOneBuffer(GstElement* appsrc);  // on the appsrc's streaming thread
    bool SeekTo(GstClockTime position);      // on the seeking thread
    GstClockTime TimeOfFrame(std::uint64_t frame) const;
    GstClockTime TimeOfBlock(std::uint64_t block) const;

    static void OnSourceSetup(GstElement* playbin, GstElement* source, gpointer feeder);

    const int fd_;
    const std::uint64_t dataStart_;
    const std::uint64_t blockAlign_;      // bytes per block (a frame for PCM)
    const std::uint64_t framesPerBlock_;  // 1 for PCM
    const std::uint64_t blocks_;  // whole blocks in the data; a trailing partial block is left out
    const std::uint64_t frames_;  // the frames that count, at most blocks_ * framesPerBlock_
    const std::uint32_t sampleRate_;
    GstCaps* const caps_;

    std::mutex mutex_;
    std::uint64_t nextBlock_ = 0;  // under mutex_
};

}  // namespace korvane::gst
