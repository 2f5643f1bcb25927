#pragma once

#include <QEventLoop>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/MainWindow.h"
#include "platform/qt/QtMarksTableView.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/qt/QtTemplateForm.h"
#include "platform/qt/QtWaveformView.h"
#include "platform/qt/QtWindowCommands.h"

namespace korvane::qt {

// The main window on Qt: a normal top-level widget (its own taskbar entry, neither a dialog nor
// modal) with the menu bar on top, the controls of template IDD_MAIN below it and the status bar
// at the bottom. Each control's signal calls its handler of the controller; the menus' items,
// keys, the close box, the background's menu and exposure do the same.
class QtMainWindowView : public MainWindowView {
  public:
    QtMainWindowView(const form::DialogTemplate& layout, MainWindowController& controller);
    ~QtMainWindowView() override;
    QtMainWindowView(const QtMainWindowView&) = delete;
    QtMainWindowView& operator=(const QtMainWindowView&) = delete;

    QWidget* Widget() const { return widget_.data(); }
    const TemplateForm& Form() const { return *form_; }
    QMenuBar* MenuBar() const { return menuBar_.data(); }
    // The form's host, between the menu bar and the status bar.
    QWidget* Page() const { return page_.data(); }
    const QtWindowCommands& Commands() const { return *commands_; }
    const QtStatusBar& StatusBar() const { return *statusBar_; }

    // MainWindowView
    std::string Text(MainField field) const override;
    void SetText(MainField field, std::string_view text) override;
    void SetFocus(MainField field) override;
    void SetToolTip(MainField field, std::string_view text) override;
    void SetStatus(StatusField field, std::string_view text) override;
    std::string Status(StatusField field) const override;
    void SetCommands(std::span<const CommandRow> rows) override;
    void RefreshCommands() override;
    void SetChecked(WindowCommand command, bool on) override;
    void SetRecentFiles(const std::vector<std::string>& paths) override;
    void SetWindowTitle(std::string_view text) override;
    WaveformView& Waveform() override { return *waveform_; }
    MarksTableView& MarksTable() override { return *marksTable_; }
    QtWaveformView& QtWaveform() const { return *waveform_; }
    QtMarksTableView& QtMarksTable() const { return *marksTable_; }
    void ShowMode(SplitMode mode) override;
    void SetSeekRange(int minimum, int maximum) override;
    void SetSeekPos(int pos) override;
    int SeekPos() const override;
    void SetUpDownRange(MainUpDown upDown, int minimum, int maximum) override;
    void AddWindowMenuItem(unsigned commandId, std::string_view text) override;
    bool IsMinimized() const override;
    void Invalidate() override;
    void UpdateNow() override;
    Rect OuterRect() const override;
    void SetStacking(WindowStacking stacking) override;
    DialogResult Run() override;
    void EndDialog(DialogResult result) override;

    // Called by the window's widget.
    bool Ending() const { return ended_; }
    // A key no control used; true when a command took it.
    bool TakeUnclaimedKey(const QKeyEvent& event) { return commands_->TakeUnclaimedKey(event); }
    void ShowWindowMenu(const QPoint& globalPos);
    // Opened once the drop is over: the drag's source is not kept waiting behind a box.
    void OnFileDropped(const QString& path);
    void WatchExposure();
    void DeliverPaint();

  private:
    struct MenuItem {
        unsigned commandId;
        std::string text;
    };
    void ShowTitle();
    TemplateFormHooks FormHooks();
    void OnSlider(SliderEvent event);
    // The waveform and the marks table, which the form leaves to the window.
    TemplateFormHooks::Custom MakeCustom(const form::ControlTemplate& spec, QWidget& parent);
    // The menu bar above the form's page and the status bar below it.
    QWidget& MakeFrame();
    // The controls the template binds to a field, an up-down, the seek slider.
    int ControlOf(MainField field) const;
    int ControlOf(MainUpDown upDown) const;
    int SeekSlider() const;

    MainWindowController& controller_;
    QPointer<QWidget> widget_;  // deleted with this object
    QPointer<QMenuBar> menuBar_;
    QPointer<QWidget> page_;  // the form's host
    std::unique_ptr<QtStatusBar> statusBar_;
    std::unique_ptr<QtWindowCommands> commands_;
    // Inside the widget; deleted before it.
    std::unique_ptr<QtWaveformView> waveform_;
    std::unique_ptr<QtMarksTableView> marksTable_;
    std::unique_ptr<TemplateForm> form_;
    std::unique_ptr<QObject> exposureWatch_;
    std::vector<MenuItem> windowMenu_;
    std::string title_;  // the title's whole text; the label may show it shortened
    QEventLoop* loop_ = nullptr;
    bool paintPending_ = false;
    bool ended_ = false;
    DialogResult result_ = DialogResult::Cancel;
};

// The program's windows on Qt: the main window, and the About box as a modal QDialog.
class QtWindowFactory : public WindowFactory {
  public:
    std::unique_ptr<MainWindowView> CreateMainWindow(const form::DialogTemplate& layout,
                                                     MainWindowController& controller) override;
    void RunAboutBox(const Window* owner, const AboutBoxContent& content) override;
};

// The widget of a window of this layer; nullptr for nullptr.
QWidget* WidgetOf(const Window* window);

}  // namespace korvane::qt
