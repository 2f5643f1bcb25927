/*
 * Plays declared files against a virtual clock and logs what was asked of them. The backend holds
 * the declared files, the scripted failures, the call log and a table of live sessions; each
 * session computes its position from the loop's clock instead of being ticked. A session method
 * fills in a MediaCall, passes it to the backend's Record(), and in most cases changes state only
 * if that answers true. The end of a stream is a timer on the loop, cancelled and set again
 * whenever position, rate or run state changes. Sessions use the backend until their destructor
 * has run, so it must outlive them.
 */
#include "tests/fakes/FakeMediaBackend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace korvane::fakes {

namespace {

constexpr std::int64_t kUnitsPerMs = kUnitsPerSecond / 1000;

}  // namespace

const char* MediaStepName(MediaStep step) {
    switch (step) {
        case MediaStep::Open:
            return "Open";
        case MediaStep::MeasureLength:
            return "MeasureLength";
        case MediaStep::Play:
            return "Play";
        case MediaStep::Pause:
            return "Pause";
        case MediaStep::Stop:
            return "Stop";
        case MediaStep::CurrentPosition:
            return "CurrentPosition";
        case MediaStep::StopPosition:
            return "StopPosition";
        case MediaStep::Seek:
            return "Seek";
        case MediaStep::SeekRange:
            return "SeekRange";
        case MediaStep::SetRate:
            return "SetRate";
        case MediaStep::GetVideoSize:
            return "GetVideoSize";
        case MediaStep::SetVideoSink:
            return "SetVideoSink";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------
// FakeMediaSession

FakeMediaSession::FakeMediaSession(FakeMediaBackend& backend, int serial, std::string path,
                                   const FakeMediaFile& file, MediaCallbacks callbacks)
    : backend_(backend),
      serial_(serial),
      path_(std::move(path)),
      file_(file),
      callbacks_(std::move(callbacks)),
      self_(std::make_shared<FakeMediaSession*>(this)) {
    // The table does not own the session; the destructor takes the entry out again, so Session()
    // finds nothing for that serial afterwards.
    backend_.live_[serial_] = this;
}

FakeMediaSession::~FakeMediaSession() {
    CancelEnd();
    backend_.live_.erase(serial_);
}

MediaCall FakeMediaSession::Call(MediaStep step) const {
    MediaCall call;
    call.step = step;
    call.session = serial_;
    return call;
}

bool FakeMediaSession::Record(MediaCall call) {
    return backend_.Record(std::move(call));
}

// While running, position_ is only the starting point and the time since runStartMs_ is added,
// scaled by rate_. With 10,000 units per ms, 500 ms at rate 2.0 adds 10,000,000 units, or one
// second of media.
std::int64_t FakeMediaSession::Position() const {
    if (state_ != RunState::Running) {
        return position_;
    }
    const std::uint64_t elapsedMs = backend_.loop_.Now() - runStartMs_;
    const auto advanced = static_cast<std::int64_t>(static_cast<double>(elapsedMs) *
                                                    static_cast<double>(kUnitsPerMs) * rate_);
    return std::clamp<std::int64_t>(position_ + advanced, 0, EndPosition());
}

std::int64_t FakeMediaSession::EndPosition() const {
    return rangeEnd_ ? std::min(*rangeEnd_, file_.length) : file_.length;
}

// Folds the time played so far into position_ and restarts the clock from there. position_ has to
// be set first, because Position() still reads the old runStartMs_.
void FakeMediaSession::Freeze() {
    position_ = Position();
    runStartMs_ = backend_.loop_.Now();
}

void FakeMediaSession::CancelEnd() {
    if (endTimer_ != 0) {
        backend_.loop_.CancelScheduled(endTimer_);
        endTimer_ = 0;
    }
}

// Counts from position_, not Position(), so callers must bring position_ and runStartMs_ up to now
// first, through Freeze() or PutAt().
void FakeMediaSession::ScheduleEnd() {
    CancelEnd();
    if (state_ != RunState::Running || atEnd_ || rate_ <= 0.0) {
        return;
    }
    const std::int64_t remaining = std::max<std::int64_t>(EndPosition() - position_, 0);
    // Rounded up so that the timer never fires before the end is reached: 10,001 units at rate 1.0
    // give 2 ms, where truncation would give 1 ms and leave one unit unplayed.
    const auto ms = static_cast<std::uint64_t>(
        std::ceil(static_cast<double>(remaining) / (static_cast<double>(kUnitsPerMs) * rate_)));
    endTimer_ = backend_.loop_.ScheduleAt(backend_.loop_.Now() + ms, [this] {
        // Cancelled by the destructor, so the session is still here.
        endTimer_ = 0;
        // Every sample has been played; the session stays running at the end, as a real one does.
        Freeze();
        atEnd_ = true;
        PostEndOfStream();
    });
}

void FakeMediaSession::PostGuarded(std::function<void()> MediaCallbacks::*which) {
    std::weak_ptr<FakeMediaSession*> weak = self_;
    backend_.loop_.Post([weak, which] {
        // The lock fails once the session and its self_ are gone, so a callback still queued at
        // that point is dropped.
        if (auto self = weak.lock()) {
            const std::function<void()>& callback = (*self)->callbacks_.*which;
            if (callback) {
                callback();
            }
        }
    });
}

void FakeMediaSession::PostEndOfStream() {
    PostGuarded(&MediaCallbacks::endOfStream);
}

void FakeMediaSession::PostError() {
    PostGuarded(&MediaCallbacks::error);
}

// Works in any run state, but the end timer is set only while running. Clearing atEnd_ lets the
// end be reported again after a move.
void FakeMediaSession::PutAt(std::int64_t position) {
    position_ = std::clamp<std::int64_t>(position, 0, EndPosition());
    runStartMs_ = backend_.loop_.Now();
    atEnd_ = false;
    ScheduleEnd();
}

bool FakeMediaSession::Play() {
    if (!Record(Call(MediaStep::Play))) {
        return false;
    }
    // Play on a session that is already running is recorded and changes nothing, even when it has
    // reached its end.
    if (state_ != RunState::Running) {
        // Must come before the state changes: Position() still returns the plain position_ here,
        // so time spent paused or stopped is not counted as played.
        Freeze();
        state_ = RunState::Running;
        atEnd_ = false;  // playing again from the end ends again at once
        ScheduleEnd();
    }
    return true;
}

bool FakeMediaSession::Pause() {
    if (!Record(Call(MediaStep::Pause))) {
        return false;
    }
    // Must come before the state changes, since Position() ignores the elapsed time once the
    // session is not running.
    Freeze();
    CancelEnd();
    state_ = RunState::Paused;
    return true;
}

bool FakeMediaSession::Stop() {
    if (!Record(Call(MediaStep::Stop))) {
        return false;
    }
    // The position is kept where it was; stopping does not rewind.
    Freeze();
    CancelEnd();
    state_ = RunState::Stopped;
    return true;
}

std::int64_t FakeMediaSession::CurrentPosition() {
    Record(Call(MediaStep::CurrentPosition));
    return Position();
}

std::int64_t FakeMediaSession::StopPosition() {
    Record(Call(MediaStep::StopPosition));
    // The length of the whole file, even while a range set by SeekRange is in force.
    return file_.length;
}

bool FakeMediaSession::Seek(std::int64_t position) {
    MediaCall call = Call(MediaStep::Seek);
    call.value = position;
    if (!Record(std::move(call))) {
        return false;
    }
    // Lifted before PutAt(), which clamps to the end in force: with a range ending at 3 s, a seek
    // to 5 s would otherwise land on 3 s.
    rangeEnd_.reset();
    PutAt(position);
    return true;
}

bool FakeMediaSession::SeekRange(std::int64_t start, std::int64_t end) {
    MediaCall call = Call(MediaStep::SeekRange);
    call.value = start;
    call.end = end;
    const std::int64_t first = std::clamp<std::int64_t>(start, 0, file_.length);
    const std::int64_t last = std::clamp<std::int64_t>(end, 0, file_.length);
    // The range is judged after clamping, while the log keeps the values as given. For a length of
    // 100, 80 to 150 plays 80 to 100, but 120 to 150 shrinks to 100 to 100 and is refused.
    call.ok = last > first;
    if (!Record(std::move(call))) {
        return false;
    }
    rangeEnd_ = last;
    PutAt(first);
    return true;
}

bool FakeMediaSession::SetRate(double rate) {
    MediaCall call = Call(MediaStep::SetRate);
    call.rate = rate;
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(rate > 0.0)) {
        call.ok = false;
    }
    if (!Record(std::move(call))) {
        return false;
    }
    // Settles the time already played at the old rate. Without it, one second played at 1.0 would
    // count as two after a change to 2.0.
    Freeze();
    rate_ = rate;
    ScheduleEnd();
    return true;
}

std::optional<VideoSize> FakeMediaSession::GetVideoSize() {
    MediaCall call = Call(MediaStep::GetVideoSize);
    call.ok = file_.HasVideo();
    if (!Record(std::move(call))) {
        return std::nullopt;
    }
    return VideoSize{file_.videoWidth, file_.videoHeight};
}

void FakeMediaSession::SetVideoSink(VideoSink* sink) {
    MediaCall call = Call(MediaStep::SetVideoSink);
    call.sink = sink;
    Record(std::move(call));
    sink_ = sink;
}

// ---------------------------------------------------------------------------------------------
// FakeMediaBackend

const FakeMediaFile* FakeMediaBackend::FindFile(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second;
}

void FakeMediaBackend::Fail(MediaStep step, int times) {
    // A stored 0 would not mean "no failures": Record() would count it down to -1, which is
    // kAlways. A new count replaces the earlier one and is not added to it.
    if (times == 0) {
        failures_.erase(step);
        return;
    }
    failures_[step] = times;
}

bool FakeMediaBackend::Record(MediaCall call) {
    // A scripted failure is used up only by a call that would otherwise succeed. After Fail(Seek,
    // 2), two seeks fail and the entry is erased, while a SeekRange refused for its empty range
    // leaves its own count untouched.
    if (auto it = failures_.find(call.step); it != failures_.end() && call.ok) {
        call.ok = false;
        if (it->second != kAlways && --it->second == 0) {
            failures_.erase(it);
        }
    }
    const bool ok = call.ok;
    calls_.push_back(std::move(call));
    return ok;
}

std::vector<MediaStep> FakeMediaBackend::Steps() const {
    std::vector<MediaStep> steps;
    for (const MediaCall& call : calls_) {
        steps.push_back(call.step);
    }
    return steps;
}

// The pointers lead into the log itself, so use them before another call is recorded or the log is
// cleared.
std::vector<const MediaCall*> FakeMediaBackend::CallsOf(MediaStep step) const {
    std::vector<const MediaCall*> found;
    for (const MediaCall& call : calls_) {
        if (call.step == step) {
            found.push_back(&call);
        }
    }
    return found;
}

int FakeMediaBackend::Count(MediaStep step) const {
    return static_cast<int>(CallsOf(step).size());
}

FakeMediaSession* FakeMediaBackend::Session(int serial) const {
    auto it = live_.find(serial);
    return it == live_.end() ? nullptr : it->second;
}

std::unique_ptr<MediaSession> FakeMediaBackend::Open(const MediaSource& source,
                                                     MediaCallbacks callbacks) {
    MediaCall call;
    call.step = MediaStep::Open;
    call.path = source.path;
    call.samples = source.samples;
    const FakeMediaFile* file = FindFile(source.path);
    call.ok = file != nullptr;
    // An unknown file is recorded as a failed call; Record() then answers false as well.
    if (!Record(std::move(call)) || file == nullptr) {
        return nullptr;
    }
    // The serial is taken only on success, so a failed open uses no number and LastSession() still
    // refers to the session opened before it.
    return std::make_unique<FakeMediaSession>(*this, ++serials_, source.path, *file,
                                              std::move(callbacks));
}

// Answers from the declared file without creating a session, so the serial count does not move.
std::optional<std::int64_t> FakeMediaBackend::MeasureLength(const std::string& path) {
    MediaCall call;
    call.step = MediaStep::MeasureLength;
    call.path = path;
    const FakeMediaFile* file = FindFile(path);
    call.ok = file != nullptr;
    if (!Record(std::move(call)) || file == nullptr) {
        return std::nullopt;
    }
    return file->length;
}

}  // namespace korvane::fakes
