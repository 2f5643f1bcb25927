#pragma once

// A media backend without sound or pictures. Files are declared by the test with a length (and
// optionally a video size); a playing session's position follows the virtual clock of
// FakeEventLoop, and reaching the end posts the end-of-stream callback, as the real backend does
// from its own threads. Every call is recorded (but GetAudioOutput, a question without effect),
// and any step can be scripted to fail.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/MediaBackend.h"
#include "tests/fakes/FakeEventLoop.h"

namespace korvane::fakes {

enum class MediaStep {
    // Backend
    Open,
    MeasureLength,
    // Session
    Play,
    Pause,
    Stop,
    CurrentPosition,
    StopPosition,
    Seek,
    SeekRange,
    SetRate,
    GetVideoSize,
    SetVideoSink,
};

const char* MediaStepName(MediaStep step);

// A file the fake backend knows. Files it does not know cannot be opened or measured.
struct FakeMediaFile {
    std::int64_t length = 0;  // 100-ns units
    int videoWidth = 0;       // 0: audio only
    int videoHeight = 0;
    AudioOutput audioOutput = AudioOutput::Device;  // Silent: as on a machine without sound
    bool HasVideo() const { return videoWidth > 0 && videoHeight > 0; }
};

// One recorded call.
struct MediaCall {
    MediaStep step{};
    int session = 0;   // serial of the session (1 for the first opened), 0 for the backend
    bool ok = true;    // what the call answered (false: refused, failed, nothing)
    std::string path;  // Open, MeasureLength
    std::optional<RawPcmSource> samples;  // Open: the sample bytes given with the path
    std::int64_t value = 0;               // Seek, SeekRange: position
    std::int64_t end = 0;                 // SeekRange: where the stream ends
    double rate = 0.0;                    // SetRate
    const VideoSink* sink = nullptr;      // SetVideoSink
};

class FakeMediaBackend;

enum class RunState { Stopped, Paused, Running };

class FakeMediaSession : public MediaSession {
  public:
    FakeMediaSession(FakeMediaBackend& backend, int serial, std::string path,
                     const FakeMediaFile& file, MediaCallbacks callbacks);
    ~FakeMediaSession() override;

    int Serial() const { return serial_; }
    const std::string& Path() const { return path_; }
    RunState State() const { return state_; }
    // The position now, in 100-ns units.
    std::int64_t Position() const;
    VideoSink* Sink() const { return sink_; }

    // Posts the backend's callbacks as its threads would.
    void PostEndOfStream();
    void PostError();
    // Moves the position at once, recording nothing (a test's shortcut).
    void PutAt(std::int64_t position);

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
    AudioOutput GetAudioOutput() override { return file_.audioOutput; }

  private:
    bool Record(MediaCall call);
    MediaCall Call(MediaStep step) const;
    void Freeze();
    void ScheduleEnd();
    void CancelEnd();
    void PostGuarded(std::function<void()> MediaCallbacks::*which);
    // Where the stream ends: the end of the range played, else of the file.
    std::int64_t EndPosition() const;

    FakeMediaBackend& backend_;
    int serial_;
    std::string path_;
    FakeMediaFile file_;
    MediaCallbacks callbacks_;
    // Shared with posted calls, which do nothing once the session is gone.
    std::shared_ptr<FakeMediaSession*> self_;
    RunState state_ = RunState::Stopped;
    std::int64_t position_ = 0;  // at runStartMs_ when running, else the position
    std::uint64_t runStartMs_ = 0;
    double rate_ = 1.0;
    bool atEnd_ = false;                    // the end already reported for this run
    std::optional<std::int64_t> rangeEnd_;  // set by SeekRange, lifted by Seek
    unsigned endTimer_ = 0;
    VideoSink* sink_ = nullptr;
};

class FakeMediaBackend : public MediaBackend {
  public:
    static constexpr int kAlways = -1;

    explicit FakeMediaBackend(FakeEventLoop& loop) : loop_(loop) {}

    FakeEventLoop& Loop() { return loop_; }

    // Declares a file the backend can play.
    void AddFile(const std::string& path, const FakeMediaFile& file) { files_[path] = file; }
    const FakeMediaFile* FindFile(const std::string& path) const;

    // The next `times` calls of step (kAlways: every call; 0: clears it) fail and have no other
    // effect.
    void Fail(MediaStep step, int times = kAlways);

    // Every call so far, in order, across all sessions.
    const std::vector<MediaCall>& Calls() const { return calls_; }
    std::vector<MediaStep> Steps() const;
    std::vector<const MediaCall*> CallsOf(MediaStep step) const;
    int Count(MediaStep step) const;
    void ClearCalls() { calls_.clear(); }

    // Sessions opened so far; the latest, nullptr once it is gone.
    int SessionsOpened() const { return serials_; }
    FakeMediaSession* Session(int serial) const;
    FakeMediaSession* LastSession() const { return Session(serials_); }
    int LiveSessions() const { return static_cast<int>(live_.size()); }

    // MediaBackend
    // The source's path names the file; its samples are recorded, and the file plays as declared.
    std::unique_ptr<MediaSession> Open(const MediaSource& source,
                                       MediaCallbacks callbacks) override;
    std::optional<std::int64_t> MeasureLength(const std::string& path) override;

  private:
    friend class FakeMediaSession;
    bool Record(MediaCall call);

    FakeEventLoop& loop_;
    std::map<std::string, FakeMediaFile> files_;
    std::map<MediaStep, int> failures_;
    std::vector<MediaCall> calls_;
    std::map<int, FakeMediaSession*> live_;
    int serials_ = 0;
};

}  // namespace korvane::fakes
