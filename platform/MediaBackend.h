#pragma once

// The media backend: plays one file at a time per session, reports positions in 100-nanosecond
// units, tells whether the file has video, and measures a file's length without playing it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/RawPcmSource.h"
#include "platform/VideoFrame.h"

namespace korvane {

// One second in the media-time unit (100 ns).
inline constexpr std::int64_t kUnitsPerSecond = 10'000'000;

// What a session reports while it plays. Each runs on the user-interface thread, posted through
// the event loop, and never after the session is gone.
struct MediaCallbacks {
    std::function<void()> endOfStream;  // every sample has been played
    std::function<void()> error;        // playback broke off
};

// What to open: a file, and for uncompressed sample data optionally where its samples lie and their
// format. Given samples, the backend plays those bytes as they are, without reading the file's
// header, which keeps the length and seeking exact past 2 GiB; a format it cannot play that way
// is opened by path as if no samples were given.
struct MediaSource {
    std::string path;
    std::optional<RawPcmSource> samples = std::nullopt;
};

// Where a session's sound goes. Silent: no sound output was found, so playback runs without sound
// (positions, seeking and the end of the stream still work).
enum class AudioOutput { Device, Silent };

// One opened file, built, cued at its start and not playing.
class MediaSession {
  public:
    virtual ~MediaSession() = default;

    // false when the backend refused the change; the session is then as it was.
    virtual bool Play() = 0;
    virtual bool Pause() = 0;
    // At rest where it is, still seekable (the caller seeks to the start itself).
    virtual bool Stop() = 0;

    // 100-ns units. The stop position is the length of the file.
    virtual std::int64_t CurrentPosition() = 0;
    virtual std::int64_t StopPosition() = 0;
    // An absolute position (kept within 0 and the stop position); false when refused. Playback
    // then runs on to the end of the file, whatever range it played before.
    virtual bool Seek(std::int64_t position) = 0;
    // Seeks to start as Seek does, and ends the stream at end: once the range is played, the
    // endOfStream callback follows as it does at the end of the file. False when refused (an end
    // not after the start among them); the session is then as it was.
    virtual bool SeekRange(std::int64_t start, std::int64_t end) = 0;
    // Forward speed, 1.0 being normal.
    virtual bool SetRate(double rate) = 0;

    // The native video size, pixel aspect applied; nothing for a file without video.
    virtual std::optional<VideoSize> GetVideoSize() = 0;
    // Where video frames go (nullptr: nowhere). The sink must outlive the session or be
    // withdrawn first.
    virtual void SetVideoSink(VideoSink* sink) = 0;

    // Known from the moment the session is open.
    virtual AudioOutput GetAudioOutput() = 0;
};

class MediaBackend {
  public:
    virtual ~MediaBackend() = default;
    // The source opened and cued; nullptr when it cannot be played.
    virtual std::unique_ptr<MediaSession> Open(const MediaSource& source,
                                               MediaCallbacks callbacks) = 0;
    // The length of a file in 100-ns units, measured without playing it and keeping nothing
    // afterwards; nothing when it cannot be measured.
    virtual std::optional<std::int64_t> MeasureLength(const std::string& path) = 0;
};

}  // namespace korvane
