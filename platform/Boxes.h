#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Window.h"

namespace korvane {

enum class BoxButtons { Ok, YesNo };
enum class BoxIcon { None, Exclamation, Warning };
enum class BoxResult { Ok, Yes, No };

// A progress box for long work done off the user-interface thread: it blocks its owner window
// (which still paints) and offers Cancel. The user-interface thread updates it from its posted
// calls or timers; nothing here runs the event loop. Closed when destroyed.
class ProgressBox {
  public:
    virtual ~ProgressBox() = default;
    // Shows text and how far the work is, 0 to 100.
    virtual void Update(std::string_view text, int percent) = 0;
    // Whether Cancel has been pressed.
    virtual bool CancelPressed() = 0;
};

// Modal message boxes, notices that block nothing, progress boxes and the wait cursor.
class Boxes {
  public:
    virtual ~Boxes() = default;

    // A modal box. With an owner, that window is disabled while the box is up; with nullptr the
    // box has no owner and other windows stay enabled. Returns the button pressed (closing a Yes/No
    // box any other way answers No).
    virtual BoxResult ShowBox(const Window* owner, std::string_view text, std::string_view caption,
                              BoxButtons buttons, BoxIcon icon) = 0;

    // A box that blocks nothing: shown over owner, which stays usable, and returned from at once.
    // It has an OK button and a "Do not show this again" check box; when the user closes it
    // (OK, Escape or its close box), closed is called with whether that box was ticked. A box
    // still up when its owner goes goes with it, and closed is not called.
    virtual void ShowNotice(const Window* owner, std::string_view text, std::string_view caption,
                            BoxIcon icon, std::function<void(bool doNotShowAgain)> closed) = 0;

    // The application's name: the program file's name without its extension. Caption of
    // application boxes.
    virtual std::string ApplicationName() const = 0;

    // Opens a progress box owned by owner, with the caption given, at 0 %.
    virtual std::unique_ptr<ProgressBox> OpenProgressBox(const Window* owner,
                                                         std::string_view caption) = 0;

    // The wait cursor, as a counted pair: shown while begins outnumber ends; an end without a
    // begin is ignored.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

}  // namespace korvane
