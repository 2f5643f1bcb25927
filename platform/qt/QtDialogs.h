#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/qt/DialogUnits.h"
#include "res/Resources.h"

class QEventLoop;
class QMimeData;
class QSlider;
class QWidget;

namespace korvane::qt {

class QtWindowSystem;
class UpDownControl;

// A dialog built from a template of res/: a QDialog with one child widget per control, placed
// from dialog units, in template order (the tab order). User actions reach the MessageHandler as
// the numbered messages of platform/Messages.h; the dialog never closes by itself.
class QtDialogWindow : public DialogWindow {
  public:
    QtDialogWindow(QtWindowSystem& windows, const res::DialogTemplate& dialogTemplate,
                   QWidget* owner, MessageHandler& handler);
    ~QtDialogWindow() override;
    QtDialogWindow(const QtDialogWindow&) = delete;
    QtDialogWindow& operator=(const QtDialogWindow&) = delete;

    // Shows the dialog, focuses its first visible tab stop and runs a modal loop until EndDialog;
    // then hides it, sends WM_DESTROY and gives up its handle.
    int RunModal();

    QDialog* Dialog() const { return dialog_.data(); }
    // The widget of a control id, nullptr when there is none.
    QWidget* Control(int id) const;
    // Every control's widget, in template order.
    std::vector<QWidget*> Controls() const;
    const DialogBaseUnits& BaseUnits() const { return units_; }

    // DialogWindow
    WindowHandle Handle() const override { return handle_; }
    std::string GetItemText(int id) const override;
    void SetItemText(int id, std::string_view text) override;
    void ShowItem(int id, bool show) override;
    bool IsItemVisible(int id) const override;
    void SetCheck(int id, bool checked) override;
    bool GetCheck(int id) const override;
    void SetFocusItem(int id) override;
    int FocusedItem() const override;
    void SetRange(int id, int minimum, int maximum, bool redraw) override;
    void SetPos(int id, int pos, bool redraw) override;
    int GetPos(int id) const override;
    void InvalidateItem(int id, bool erase) override;
    void Invalidate(bool erase) override;
    void AppendWindowMenuItem(unsigned commandId, std::string_view text) override;
    void SetIcon(int iconId) override;
    bool IsIconic() const override;
    void EndDialog(int result) override;
    void AcceptFileDrops(std::function<void(const std::string& path)> onDrop) override;

    // Called by the dialog widget.
    void OnEnter();
    void OnCommand(int id);
    void OnCloseRequest();
    void OnExposed();
    bool OnWindowMenu(const QPoint& globalPos);
    // The path of the one local file a drag carries; empty when it carries anything else or when
    // the window takes no drops.
    QString DroppableFile(const QMimeData* data) const;
    void OnFileDropped(const QString& path);
    bool Ending() const { return ended_; }
    std::intptr_t Notify(void* header);

  private:
    struct Item {
        const res::ControlTemplate* spec = nullptr;
        QWidget* widget = nullptr;
        UpDownControl* upDown = nullptr;
        QSlider* slider = nullptr;
    };
    struct MenuItem {
        unsigned commandId;
        std::string text;
    };
    void Build(const res::DialogTemplate& dialogTemplate);
    const Item* Find(int id) const;

    QtWindowSystem& windows_;
    MessageHandler& handler_;
    QPointer<QDialog> dialog_;  // deleted with this object
    DialogBaseUnits units_;
    std::vector<Item> controls_;
    std::map<int, std::size_t> byId_;
    std::vector<MenuItem> windowMenu_;
    WindowHandle handle_ = kNoWindow;
    QEventLoop* loop_ = nullptr;
    std::function<void(const std::string& path)> onFileDrop_;
    bool ended_ = false;
    bool destroyed_ = false;
    int result_ = 0;
};

// Dialogs of the templates of res/ as QtDialogWindows.
class QtDialogFactory : public DialogFactory {
  public:
    explicit QtDialogFactory(QtWindowSystem& windows) : windows_(windows) {}
    std::unique_ptr<DialogWindow> CreateDialog(int templateId, WindowHandle owner,
                                               MessageHandler& handler) override;
    int RunModal(DialogWindow& dialog) override;

  private:
    QtWindowSystem& windows_;
};

}  // namespace korvane::qt
