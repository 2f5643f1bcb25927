#include "tests/fakes/FakeWindowSystem.h"

#include <algorithm>

namespace korvane::fakes {

WindowHandle FakeWindowSystem::AddWindow(MessageHandler& handler, const Rect& rect) {
    WindowHandle handle = nextHandle_++;
    WindowState& state = windows_[handle];
    state.handler = &handler;
    state.rect = rect;
    state.client = Rect{0, 0, rect.Width(), rect.Height()};
    return handle;
}

WindowHandle FakeWindowSystem::CreateTopLevelWindow(const TopLevelWindowSpec& spec,
                                                    MessageHandler& handler) {
    WindowHandle handle = AddWindow(handler, spec.rect);
    WindowState& state = windows_[handle];
    state.text = spec.caption;
    state.topLevel = true;
    state.client = Rect{0, 0, spec.rect.Width() - 2 * frameWidth,
                        spec.rect.Height() - captionHeight - 2 * frameHeight};
    return handle;
}

void FakeWindowSystem::DestroyWindow(WindowHandle window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        return;
    }
    MessageHandler* handler = it->second.handler;
    std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
    std::erase_if(queue_, [window](const Posted& p) { return p.window == window; });
    if (handler != nullptr) {
        handler->HandleMessage(window, Message{WM_DESTROY, 0, 0});
    }
    windows_.erase(window);
    if (foreground == window) {
        foreground = kNoWindow;
    }
    if (focus == window) {
        focus = kNoWindow;
    }
}

bool FakeWindowSystem::IsWindow(WindowHandle window) const {
    return windows_.contains(window);
}

bool FakeWindowSystem::PostMessage(WindowHandle window, const Message& message) {
    if (!IsWindow(window)) {
        return false;
    }
    queue_.push_back(Posted{window, message});
    postedLog_.push_back(Posted{window, message});
    return true;
}

std::intptr_t FakeWindowSystem::Send(WindowHandle window, const Message& message) {
    WindowState* state = Lookup(window);
    if (state == nullptr || state->handler == nullptr) {
        return 0;
    }
    return state->handler->HandleMessage(window, message);
}

int FakeWindowSystem::DeliverPosted() {
    int delivered = 0;
    while (!queue_.empty()) {
        Posted next = queue_.front();
        queue_.pop_front();
        if (IsWindow(next.window)) {
            Send(next.window, next.message);
            ++delivered;
        }
    }
    return delivered;
}

void FakeWindowSystem::Advance(std::uint32_t ms) {
    const std::uint64_t end = now_ + ms;
    DeliverPosted();
    for (;;) {
        // A scheduled callback that falls due first (ties: the one scheduled first) runs before
        // a timer due at the same moment.
        auto call = scheduled_.end();
        for (auto it = scheduled_.begin(); it != scheduled_.end(); ++it) {
            if (it->second.due <= end &&
                (call == scheduled_.end() || it->second.due < call->second.due)) {
                call = it;
            }
        }
        // The timer that falls due first (ties: lowest window, then lowest id).
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.due <= end &&
                (next == timers_.end() || it->second.due < next->second.due)) {
                next = it;
            }
        }
        if (call != scheduled_.end() &&
            (next == timers_.end() || call->second.due <= next->second.due)) {
            now_ = std::max(now_, call->second.due);
            ClockCallback callback = std::move(call->second.callback);
            scheduled_.erase(call);
            callback();
            DeliverPosted();
            continue;
        }
        if (next == timers_.end()) {
            break;
        }
        now_ = next->second.due;
        next->second.due += next->second.period;
        const auto [window, id] = next->first;
        Send(window, Message{WM_TIMER, id, 0});
        DeliverPosted();
    }
    now_ = end;
}

unsigned FakeWindowSystem::ScheduleAt(std::uint64_t atMs, ClockCallback callback) {
    const unsigned id = nextScheduled_++;
    scheduled_[id] = Scheduled{atMs, std::move(callback)};
    return id;
}

void FakeWindowSystem::CancelScheduled(unsigned id) {
    scheduled_.erase(id);
}

void FakeWindowSystem::SetTimer(WindowHandle window, unsigned id, unsigned periodMs) {
    if (!IsWindow(window)) {
        return;
    }
    const unsigned period = periodMs == 0 ? 1 : periodMs;
    timers_[{window, id}] = Timer{period, now_ + period};
}

void FakeWindowSystem::KillTimer(WindowHandle window, unsigned id) {
    timers_.erase({window, id});
}

bool FakeWindowSystem::HasTimer(WindowHandle window, unsigned id) const {
    return timers_.contains({window, id});
}

void FakeWindowSystem::ShowWindow(WindowHandle window, ShowCommand command) {
    if (WindowState* state = Lookup(window)) {
        state->visible = command != ShowCommand::Hide;
    }
}

bool FakeWindowSystem::IsWindowVisible(WindowHandle window) const {
    const WindowState* state = Find(window);
    return state != nullptr && state->visible;
}

void FakeWindowSystem::SetWindowText(WindowHandle window, std::string_view text) {
    if (WindowState* state = Lookup(window)) {
        state->text = std::string(text);
    }
}

std::string FakeWindowSystem::GetWindowText(WindowHandle window) const {
    const WindowState* state = Find(window);
    return state != nullptr ? state->text : std::string();
}

bool FakeWindowSystem::GetWindowRect(WindowHandle window, Rect& rect) const {
    const WindowState* state = Find(window);
    if (state == nullptr) {
        return false;
    }
    rect = state->rect;
    return true;
}

bool FakeWindowSystem::GetClientRect(WindowHandle window, Rect& rect) const {
    const WindowState* state = Find(window);
    if (state == nullptr) {
        return false;
    }
    rect = state->client;
    return true;
}

void FakeWindowSystem::MoveWindow(WindowHandle window, const Rect& rect) {
    if (WindowState* state = Lookup(window)) {
        state->rect = rect;
        const int chrome = state->topLevel ? 1 : 0;
        state->client = Rect{0, 0, rect.Width() - chrome * 2 * frameWidth,
                             rect.Height() - chrome * (captionHeight + 2 * frameHeight)};
    }
}

void FakeWindowSystem::SetTopmost(WindowHandle window, bool topmost) {
    if (WindowState* state = Lookup(window)) {
        state->topmost = topmost;
    }
}

void FakeWindowSystem::UpdateWindow(WindowHandle window) {
    if (WindowState* state = Lookup(window)) {
        ++state->updates;
    }
}

void FakeWindowSystem::InvalidateWindow(WindowHandle window, bool /*erase*/) {
    if (WindowState* state = Lookup(window)) {
        ++state->invalidations;
    }
}

void FakeWindowSystem::SetForegroundWindow(WindowHandle window) {
    if (IsWindow(window)) {
        foreground = window;
    }
}

void FakeWindowSystem::SetFocus(WindowHandle window) {
    if (IsWindow(window)) {
        focus = window;
    }
}

int FakeWindowSystem::ShowCursor(bool show) {
    cursorCount_ += show ? 1 : -1;
    return cursorCount_;
}

const FakeWindowSystem::WindowState* FakeWindowSystem::Find(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

FakeWindowSystem::WindowState* FakeWindowSystem::Lookup(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

}  // namespace korvane::fakes
