/*
 * Plays preview windows in memory: the factory hands out views that enter themselves in its live
 * list when built and leave it when destroyed, so the factory must outlive them. Views read the
 * frame sizes and the primary screen from the factory at each use, and share its active pointer.
 * The user-side helpers run the callback given at creation, or do nothing where it is empty. While
 * a view is in full screen, outer holds the screen and windowed_ the rectangle to return to.
 */
#include "tests/fakes/FakePreviewViews.h"

#include <algorithm>

namespace korvane::fakes {

FakePreviewView::FakePreviewView(FakePreviewViews& views, const PreviewSpec& spec,
                                 PreviewCallbacks callbacks)
    : caption(spec.caption), views_(views), callbacks_(std::move(callbacks)) {
    outer = Framed(spec.rect);
    views_.live_.push_back(this);
}

FakePreviewView::~FakePreviewView() {
    std::erase(views_.live_, this);
    // Clearing the pointer here keeps it from dangling; no other view is made active in its place.
    if (views_.active == this) {
        views_.active = nullptr;
    }
}

void FakePreviewView::PressCloseBox() const {
    if (callbacks_.closeRequested) {
        callbacks_.closeRequested();
    }
}

void FakePreviewView::ReleaseKey(PreviewKey key) const {
    if (callbacks_.keyUp) {
        callbacks_.keyUp(key);
    }
}

void FakePreviewView::ReleaseButton(MouseButton button, Point at) const {
    if (callbacks_.buttonUp) {
        callbacks_.buttonUp(button, at);
    }
}

void FakePreviewView::MoveMouse(Point at) const {
    if (callbacks_.mouseMoved) {
        callbacks_.mouseMoved(at);
    }
}

void FakePreviewView::Show(bool show) {
    visible = show;
    if (show) {
        minimized = false;
    }
}

Rect FakePreviewView::ClientRect() const {
    if (fullScreen) {
        return Rect{0, 0, outer.Width(), outer.Height()};  // no frame, no caption
    }
    return Rect{0, 0, std::max(0, outer.Width() - 2 * views_.frameWidth),
                std::max(0, outer.Height() - views_.captionHeight - 2 * views_.frameHeight)};
}

Rect FakePreviewView::Framed(const Rect& rect) const {
    // With a 4-pixel frame and a 23-pixel caption, {10, 10, 10, 10} becomes {10, 10, 18, 41}: 8 by
    // 31 pixels, for which ClientRect gives 0 by 0.
    return Rect{rect.left, rect.top, std::max(rect.right, rect.left + 2 * views_.frameWidth),
                std::max(rect.bottom, rect.top + views_.captionHeight + 2 * views_.frameHeight)};
}

void FakePreviewView::MoveTo(const Rect& rect) {
    (fullScreen ? windowed_ : outer) = Framed(rect);
}

void FakePreviewView::SetClientSize(int width, int height) {
    Rect& windowed = fullScreen ? windowed_ : outer;
    windowed.right = windowed.left + std::max(0, width) + 2 * views_.frameWidth;
    windowed.bottom =
        windowed.top + std::max(0, height) + views_.captionHeight + 2 * views_.frameHeight;
}

void FakePreviewView::Activate() {
    ++activations;
    if (visible) {
        views_.active = this;
    }
}

std::optional<int> FakePreviewView::ShowPopupMenu(const std::vector<MenuItem>& items, Point at) {
    if (items.empty()) {
        return std::nullopt;
    }
    popups.push_back(items);
    popupAt = at;
    for (const MenuItem& item : items) {
        // Items with command 0 are passed over, so an answer of 0 counts as dismissed. The first
        // item that matches decides, and a grayed one gives nothing.
        if (popupAnswer && item.commandId != 0 && item.commandId == *popupAnswer) {
            return item.grayed ? std::nullopt : popupAnswer;
        }
    }
    return std::nullopt;
}

void FakePreviewView::SetFullScreen(bool on) {
    // Only a real change swaps the rectangles: a second call with true would otherwise save the
    // screen over the rectangle to restore.
    if (on && !fullScreen) {
        windowed_ = outer;
        outer = views_.primaryScreen;
    } else if (!on && fullScreen) {
        outer = windowed_;
    }
    fullScreen = on;
}

void FakePreviewView::ShowFrame(const VideoFrame& frame) {
    ++framesShown;
    lastFrameSize = frame.size;
}

std::unique_ptr<PreviewView> FakePreviewViews::CreatePreviewView(const PreviewSpec& spec,
                                                                 PreviewCallbacks callbacks) {
    ++created_;
    return std::make_unique<FakePreviewView>(*this, spec, std::move(callbacks));
}

}  // namespace korvane::fakes
