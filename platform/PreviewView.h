#pragma once

// The preview window: a top-level window of its own that shows a file's video. The player drives
// it; what the user does to it comes back through PreviewCallbacks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"
#include "platform/VideoFrame.h"

namespace korvane {

enum class PreviewKey { Escape, Other };
enum class MouseButton { Left, Right, Middle };

// One item of a popup menu.
struct MenuItem {
    int commandId = 0;  // 0: a separator
    std::string text;
    bool grayed = false;
    bool checked = false;
};

// What the user does to the preview window. Each runs on the user-interface thread, from inside
// the window's own event handling: a callback must not destroy the view it came from.
struct PreviewCallbacks {
    std::function<void()> closeRequested;              // the close box; nothing closes
    std::function<void(PreviewKey)> keyUp;             // a key came up (no repeats)
    std::function<void(MouseButton, Point)> buttonUp;  // a button came up over the client
    std::function<void(Point)> mouseMoved;             // the mouse moved over the client
};

struct PreviewSpec {
    std::string caption;
    Rect rect;  // outer rectangle in screen pixels; may be empty or inverted
};

// Frames handed to the view (as a VideoSink) are painted scaled into the video rectangle, black
// around it.
class PreviewView : public VideoSink {
  public:
    ~PreviewView() override = default;

    // show: shown and no longer minimised; a full-screen window stays full screen.
    virtual void Show(bool show) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
    virtual std::string Caption() const = 0;

    // Placement in screen pixels: the outer rectangle includes the frame and the caption (none
    // in full screen). An empty or inverted rectangle gives an empty client area at its left and
    // top, the outer rectangle then being just the frame. In full screen, MoveTo and
    // SetClientSize place the window for when it leaves full screen.
    virtual Rect OuterRect() const = 0;
    virtual Rect ClientRect() const = 0;  // left and top are 0
    virtual void MoveTo(const Rect& outer) = 0;
    // Keeps the top-left corner and makes the client area width x height (a negative length: 0).
    virtual void SetClientSize(int width, int height) = 0;

    virtual void SetTopmost(bool topmost) = 0;
    // Raised above the other windows, activated and given the keyboard focus; a hidden window
    // is not activated.
    virtual void Activate() = 0;
    // Covers the whole primary screen without frame and caption (the window system's own full
    // screen), or goes back to a window in the place it had or was given meanwhile. Neither
    // shows nor hides the window: a hidden one goes full screen when it is shown.
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() const = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Where the frames are painted, in client pixels; nothing: over the whole client area.
    virtual void SetVideoRect(const std::optional<Rect>& placement) = 0;
    // Shows a popup menu at a client point and waits; the chosen command id, nothing when
    // dismissed. Grayed items and separators cannot be chosen; no items: no menu.
    virtual std::optional<int> ShowPopupMenu(const std::vector<MenuItem>& items, Point at) = 0;
};

// Makes preview windows and tells where they may go.
class PreviewViews {
  public:
    virtual ~PreviewViews() = default;
    // A new preview window, hidden, with a black background and the program's icon.
    virtual std::unique_ptr<PreviewView> CreatePreviewView(const PreviewSpec& spec,
                                                           PreviewCallbacks callbacks) = 0;
    // The desktop area that panels leave free, in screen pixels.
    virtual Rect WorkArea() const = 0;
    // The whole primary screen, in screen pixels.
    virtual Rect PrimaryScreen() const = 0;
};

}  // namespace korvane
