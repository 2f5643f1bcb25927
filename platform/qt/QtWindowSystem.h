#pragma once

#include <QElapsedTimer>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/Windows.h"

namespace korvane::qt {

// Window handles of the Qt layer name QWidgets: top-level windows made by CreateTopLevelWindow and
// the dialogs of QtDialogFactory. Handles are never reused, so a message posted to a window that
// is gone finds nothing and is dropped.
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
    // A top-level window was shown: a placement asked for while its frame was unknown is done
    // again with the frame it now has.
    void OnShown(WindowHandle window);

    // The frame around a top-level window's client area: the window system's own once the
    // window has been mapped, else an estimate from the windows already shown or the style.
    QMargins FrameMargins(const QWidget* widget) const;

    // WindowSystem
    WindowHandle CreateTopLevelWindow(const TopLevelWindowSpec& spec,
                                      MessageHandler& handler) override;
    void DestroyWindow(WindowHandle window) override;
    bool IsWindow(WindowHandle window) const override;
    bool PostMessage(WindowHandle window, const Message& message) override;
    void SetTimer(WindowHandle window, unsigned id, unsigned periodMs) override;
    void KillTimer(WindowHandle window, unsigned id) override;
    void ShowWindow(WindowHandle window, ShowCommand command) override;
    bool IsWindowVisible(WindowHandle window) const override;
    void SetWindowText(WindowHandle window, std::string_view text) override;
    std::string GetWindowText(WindowHandle window) const override;
    bool GetWindowRect(WindowHandle window, Rect& rect) const override;
    bool GetClientRect(WindowHandle window, Rect& rect) const override;
    void MoveWindow(WindowHandle window, const Rect& rect) override;
    void SetTopmost(WindowHandle window, bool topmost) override;
    void UpdateWindow(WindowHandle window) override;
    void InvalidateWindow(WindowHandle window, bool erase) override;
    void SetForegroundWindow(WindowHandle window) override;
    void SetFocus(WindowHandle window) override;
    Rect WorkArea() const override;
    Rect ScreenRect() const override;
    int FrameWidth() const override;
    int FrameHeight() const override;
    int CaptionHeight() const override;
    int ShowCursor(bool show) override;
    std::uint32_t TickCount() const override;
    unsigned TrackPopupMenu(WindowHandle window, const std::vector<MenuItemState>& items, int x,
                            int y) override;

  private:
    struct Entry {
        QPointer<QWidget> widget;
        MessageHandler* handler = nullptr;
        bool ownsWidget = false;  // a top-level window of CreateTopLevelWindow
        bool paintPending = false;
        std::optional<Rect> placedUnshown;  // outer rectangle asked for before the first show
        std::unique_ptr<QObject> exposureWatch;
        std::map<unsigned, std::unique_ptr<QTimer>> timers;
    };
    Entry* Find(WindowHandle window);
    const Entry* Find(WindowHandle window) const;
    void Deliver(WindowHandle window, const Message& message);
    void DeliverPaint(WindowHandle window);
    void DropEntry(WindowHandle window);
    QMargins EstimatedFrameMargins() const;
    void RetireTimer(std::unique_ptr<QTimer> timer);

    QObject dispatcher_;  // lives on the user-interface thread; posted calls run through it
    std::map<WindowHandle, Entry> entries_;
    std::vector<QPointer<QWidget>> doomed_;  // destroyed windows waiting for deletion
    // Stopped timers, deleted once none of them can be inside its own timeout.
    std::vector<std::unique_ptr<QTimer>> retiredTimers_;
    mutable std::mutex liveMutex_;
    std::unordered_set<WindowHandle> live_;  // the handles PostMessage may queue for
    WindowHandle nextHandle_ = 0x1000;
    QElapsedTimer clock_;
    int cursorCount_ = 0;
};

// The widget of a handle in the program's Qt window system, nullptr when there is none (or no Qt
// window system exists). User-interface thread only. For the media layer's video output.
QWidget* WidgetFromHandle(WindowHandle window);

// Translations of Qt input into the numbers of platform/Messages.h.
std::intptr_t MakePointParam(int x, int y);
unsigned VirtualKeyOf(int qtKey);

}  // namespace korvane::qt
