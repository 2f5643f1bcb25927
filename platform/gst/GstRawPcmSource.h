#pragma once

// Plays uncompressed sample bytes straight from a file through playbin's "appsrc://" source: the
// appsrc runs in time format, is seekable, knows the exact duration, and reads whole frames from
// [dataStart, dataEnd) on demand. Nothing depends on the file's header, so sources of any size
// (past 2 and 4 GiB) play, seek and end exactly where their sample data ends.

#include <gst/gst.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/RawPcmSource.h"

namespace korvane::gst {

// The raw-audio caps for source's format; nullptr when it is not one that can be played as raw
// samples (an unknown tag, a sample width GStreamer has no format for, a frame size that does not
// match the channels, a zero rate).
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

    // The whole frames' playing time.
    GstClockTime Duration() const;

  private:
    RawPcmFeeder(int fd, const RawPcmSource& source, GstCaps* caps);

    void Configure(GstElement* appsrc);
    void FeedOneBuffer(GstElement* appsrc);  // on the appsrc's streaming thread
    bool SeekTo(GstClockTime position);      // on the seeking thread
    GstClockTime TimeOfFrame(std::uint64_t frame) const;

    static void OnSourceSetup(GstElement* playbin, GstElement* source, gpointer feeder);

    const int m_fd;
    const std::uint64_t m_dataStart;
    const std::uint64_t m_blockAlign;
    const std::uint64_t m_frames;  // whole frames in the data; a trailing partial frame is left out
    const std::uint32_t m_sampleRate;
    GstCaps* const m_caps;

    std::mutex m_mutex;
    std::uint64_t m_nextFrame = 0;  // under m_mutex
};

}  // namespace korvane::gst
