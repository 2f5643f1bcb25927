/*
 * Keeps a table of windows by handle and passes messages straight to their handlers, returning the
 * handler's result from Send. Handlers are held by plain pointer and not owned, so each must live
 * until its window is destroyed. Unknown handles are harmless: lookups give nullptr, Send gives 0
 * and GetWindowRect leaves its output untouched.
 */
#include "tests/fakes/FakeWindowSystem.h"

namespace korvane::fakes {

WindowHandle FakeWindowSystem::AddWindow(MessageHandler& handler, const Rect& rect) {
    // Handles count upwards and are not given out again after a window goes.
    const WindowHandle handle = nextHandle_++;
    WindowState& state = windows_[handle];
    state.handler = &handler;
    state.rect = rect;
    return handle;
}

void FakeWindowSystem::DestroyWindow(WindowHandle window) {
    auto it = windows_.find(window);
    if (it == windows_.end()) {
        return;
    }
    if (MessageHandler* handler = it->second.handler) {
        handler->HandleMessage(window, Message{WM_DESTROY, 0, 0});
    }
    // Erased by handle, not by the iterator, which would be invalid if the handler had already
    // removed the window.
    windows_.erase(window);
}

std::intptr_t FakeWindowSystem::Send(WindowHandle window, const Message& message) {
    WindowState* state = Find(window);
    if (state == nullptr || state->handler == nullptr) {
        return 0;
    }
    return state->handler->HandleMessage(window, message);
}

const FakeWindowSystem::WindowState* FakeWindowSystem::Find(WindowHandle window) const {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

FakeWindowSystem::WindowState* FakeWindowSystem::Find(WindowHandle window) {
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

bool FakeWindowSystem::GetWindowRect(WindowHandle window, Rect& rect) const {
    const WindowState* state = Find(window);
    if (state == nullptr) {
        return false;
    }
    rect = state->rect;
    return true;
}

void FakeWindowSystem::UpdateWindow(WindowHandle window) {
    if (WindowState* state = Find(window)) {
        ++state->updates;
    }
}

}  // namespace korvane::fakes
