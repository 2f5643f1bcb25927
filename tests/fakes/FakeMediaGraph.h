#pragma once

// A media-graph service without sound or pictures. Files are declared by the test with a length
// (and optionally a video size); a running graph's position follows the virtual clock of
// FakeWindowSystem, and reaching the end queues EC_COMPLETE and posts the notify message, as the
// real service does from its own threads. Every call is recorded, and any step can be scripted to
// give another result.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/MediaGraph.h"
#include "tests/fakes/FakeWindowSystem.h"

namespace korvane::fakes {

enum class MediaStep {
    // Factory
    CreateGraph,
    MeasureDuration,
    // Graph
    RenderFile,
    QueryMediaControl,
    QueryMediaEvents,
    QueryMediaSeeking,
    QueryVideoWindow,
    QueryBasicVideo,
    QueryBasicAudio,
    // MediaControl
    Run,
    Pause,
    Stop,
    // MediaSeeking
    IsFormatSupported,
    GetTimeFormat,
    SetTimeFormat,
    GetStopPosition,
    GetCurrentPosition,
    SetPositions,
    SetRate,
    // MediaEvents
    SetNotifyWindow,
    GetEvent,
    FreeEventParams,
    // VideoWindow
    GetVisible,
    SetVisible,
    SetOwner,
    SetMessageDrain,
    SetWindowPosition,
    GetWindowPosition,
    NotifyOwnerMessage,
    // BasicVideo, BasicAudio
    GetVideoSize,
    SetVolume,
};

const char* MediaStepName(MediaStep step);

// A file the fake service knows. Files it does not know cannot be rendered or measured.
struct FakeMediaFile {
    std::int64_t length = 0;  // 100-ns units
    int videoWidth = 0;       // 0: audio only
    int videoHeight = 0;
    TimeFormat initialFormat = TimeFormat::MediaTime;  // the graph's time format after rendering
    bool HasVideo() const { return videoWidth > 0 && videoHeight > 0; }
};

// One recorded call.
struct MediaCall {
    MediaStep step{};
    int graph = 0;  // serial of the graph (1 for the first created), 0 for the factory
    HResult result = S_OK;
    TimeFormat format = TimeFormat::None;  // the graph's time format when the call was made
    std::string path;                      // RenderFile, MeasureDuration
    std::int64_t value = 0;  // SetPositions: position; SetVolume: volume; SetNotifyWindow:
                             // message; GetEvent, FreeEventParams: event code
    double rate = 0.0;       // SetRate
    TimeFormat argFormat = TimeFormat::None;  // IsFormatSupported, SetTimeFormat
    WindowHandle window = kNoWindow;          // SetNotifyWindow, SetOwner, SetMessageDrain,
                                              // NotifyOwnerMessage
    bool flag = false;                        // SetVisible
    Rect rect;                                // SetWindowPosition (left, top, width, height)
    Message message;                          // NotifyOwnerMessage
};

class FakeMediaGraphFactory;

enum class GraphRunState { Empty, Stopped, Paused, Running };

// One graph. Query* hands out the graph itself behind each interface, so every interface keeps the
// graph alive, as the real service's references do.
class FakeMediaGraph : public MediaGraph,
                       public MediaControl,
                       public MediaSeeking,
                       public MediaEvents,
                       public VideoWindow,
                       public BasicVideo,
                       public BasicAudio,
                       public std::enable_shared_from_this<FakeMediaGraph> {
  public:
    FakeMediaGraph(FakeMediaGraphFactory& factory, int serial);
    ~FakeMediaGraph() override;

    int Serial() const { return serial_; }
    const std::string& Path() const { return path_; }
    GraphRunState RunState() const { return runState_; }
    // The position now, in 100-ns units.
    std::int64_t Position() const;
    std::int64_t Length() const { return file_.length; }
    TimeFormat Format() const { return format_; }
    double Rate() const { return rate_; }
    WindowHandle NotifyWindow() const { return notifyWindow_; }
    unsigned NotifyMessage() const { return notifyMessage_; }
    std::size_t QueuedEvents() const { return events_.size(); }
    int EventsFreed() const { return freed_; }
    WindowHandle VideoOwner() const { return videoOwner_; }
    WindowHandle MessageDrain() const { return messageDrain_; }
    bool VideoVisible() const { return videoVisible_; }
    Rect VideoPosition() const { return videoRect_; }
    long Volume() const { return volume_; }

    // Queues an event as the service would, posting the notify message when a window is set.
    void QueueEvent(const MediaEvent& event);

    // MediaGraph
    HResult RenderFile(const std::string& path) override;
    HResult QueryMediaControl(std::shared_ptr<MediaControl>& out) override;
    HResult QueryMediaEvents(std::shared_ptr<MediaEvents>& out) override;
    HResult QueryMediaSeeking(std::shared_ptr<MediaSeeking>& out) override;
    HResult QueryVideoWindow(std::shared_ptr<VideoWindow>& out) override;
    HResult QueryBasicVideo(std::shared_ptr<BasicVideo>& out) override;
    HResult QueryBasicAudio(std::shared_ptr<BasicAudio>& out) override;
    // MediaControl
    HResult Run() override;
    HResult Pause() override;
    HResult Stop() override;
    // MediaSeeking
    HResult IsFormatSupported(TimeFormat format) override;
    HResult GetTimeFormat(TimeFormat& format) override;
    HResult SetTimeFormat(TimeFormat format) override;
    HResult GetStopPosition(std::int64_t& position) override;
    HResult GetCurrentPosition(std::int64_t& position) override;
    HResult SetPositions(std::int64_t current) override;
    HResult SetRate(double rate) override;
    // MediaEvents
    HResult SetNotifyWindow(WindowHandle window, unsigned message,
                            std::intptr_t instanceData) override;
    HResult GetEvent(MediaEvent& event, long timeoutMs) override;
    HResult FreeEventParams(const MediaEvent& event) override;
    // VideoWindow
    HResult GetVisible(bool& visible) override;
    HResult SetVisible(bool visible) override;
    HResult SetOwner(WindowHandle owner) override;
    HResult SetMessageDrain(WindowHandle drain) override;
    HResult SetWindowPosition(int left, int top, int width, int height) override;
    HResult GetWindowPosition(Rect& rect) override;
    HResult NotifyOwnerMessage(WindowHandle window, const Message& message) override;
    // BasicVideo
    HResult GetVideoSize(int& width, int& height) override;
    // BasicAudio
    HResult SetVolume(long hundredthsOfDecibel) override;

  private:
    template <typename Interface>
    HResult Query(MediaStep step, std::shared_ptr<Interface>& out);
    // Records the call; returns the scripted result when there is one, else natural.
    HResult Record(MediaCall call, HResult natural);
    MediaCall Call(MediaStep step) const;
    // Freezes the position at now (leaving Running) or restarts the run from it.
    void Freeze();
    void ScheduleEnd();
    void CancelEnd();
    void ReachEnd();

    FakeMediaGraphFactory& factory_;
    int serial_;
    std::string path_;
    FakeMediaFile file_;
    GraphRunState runState_ = GraphRunState::Empty;
    std::int64_t position_ = 0;  // at runStartMs_ when running, else the position
    std::uint64_t runStartMs_ = 0;
    double rate_ = 1.0;
    TimeFormat format_ = TimeFormat::MediaTime;
    bool atEnd_ = false;  // EC_COMPLETE already queued for this run
    unsigned endTimer_ = 0;
    WindowHandle notifyWindow_ = kNoWindow;
    unsigned notifyMessage_ = 0;
    std::intptr_t notifyData_ = 0;
    std::deque<MediaEvent> events_;
    int freed_ = 0;
    bool videoVisible_ = true;
    WindowHandle videoOwner_ = kNoWindow;
    WindowHandle messageDrain_ = kNoWindow;
    Rect videoRect_;
    long volume_ = 0;
};

class FakeMediaGraphFactory : public MediaGraphFactory {
  public:
    static constexpr int kAlways = -1;

    explicit FakeMediaGraphFactory(FakeWindowSystem& windows) : windows_(windows) {}
    ~FakeMediaGraphFactory() override;

    FakeWindowSystem& Windows() { return windows_; }

    // Declares a file the service can play.
    void AddFile(const std::string& path, const FakeMediaFile& file) { files_[path] = file; }
    const FakeMediaFile* FindFile(const std::string& path) const;

    // Scripts the result of a step: the next `times` calls (kAlways: every call) return hr and,
    // when hr is a failure, have no other effect. A non-negative hr (S_FALSE) is returned with
    // the call's normal effect.
    void Script(MediaStep step, HResult hr, int times = kAlways);
    void Fail(MediaStep step, HResult hr = E_FAIL, int times = kAlways) { Script(step, hr, times); }
    void ClearScripts() { scripts_.clear(); }

    // Every call so far, in order, across all graphs.
    const std::vector<MediaCall>& Calls() const { return calls_; }
    std::vector<MediaStep> Steps() const;
    std::vector<const MediaCall*> CallsOf(MediaStep step) const;
    int Count(MediaStep step) const;
    void ClearCalls() { calls_.clear(); }

    // Graphs created so far; the latest, nullptr once it is gone.
    int GraphsCreated() const { return static_cast<int>(graphs_.size()); }
    FakeMediaGraph* Graph(int serial) const;
    FakeMediaGraph* LastGraph() const { return Graph(GraphsCreated()); }
    // Graphs still alive: someone still holds one of their interfaces.
    int LiveGraphs() const;
    // References held on a graph (any of its interfaces), 0 once it is gone.
    long References(int serial) const;

    // MediaGraphFactory
    HResult CreateGraph(std::shared_ptr<MediaGraph>& out) override;
    HResult MeasureDuration(const std::string& path, std::int64_t& length) override;

  private:
    friend class FakeMediaGraph;
    HResult Record(MediaCall call, HResult natural);

    struct ScriptEntry {
        HResult hr = E_FAIL;
        int times = kAlways;
    };

    FakeWindowSystem& windows_;
    std::map<std::string, FakeMediaFile> files_;
    std::map<MediaStep, ScriptEntry> scripts_;
    std::vector<MediaCall> calls_;
    std::vector<std::weak_ptr<FakeMediaGraph>> graphs_;
};

}  // namespace korvane::fakes
