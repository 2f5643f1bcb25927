#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/Windows.h"

namespace korvane::qt {

// Window handles of the Qt layer name the dialogs of QtDialogFactory. Handles are never reused,
// so a request for a window that is gone finds nothing.
class QtWindowSystem : public WindowSystem {
  public:
    QtWindowSystem();
    ~QtWindowSystem() override;
    QtWindowSystem(const QtWindowSystem&) = delete;
    QtWindowSystem& operator=(const QtWindowSystem&) = delete;

    // The widget of a handle, nullptr when there is none. User-interface thread only.
    QWidget* Widget(WindowHandle window) const;
    // The handle of a registered widget, kNoWindow when it has none.
    WindowHandle HandleOf(const QWidget* widget) const;

    // Windows made elsewhere in the Qt layer join the handle space here; their messages then go
    // to handler. The caller keeps owning the widget and unregisters it before deleting it.
    WindowHandle Register(QWidget* widget, MessageHandler& handler);
    void Unregister(WindowHandle window);

    // Delivers a message to the window's handler at once; 0 when the window does not exist.
    std::intptr_t Send(WindowHandle window, const Message& message);
    // Asks for one WM_PAINT, delivered from the event loop; requests pile up into one.
    void RequestPaint(WindowHandle window);
    // Delivers a requested WM_PAINT now, if one is waiting.
    void FlushPaint(WindowHandle window);
    // Watches the widget's native window so that exposing it requests a WM_PAINT.
    void WatchExposure(WindowHandle window);
    // The frame around a top-level window's client area.
    QMargins FrameMargins(const QWidget* widget) const;

    // WindowSystem
    bool GetWindowRect(WindowHandle window, Rect& rect) const override;
    void UpdateWindow(WindowHandle window) override;

  private:
    struct Entry {
        QPointer<QWidget> widget;
        MessageHandler* handler = nullptr;
        bool paintPending = false;
        std::unique_ptr<QObject> exposureWatch;
    };
    Entry* Find(WindowHandle window);
    const Entry* Find(WindowHandle window) const;
    void DeliverPaint(WindowHandle window);
    void DropEntry(WindowHandle window);

    QObject dispatcher_;  // lives on the user-interface thread; paint requests run through it
    std::map<WindowHandle, Entry> entries_;
    WindowHandle nextHandle_ = 0x1000;
};

// The widget of a handle in the program's Qt window system, nullptr when there is none (or no Qt
// window system exists). User-interface thread only.
QWidget* WidgetFromHandle(WindowHandle window);

}  // namespace korvane::qt
