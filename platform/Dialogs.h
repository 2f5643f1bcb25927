#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Windows.h"

namespace korvane {

// A dialog built from a template of res/, its controls addressed by id. Every user action comes
// back to the dialog's MessageHandler as a message: WM_COMMAND for clicks (and IDOK for Enter,
// IDCANCEL for Escape), WM_NOTIFY for slider and up-down notifications, WM_SYSCOMMAND for
// window-menu items, WM_CLOSE for the close box, WM_PAINT after the window was invalidated or
// exposed (delivered outside of painting, coalesced), WM_DESTROY when it goes away. Posted messages
// arrive the same way.
class DialogWindow {
  public:
    virtual ~DialogWindow() = default;

    virtual WindowHandle Handle() const = 0;

    virtual std::string GetItemText(int id) const = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual void ShowItem(int id, bool show) = 0;
    virtual bool IsItemVisible(int id) const = 0;  // its own visibility flag
    virtual void SetCheck(int id, bool checked) = 0;
    virtual bool GetCheck(int id) const = 0;
    virtual void SetFocusItem(int id) = 0;
    virtual int FocusedItem() const = 0;  // 0 when none

    // Sliders and up-downs.
    virtual void SetRange(int id, int minimum, int maximum, bool redraw) = 0;
    virtual void SetPos(int id, int pos, bool redraw) = 0;  // kept within the range
    virtual int GetPos(int id) const = 0;

    virtual void InvalidateItem(int id, bool erase) = 0;
    virtual void Invalidate(bool erase) = 0;  // the whole client area; a WM_PAINT follows

    // Adds a separator and an item to the window's menu (a context menu of the window's
    // background); choosing the item sends WM_SYSCOMMAND with commandId.
    virtual void AppendWindowMenuItem(unsigned commandId, std::string_view text) = 0;
    virtual void SetIcon(int iconId) = 0;
    virtual bool IsIconic() const = 0;

    // Ends the modal run with result.
    virtual void EndDialog(int result) = 0;

    // Lets one local file be dropped onto the window; onDrop gets its path once the drop is over.
    // A window system without drag and drop never calls it.
    virtual void AcceptFileDrops(std::function<void(const std::string& path)> onDrop) {
        (void)onDrop;
    }
};

// Builds dialogs from the templates of res/ and runs them modally.
class DialogFactory {
  public:
    virtual ~DialogFactory() = default;
    // The dialog of templateId, owned by owner (kNoWindow: none), not yet shown. Its messages go to
    // handler, beginning with nothing: the caller runs its own initialisation after creating it.
    virtual std::unique_ptr<DialogWindow> CreateDialog(int templateId, WindowHandle owner,
                                                       MessageHandler& handler) = 0;
    // Shows the dialog, gives the focus to its first visible control with a tab stop, and runs
    // its modal loop until EndDialog; returns the result.
    virtual int RunModal(DialogWindow& dialog) = 0;
};

}  // namespace korvane
