/*
 * Moves top-level widgets in and out of the stay-on-top state and shows, hides or raises them on
 * the way. StackWidget sets the flag through SetStaysOnTop before it calls show, because changing
 * the flags of a widget that has no native window yet can leave it hidden.
 */
#include "platform/qt/QtStacking.h"

#include <QWindow>

namespace korvane::qt {

void SetStaysOnTop(QWidget* widget, bool onTop) {
    const Qt::WindowFlags flags = onTop ? widget->windowFlags() | Qt::WindowStaysOnTopHint
                                        : widget->windowFlags() & ~Qt::WindowStaysOnTopHint;
    // Unchanged flags return early, so repeating a state does not disturb the window.
    if (flags == widget->windowFlags()) {
        return;
    }
    if (QWindow* nativeWindow = widget->windowHandle()) {
        // Changing the flags of the widget would hide and re-create its native window.
        widget->overrideWindowFlags(flags);
        nativeWindow->setFlags(flags);
    } else {
        widget->setWindowFlags(flags);
    }
}

void StackWidget(QWidget* widget, WindowStacking stacking) {
    switch (stacking) {
        case WindowStacking::Topmost:
            SetStaysOnTop(widget, true);
            widget->show();
            widget->raise();
            break;
        case WindowStacking::Normal:
            SetStaysOnTop(widget, false);
            widget->show();
            break;
        case WindowStacking::Hidden:
            SetStaysOnTop(widget, false);
            widget->hide();
            break;
        // Raised brings the widget to the front but leaves its stay-on-top flag as it is.
        case WindowStacking::Raised:
            widget->show();
            widget->raise();
            break;
    }
}

}  // namespace korvane::qt
