/*
 * Simulates media graphs on a virtual clock and logs the calls made to them. A graph method fills
 * a MediaCall, works out the result it would naturally give and passes both to the factory's
 * Record, which may replace the result from a script; the method changes state only after seeing
 * the final result. Playback is never ticked: a position is computed from a stored base, the clock
 * and the rate, and one scheduled timer marks the end. Graphs reach the clock, scripts and log
 * through a reference to the factory, so the factory must outlive them.
 */
#include "tests/fakes/FakeMediaGraph.h"

#include <algorithm>
#include <cmath>

namespace korvane::fakes {

namespace {

// Converts clock milliseconds to position units; with 100-ns units this is 10,000.
constexpr std::int64_t kUnitsPerMs = kUnitsPerSecond / 1000;

}  // namespace

// Returns string literals, so the pointers stay valid for the whole run. There is no default
// label, which lets a compiler warn when a new step is missing here; "?" is reached only by a
// value outside the enumerators.
const char* MediaStepName(MediaStep step) {
    switch (step) {
        case MediaStep::CreateGraph:
            return "CreateGraph";
        case MediaStep::MeasureDuration:
            return "MeasureDuration";
        case MediaStep::RenderFile:
            return "RenderFile";
        case MediaStep::QueryMediaControl:
            return "QueryMediaControl";
        case MediaStep::QueryMediaEvents:
            return "QueryMediaEvents";
        case MediaStep::QueryMediaSeeking:
            return "QueryMediaSeeking";
        case MediaStep::QueryVideoWindow:
            return "QueryVideoWindow";
        case MediaStep::QueryBasicVideo:
            return "QueryBasicVideo";
        case MediaStep::QueryBasicAudio:
            return "QueryBasicAudio";
        case MediaStep::Run:
            return "Run";
        case MediaStep::Pause:
            return "Pause";
        case MediaStep::Stop:
            return "Stop";
        case MediaStep::IsFormatSupported:
            return "IsFormatSupported";
        case MediaStep::GetTimeFormat:
            return "GetTimeFormat";
        case MediaStep::SetTimeFormat:
            return "SetTimeFormat";
        case MediaStep::GetStopPosition:
            return "GetStopPosition";
        case MediaStep::GetCurrentPosition:
            return "GetCurrentPosition";
        case MediaStep::SetPositions:
            return "SetPositions";
        case MediaStep::SetRate:
            return "SetRate";
        case MediaStep::SetNotifyWindow:
            return "SetNotifyWindow";
        case MediaStep::GetEvent:
            return "GetEvent";
        case MediaStep::FreeEventParams:
            return "FreeEventParams";
        case MediaStep::GetVisible:
            return "GetVisible";
        case MediaStep::SetVisible:
            return "SetVisible";
        case MediaStep::SetOwner:
            return "SetOwner";
        case MediaStep::SetMessageDrain:
            return "SetMessageDrain";
        case MediaStep::SetWindowPosition:
            return "SetWindowPosition";
        case MediaStep::GetWindowPosition:
            return "GetWindowPosition";
        case MediaStep::NotifyOwnerMessage:
            return "NotifyOwnerMessage";
        case MediaStep::GetVideoSize:
            return "GetVideoSize";
        case MediaStep::SetVolume:
            return "SetVolume";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------
// FakeMediaGraph

FakeMediaGraph::FakeMediaGraph(FakeMediaGraphFactory& factory, int serial)
    : factory_(factory), serial_(serial) {}

// The timer callback holds only a weak reference, so a late firing would do nothing, but
// cancelling keeps a dead graph's entry out of the schedule.
FakeMediaGraph::~FakeMediaGraph() {
    CancelEnd();
}

// Snapshots the serial and time format before the call takes effect, so a recorded SetTimeFormat
// shows the old format in format and the new one in argFormat.
MediaCall FakeMediaGraph::Call(MediaStep step) const {
    MediaCall call;
    call.step = step;
    call.graph = serial_;
    call.format = format_;
    return call;
}

HResult FakeMediaGraph::Record(MediaCall call, HResult natural) {
    return factory_.Record(std::move(call), natural);
}

// While running, adds the time elapsed since runStartMs_, scaled by the rate, to the stored base.
// With 100-ns units, 500 ms at rate 2.0 advances 10,000,000 units, one second of media. In other
// states the base is the position.
std::int64_t FakeMediaGraph::Position() const {
    if (runState_ != GraphRunState::Running) {
        return position_;
    }
    const std::uint64_t elapsedMs = factory_.Windows().Now() - runStartMs_;
    const auto advanced = static_cast<std::int64_t>(static_cast<double>(elapsedMs) *
                                                    static_cast<double>(kUnitsPerMs) * rate_);
    // The clock may move past the end, or a scripted success may have let in a negative rate, so
    // the result is held between 0 and the file length.
    return std::clamp<std::int64_t>(position_ + advanced, 0, file_.length);
}

// Rebases the running calculation: the position reached so far becomes the base and elapsed time
// restarts at zero. It must run before runState_ or rate_ changes, because Position() reads both.
void FakeMediaGraph::Freeze() {
    position_ = Position();
    runStartMs_ = factory_.Windows().Now();
}

void FakeMediaGraph::CancelEnd() {
    if (endTimer_ != 0) {
        factory_.Windows().CancelScheduled(endTimer_);
        endTimer_ = 0;
    }
}

// Replaces any pending end timer with one matching the current base and rate. Callers must first
// bring position_ and runStartMs_ up to now, since the remaining length is taken from position_
// and not from Position().
void FakeMediaGraph::ScheduleEnd() {
    CancelEnd();
    // A finished run must not complete twice, and a rate of zero or less never reaches the end and
    // would spoil the division below.
    if (runState_ != GraphRunState::Running || atEnd_ || rate_ <= 0.0) {
        return;
    }
    const std::int64_t remaining = std::max<std::int64_t>(file_.length - position_, 0);
    // Rounds up so the timer cannot fire before the data has run out: 15,000 units at rate 1.0 is
    // 1.5 ms, scheduled as 2 ms. Rounding down would stop at 10,000 units.
    const auto ms = static_cast<std::uint64_t>(
        std::ceil(static_cast<double>(remaining) / (static_cast<double>(kUnitsPerMs) * rate_)));
    // A strong reference here would keep the graph alive until its end and distort LiveGraphs and
    // References. This needs the graph to be owned by a shared_ptr, as CreateGraph arranges.
    std::weak_ptr<FakeMediaGraph> weak = weak_from_this();
    endTimer_ = factory_.Windows().ScheduleAt(factory_.Windows().Now() + ms, [weak] {
        if (auto graph = weak.lock()) {
            // The timer is spent, so its id is cleared first; a later CancelEnd then has nothing
            // to cancel.
            graph->endTimer_ = 0;
            graph->ReachEnd();
        }
    });
}

void FakeMediaGraph::ReachEnd() {
    // The stream has rendered all its data; the graph stays running at the end, as a real one does.
    Freeze();
    // Stops ScheduleEnd from arming again, for example when SetRate is called at the end. Run from
    // a non-running state and SetPositions clear it.
    atEnd_ = true;
    QueueEvent(MediaEvent{EC_COMPLETE, 0, 0});
}

// Posts one message per event when a window is set. Without one the event just waits in the queue,
// and SetNotifyWindow announces it later.
void FakeMediaGraph::QueueEvent(const MediaEvent& event) {
    events_.push_back(event);
    if (notifyWindow_ != kNoWindow) {
        factory_.Windows().PostMessage(notifyWindow_, Message{notifyMessage_, 0, notifyData_});
    }
}

HResult FakeMediaGraph::RenderFile(const std::string& path) {
    MediaCall call = Call(MediaStep::RenderFile);
    call.path = path;
    const FakeMediaFile* file = factory_.FindFile(path);
    const HResult hr = Record(std::move(call), file != nullptr ? S_OK : VFW_E_CANNOT_RENDER);
    if (Failed(hr)) {
        return hr;
    }
    // The run state is left as it was, so on a new graph Run still gives E_UNEXPECTED afterwards.
    if (file == nullptr) {
        return hr;  // scripted success for an unknown file: an empty stream
    }
    path_ = path;
    // Copied, so declaring the same path again with AddFile does not alter a graph already
    // rendered.
    file_ = *file;
    runState_ = GraphRunState::Stopped;
    position_ = 0;
    format_ = file_.initialFormat;
    videoVisible_ = file_.HasVideo();
    return hr;
}

// Clears out first, so a failed query leaves it null. By default the query succeeds even for an
// audio-only file; there the video window and size calls fail instead.
template <typename Interface>
HResult FakeMediaGraph::Query(MediaStep step, std::shared_ptr<Interface>& out) {
    out.reset();
    const HResult hr = Record(Call(step), S_OK);
    if (Succeeded(hr)) {
        // The aliasing constructor shares ownership of the whole graph while pointing at the
        // requested base. Every interface therefore adds to the count that References reports.
        out = std::shared_ptr<Interface>(shared_from_this(), static_cast<Interface*>(this));
    }
    return hr;
}

HResult FakeMediaGraph::QueryMediaControl(std::shared_ptr<MediaControl>& out) {
    return Query(MediaStep::QueryMediaControl, out);
}
HResult FakeMediaGraph::QueryMediaEvents(std::shared_ptr<MediaEvents>& out) {
    return Query(MediaStep::QueryMediaEvents, out);
}
HResult FakeMediaGraph::QueryMediaSeeking(std::shared_ptr<MediaSeeking>& out) {
    return Query(MediaStep::QueryMediaSeeking, out);
}
HResult FakeMediaGraph::QueryVideoWindow(std::shared_ptr<VideoWindow>& out) {
    return Query(MediaStep::QueryVideoWindow, out);
}
HResult FakeMediaGraph::QueryBasicVideo(std::shared_ptr<BasicVideo>& out) {
    return Query(MediaStep::QueryBasicVideo, out);
}
HResult FakeMediaGraph::QueryBasicAudio(std::shared_ptr<BasicAudio>& out) {
    return Query(MediaStep::QueryBasicAudio, out);
}

// Starts or resumes from the stored position. A graph with nothing rendered has no effect to
// apply, even when a success is scripted, and a graph already running keeps its base and timer.
HResult FakeMediaGraph::Run() {
    const bool built = runState_ != GraphRunState::Empty;
    const HResult hr = Record(Call(MediaStep::Run), built ? S_OK : E_UNEXPECTED);
    if (Failed(hr) || !built || runState_ == GraphRunState::Running) {
        return hr;
    }
    // The graph is not running yet, so this keeps position_ and only restamps the start time.
    // Without it, time spent paused would count as played: a 5-second pause would skip 5 seconds
    // at rate 1.0.
    Freeze();
    runState_ = GraphRunState::Running;
    atEnd_ = false;  // running again from the end completes again at once
    ScheduleEnd();
    return hr;
}

HResult FakeMediaGraph::Pause() {
    const bool built = runState_ != GraphRunState::Empty;
    const HResult hr = Record(Call(MediaStep::Pause), built ? S_OK : E_UNEXPECTED);
    if (Failed(hr) || !built) {
        return hr;
    }
    // Must precede the state change, since Position() ignores elapsed time once the graph is no
    // longer Running.
    Freeze();
    CancelEnd();
    runState_ = GraphRunState::Paused;
    return hr;
}

// Keeps the position where it was; going back to the start takes a separate SetPositions(0).
HResult FakeMediaGraph::Stop() {
    const bool built = runState_ != GraphRunState::Empty;
    const HResult hr = Record(Call(MediaStep::Stop), built ? S_OK : E_UNEXPECTED);
    if (Failed(hr) || !built) {
        return hr;
    }
    Freeze();
    CancelEnd();
    runState_ = GraphRunState::Stopped;
    return hr;
}

HResult FakeMediaGraph::IsFormatSupported(TimeFormat format) {
    MediaCall call = Call(MediaStep::IsFormatSupported);
    call.argFormat = format;
    // S_FALSE is a success code, so a caller has to compare with S_OK; Succeeded() is true for
    // both answers.
    return Record(std::move(call), format == TimeFormat::MediaTime ? S_OK : S_FALSE);
}

HResult FakeMediaGraph::GetTimeFormat(TimeFormat& format) {
    const HResult hr = Record(Call(MediaStep::GetTimeFormat), S_OK);
    if (Succeeded(hr)) {
        format = format_;
    }
    return hr;
}

// Accepts any format but None, including those IsFormatSupported answers with S_FALSE. The format
// is only stored: positions stay in the same units.
HResult FakeMediaGraph::SetTimeFormat(TimeFormat format) {
    MediaCall call = Call(MediaStep::SetTimeFormat);
    call.argFormat = format;
    const HResult hr = Record(std::move(call), format == TimeFormat::None ? E_FAIL : S_OK);
    if (Succeeded(hr)) {
        format_ = format;
    }
    return hr;
}

// The stop position is the file's length. On failure, or with nothing rendered, the output is left
// untouched.
HResult FakeMediaGraph::GetStopPosition(std::int64_t& position) {
    const bool built = runState_ != GraphRunState::Empty;
    const HResult hr = Record(Call(MediaStep::GetStopPosition), built ? S_OK : E_UNEXPECTED);
    if (Succeeded(hr) && built) {
        position = file_.length;
    }
    return hr;
}

HResult FakeMediaGraph::GetCurrentPosition(std::int64_t& position) {
    const bool built = runState_ != GraphRunState::Empty;
    const HResult hr = Record(Call(MediaStep::GetCurrentPosition), built ? S_OK : E_UNEXPECTED);
    if (Succeeded(hr) && built) {
        position = Position();
    }
    return hr;
}

HResult FakeMediaGraph::SetPositions(std::int64_t current) {
    MediaCall call = Call(MediaStep::SetPositions);
    call.value = current;
    const bool built = runState_ != GraphRunState::Empty;
    const HResult hr = Record(std::move(call), built ? S_OK : E_UNEXPECTED);
    if (Failed(hr) || !built) {
        return hr;
    }
    // The log keeps the requested value while the graph uses the clamped one: seeking to -5 is
    // recorded as -5 and lands on 0.
    position_ = std::clamp<std::int64_t>(current, 0, file_.length);
    runStartMs_ = factory_.Windows().Now();
    // A seek after the end allows a new completion. If the graph is running the timer is armed at
    // once; otherwise ScheduleEnd only clears it and Run arms it later.
    atEnd_ = false;
    ScheduleEnd();
    return hr;
}

HResult FakeMediaGraph::SetRate(double rate) {
    MediaCall call = Call(MediaStep::SetRate);
    call.rate = rate;
    const HResult hr = Record(std::move(call), rate > 0.0 ? S_OK : E_FAIL);
    if (Failed(hr)) {
        return hr;
    }
    // Banks the time played so far at the old rate. After 1000 ms at 1.0, switching to 2.0 without
    // this would double the position from one second to two.
    Freeze();
    rate_ = rate;
    ScheduleEnd();
    return hr;
}

HResult FakeMediaGraph::SetNotifyWindow(WindowHandle window, unsigned message,
                                        std::intptr_t instanceData) {
    MediaCall call = Call(MediaStep::SetNotifyWindow);
    call.window = window;
    call.value = message;
    const HResult hr = Record(std::move(call), S_OK);
    if (Failed(hr)) {
        return hr;
    }
    notifyWindow_ = window;
    notifyMessage_ = message;
    notifyData_ = instanceData;
    // One message covers the whole backlog, so a receiver should call GetEvent until it fails
    // rather than expect a message per event.
    if (notifyWindow_ != kNoWindow && !events_.empty()) {
        factory_.Windows().PostMessage(notifyWindow_, Message{notifyMessage_, 0, notifyData_});
    }
    return hr;
}

// Removes and returns the oldest event. A scripted failure leaves it queued for the next call, and
// an empty queue gives E_ABORT even when a success is scripted.
HResult FakeMediaGraph::GetEvent(MediaEvent& event, long /*timeoutMs*/) {
    // The virtual clock never moves while the caller waits, so any time-out is as good as 0.
    MediaCall call = Call(MediaStep::GetEvent);
    call.value = events_.empty() ? 0 : events_.front().code;
    const HResult hr = Record(std::move(call), events_.empty() ? E_ABORT : S_OK);
    if (Failed(hr) || events_.empty()) {
        return Failed(hr) ? hr : E_ABORT;
    }
    event = events_.front();
    events_.pop_front();
    return hr;
}

HResult FakeMediaGraph::FreeEventParams(const MediaEvent& event) {
    MediaCall call = Call(MediaStep::FreeEventParams);
    call.value = event.code;
    const HResult hr = Record(std::move(call), S_OK);
    ++freed_;
    return hr;
}

HResult FakeMediaGraph::GetVisible(bool& visible) {
    // Before rendering, file_ has no video size, so the video calls fail then just as they do for
    // an audio-only file.
    const HResult hr = Record(Call(MediaStep::GetVisible), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        visible = videoVisible_;
    }
    return hr;
}

HResult FakeMediaGraph::SetVisible(bool visible) {
    MediaCall call = Call(MediaStep::SetVisible);
    call.flag = visible;
    const HResult hr = Record(std::move(call), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        videoVisible_ = visible;
    }
    return hr;
}

HResult FakeMediaGraph::SetOwner(WindowHandle owner) {
    MediaCall call = Call(MediaStep::SetOwner);
    call.window = owner;
    const HResult hr = Record(std::move(call), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        videoOwner_ = owner;
    }
    return hr;
}

HResult FakeMediaGraph::SetMessageDrain(WindowHandle drain) {
    MediaCall call = Call(MediaStep::SetMessageDrain);
    call.window = drain;
    const HResult hr = Record(std::move(call), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        messageDrain_ = drain;
    }
    return hr;
}

HResult FakeMediaGraph::SetWindowPosition(int left, int top, int width, int height) {
    MediaCall call = Call(MediaStep::SetWindowPosition);
    call.rect = Rect{left, top, width, height};
    const HResult hr = Record(std::move(call), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        // The log holds the arguments as left, top, width, height, but the stored rectangle holds
        // edges: (10, 20, 320, 240) is kept as 10, 20, 330, 260.
        videoRect_ = Rect{left, top, left + width, top + height};
    }
    return hr;
}

HResult FakeMediaGraph::GetWindowPosition(Rect& rect) {
    const HResult hr =
        Record(Call(MediaStep::GetWindowPosition), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        rect = videoRect_;
    }
    return hr;
}

// Changes nothing in the graph; the forwarded message can be seen only in the call log.
HResult FakeMediaGraph::NotifyOwnerMessage(WindowHandle window, const Message& message) {
    MediaCall call = Call(MediaStep::NotifyOwnerMessage);
    call.window = window;
    call.message = message;
    return Record(std::move(call), file_.HasVideo() ? S_OK : E_NOINTERFACE);
}

HResult FakeMediaGraph::GetVideoSize(int& width, int& height) {
    const HResult hr =
        Record(Call(MediaStep::GetVideoSize), file_.HasVideo() ? S_OK : E_NOINTERFACE);
    if (Succeeded(hr)) {
        width = file_.videoWidth;
        height = file_.videoHeight;
    }
    return hr;
}

HResult FakeMediaGraph::SetVolume(long hundredthsOfDecibel) {
    MediaCall call = Call(MediaStep::SetVolume);
    call.value = hundredthsOfDecibel;
    const HResult hr = Record(std::move(call), S_OK);
    if (Succeeded(hr)) {
        volume_ = hundredthsOfDecibel;
    }
    return hr;
}

// ---------------------------------------------------------------------------------------------
// FakeMediaGraphFactory

FakeMediaGraphFactory::~FakeMediaGraphFactory() = default;

// The pointer refers to the map's own entry, which stays in place as other files are added;
// AddFile on the same path overwrites it.
const FakeMediaFile* FakeMediaGraphFactory::FindFile(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second;
}

// A step holds one script at a time, so a new one replaces the old along with its remaining count.
// Zero times removes it.
void FakeMediaGraphFactory::Script(MediaStep step, HResult hr, int times) {
    if (times == 0) {
        scripts_.erase(step);
        return;
    }
    scripts_[step] = ScriptEntry{hr, times};
}

// Both graphs and the factory log here, so calls_ keeps one order across them. Failed calls are
// logged too, with the result the script or the natural case gave.
HResult FakeMediaGraphFactory::Record(MediaCall call, HResult natural) {
    HResult hr = natural;
    auto it = scripts_.find(call.step);
    if (it != scripts_.end()) {
        hr = it->second.hr;
        // A script for 2 times goes to 1 on the first call and is erased on the second, so the
        // third gets its natural result. kAlways is never counted down.
        if (it->second.times != kAlways && --it->second.times == 0) {
            scripts_.erase(it);
        }
    }
    call.result = hr;
    calls_.push_back(std::move(call));
    return hr;
}

std::vector<MediaStep> FakeMediaGraphFactory::Steps() const {
    std::vector<MediaStep> steps;
    steps.reserve(calls_.size());
    for (const MediaCall& call : calls_) {
        steps.push_back(call.step);
    }
    return steps;
}

// The pointers refer into calls_, so they hold only until the next recorded call, which may
// reallocate the vector, or ClearCalls.
std::vector<const MediaCall*> FakeMediaGraphFactory::CallsOf(MediaStep step) const {
    std::vector<const MediaCall*> found;
    for (const MediaCall& call : calls_) {
        if (call.step == step) {
            found.push_back(&call);
        }
    }
    return found;
}

int FakeMediaGraphFactory::Count(MediaStep step) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [step](const MediaCall& c) { return c.step == step; }));
}

// Serials start at 1, so LastGraph on a factory with no graphs asks for 0 and gets nullptr. The
// temporary lock ends on return, so the pointer is good only while someone else holds the graph.
FakeMediaGraph* FakeMediaGraphFactory::Graph(int serial) const {
    if (serial < 1 || serial > GraphsCreated()) {
        return nullptr;
    }
    // The graph stays owned by whoever holds its interfaces; this only looks at it.
    auto graph = graphs_[static_cast<std::size_t>(serial - 1)].lock();
    return graph.get();
}

int FakeMediaGraphFactory::LiveGraphs() const {
    return static_cast<int>(std::count_if(graphs_.begin(), graphs_.end(),
                                          [](const auto& weak) { return !weak.expired(); }));
}

long FakeMediaGraphFactory::References(int serial) const {
    if (serial < 1 || serial > GraphsCreated()) {
        return 0;
    }
    // A weak pointer's use_count leaves out graphs_ itself and is 0 once the graph is gone.
    return graphs_[static_cast<std::size_t>(serial - 1)].use_count();
}

HResult FakeMediaGraphFactory::CreateGraph(std::shared_ptr<MediaGraph>& out) {
    out.reset();
    MediaCall call;
    call.step = MediaStep::CreateGraph;
    const HResult hr = Record(std::move(call), S_OK);
    if (Failed(hr)) {
        return hr;
    }
    // Taken only after success, so a failed creation uses up no serial. Entries in graphs_ are
    // never removed, which keeps serial - 1 a valid index after a graph dies.
    const int serial = GraphsCreated() + 1;
    auto graph = std::make_shared<FakeMediaGraph>(*this, serial);
    graphs_.push_back(graph);
    out = graph;
    return hr;
}

// Looks the length up without creating a graph, so the call is logged with graph 0. A scripted
// success for an unknown file leaves length unchanged.
HResult FakeMediaGraphFactory::MeasureDuration(const std::string& path, std::int64_t& length) {
    MediaCall call;
    call.step = MediaStep::MeasureDuration;
    call.path = path;
    const FakeMediaFile* file = FindFile(path);
    const HResult hr = Record(std::move(call), file != nullptr ? S_OK : VFW_E_CANNOT_RENDER);
    if (Succeeded(hr) && file != nullptr) {
        length = file->length;
    }
    return hr;
}

}  // namespace korvane::fakes
