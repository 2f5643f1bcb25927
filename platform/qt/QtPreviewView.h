#pragma once

#include <QMargins>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/PreviewView.h"

namespace korvane::qt {

// The frame around a top-level window's client area: the window system's own once the window
// has been mapped, else an estimate from the windows already shown or the style.
QMargins FrameMarginsOf(const QWidget* widget);

class PreviewWidget;

// The preview window as a top-level QWidget with a black background. Its close box only asks
// (closeRequested); keys and mouse buttons go to the callbacks.
class QtPreviewView final : public PreviewView {
  public:
    QtPreviewView(const PreviewSpec& spec, PreviewCallbacks callbacks);
    ~QtPreviewView() override;
    QtPreviewView(const QtPreviewView&) = delete;
    QtPreviewView& operator=(const QtPreviewView&) = delete;

    QWidget* Widget() const;

    void Show(bool show) override;
    bool IsVisible() const override;
    void SetCaption(std::string_view caption) override;
    std::string Caption() const override;
    Rect OuterRect() const override;
    Rect ClientRect() const override;
    void MoveTo(const Rect& outer) override;
    void SetClientSize(int width, int height) override;
    void SetTopmost(bool topmost) override;
    void Activate() override;
    void SetFullScreen(bool fullScreen) override;
    bool IsFullScreen() const override;
    void SetCursorVisible(bool visible) override;
    void SetVideoRect(const std::optional<Rect>& placement) override;
    std::optional<int> ShowPopupMenu(const std::vector<MenuItem>& items, Point at) override;
    void ShowFrame(const VideoFrame& frame) override;

  private:
    std::unique_ptr<PreviewWidget> widget_;
};

class QtPreviewViews final : public PreviewViews {
  public:
    std::unique_ptr<PreviewView> CreatePreviewView(const PreviewSpec& spec,
                                                   PreviewCallbacks callbacks) override;
    Rect WorkArea() const override;
    Rect PrimaryScreen() const override;
};

}  // namespace korvane::qt
