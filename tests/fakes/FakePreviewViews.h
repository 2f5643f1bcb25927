#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/PreviewView.h"

namespace korvane::fakes {

class FakePreviewViews;

// A preview window without a screen: its state is plain data for the tests, and the user's
// actions are played with the helpers, which call the callbacks as the real window does.
class FakePreviewView : public PreviewView {
  public:
    FakePreviewView(FakePreviewViews& views, const PreviewSpec& spec, PreviewCallbacks callbacks);
    ~FakePreviewView() override;

    // The user's side.
    void PressCloseBox() const;
    void ReleaseKey(PreviewKey key) const;
    void ReleaseButton(MouseButton button, Point at) const;
    void MoveMouse(Point at) const;
    void Minimize() { minimized = true; }  // the minimise box

    bool visible = false;
    bool minimized = false;
    std::string caption;
    Rect outer;
    bool topmost = false;
    bool fullScreen = false;
    bool cursorVisible = true;
    int activations = 0;  // a hidden window counts, but does not become the active one
    int framesShown = 0;
    VideoSize lastFrameSize;
    std::optional<Rect> videoRect;  // nothing: the whole client area
    // The answer of the next popup menu (nothing: dismissed) and the menus shown.
    std::optional<int> popupAnswer;
    // A menu with no items is not shown; an answer that names no enabled item gives nothing.
    std::vector<std::vector<MenuItem>> popups;
    Point popupAt;  // where the last one was shown, in client pixels

    // PreviewView
    void Show(bool show) override;
    bool IsVisible() const override { return visible; }
    void SetCaption(std::string_view text) override { caption = std::string(text); }
    std::string Caption() const override { return caption; }
    Rect OuterRect() const override { return outer; }
    Rect ClientRect() const override;
    // In full screen, MoveTo and SetClientSize place the window for when it leaves full screen.
    void MoveTo(const Rect& rect) override;
    void SetClientSize(int width, int height) override;
    void SetTopmost(bool on) override { topmost = on; }
    void Activate() override;
    // Full screen covers the primary screen and leaves the window's outer rectangle to the window
    // system, which puts it back afterwards.
    void SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return fullScreen; }
    void SetCursorVisible(bool on) override { cursorVisible = on; }
    void SetVideoRect(const std::optional<Rect>& placement) override { videoRect = placement; }
    std::optional<int> ShowPopupMenu(const std::vector<MenuItem>& items, Point at) override;
    void ShowFrame(const VideoFrame& frame) override;

  private:
    // An empty or inverted rectangle gives an empty client area: the outer one is the frame.
    Rect Framed(const Rect& rect) const;

    FakePreviewViews& views_;
    Rect windowed_;  // the outer rectangle before full screen
    PreviewCallbacks callbacks_;
};

// Makes fake preview windows on a 1920 x 1080 primary screen with a 1920 x 1040 work area with a
// 4-pixel frame and a 23-pixel caption; knows which of them are alive.
class FakePreviewViews : public PreviewViews {
  public:
    Rect workArea{0, 0, 1920, 1040};
    Rect primaryScreen{0, 0, 1920, 1080};
    int frameWidth = 4;
    int frameHeight = 4;
    int captionHeight = 23;

    // The live preview window made last, nullptr when there is none.
    FakePreviewView* Last() const { return live_.empty() ? nullptr : live_.back(); }
    std::size_t LiveCount() const { return live_.size(); }
    int CreatedCount() const { return created_; }
    // The view that was activated last (nullptr once it is gone).
    const FakePreviewView* active = nullptr;

    // PreviewViews
    std::unique_ptr<PreviewView> CreatePreviewView(const PreviewSpec& spec,
                                                   PreviewCallbacks callbacks) override;
    Rect WorkArea() const override { return workArea; }
    Rect PrimaryScreen() const override { return primaryScreen; }

  private:
    friend class FakePreviewView;
    std::vector<FakePreviewView*> live_;
    int created_ = 0;
};

}  // namespace korvane::fakes
