#include "tests/fakes/FakePreviewViews.h"

#include <algorithm>

namespace korvane::fakes {

FakePreviewView::FakePreviewView(FakePreviewViews& views, const PreviewSpec& spec,
                                 PreviewCallbacks callbacks)
    : caption(spec.caption), outer(spec.rect), views_(views), callbacks_(std::move(callbacks)) {
    views_.live_.push_back(this);
}

FakePreviewView::~FakePreviewView() {
    std::erase(views_.live_, this);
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

Rect FakePreviewView::ClientRect() const {
    if (fullScreen) {
        return Rect{0, 0, outer.Width(), outer.Height()};  // no frame, no caption
    }
    return Rect{0, 0, std::max(0, outer.Width() - 2 * views_.frameWidth),
                std::max(0, outer.Height() - views_.captionHeight - 2 * views_.frameHeight)};
}

void FakePreviewView::SetClientSize(int width, int height) {
    outer.right = outer.left + width + 2 * views_.frameWidth;
    outer.bottom = outer.top + height + views_.captionHeight + 2 * views_.frameHeight;
}

void FakePreviewView::Activate() {
    ++activations;
    views_.active = this;
}

std::optional<int> FakePreviewView::ShowPopupMenu(const std::vector<MenuItem>& items,
                                                  Point /*at*/) {
    popups.push_back(items);
    return popupAnswer;
}

void FakePreviewView::SetFullScreen(bool on) {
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
