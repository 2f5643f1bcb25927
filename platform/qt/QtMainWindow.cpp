/*
 * Carries user input from a Qt window to a MainWindowController and the controller's changes back
 * to the widgets. The view builds a frame of menu bar, page and status bar, lets a TemplateForm
 * fill the page, and ties that form to the controller with hooks; the frame widget passes on
 * close, drop, key and expose events. Paint requests are merged, so that one OnPaint answers
 * several Invalidate calls. Run shows the window and blocks in a local event loop until EndDialog
 * stores the result and stops it. The about box is a separate modal dialog built from its own
 * template.
 */
#include "platform/qt/QtMainWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/MainWindowBinding.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtPreviewView.h"
#include "platform/qt/QtStacking.h"

namespace korvane::qt {

namespace {

// The path of the one local file a drag carries; empty when it carries anything else.
QString DroppableFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    // Several files at once are refused as a whole; none of them is picked out.
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    return urls.front().toLocalFile();
}

// The main window's widget: keys, the close box, the background's menu, dropped files, exposure
// and restoring go to the view.
class MainWindowWidget : public QWidget {
  public:
    MainWindowWidget(QtMainWindowView& view, MainWindowController& controller,
                     Qt::WindowFlags flags)
        : QWidget(nullptr, flags), view_(view), controller_(controller) {}

  protected:
    // Keys the control with the focus had no use for (Escape, Enter, Delete) come up here.
    void keyPressEvent(QKeyEvent* event) override {
        if (!view_.TakeUnclaimedKey(*event)) {
            QWidget::keyPressEvent(event);
        }
    }
    // A close request does not close the widget: it is ignored and the controller decides. Once
    // the view is ending, the event is accepted without asking again.
    void closeEvent(QCloseEvent* event) override {
        if (view_.Ending()) {
            event->accept();
            return;
        }
        event->ignore();
        controller_.OnClose();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        view_.ShowWindowMenu(event->globalPos());
    }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Done on show because the native window that is to be watched need not exist before.
        view_.WatchExposure();
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!DroppableFile(event->mimeData()).isEmpty()) {
            event->acceptProposedAction();
        }
    }
    void dropEvent(QDropEvent* event) override {
        const QString path = DroppableFile(event->mimeData());
        if (path.isEmpty()) {
            return;
        }
        event->acceptProposedAction();
        view_.OnFileDropped(path);
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        // Minimizing also changes the window state; a paint is asked for just when the window is
        // left unminimized, as after restoring.
        if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
            view_.Invalidate();
        }
    }

  private:
    QtMainWindowView& view_;
    MainWindowController& controller_;
};

// Asks for a paint whenever the native window is exposed.
class ExposureWatch : public QObject {
  public:
    explicit ExposureWatch(QtMainWindowView& view) : view_(view) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* nativeWindow = qobject_cast<QWindow*>(watched);
            // Expose events also arrive when the window stops being exposed, so the current state
            // is checked.
            if (nativeWindow != nullptr && nativeWindow->isExposed()) {
                view_.Invalidate();
            }
        }
        // The filter just observes; returning true would keep the event from the window.
        return false;
    }

  private:
    QtMainWindowView& view_;
};

// The right and bottom edges lie one past the last pixel. With left 10 and width 100 the right
// edge is 110, where QRect::right() would give 109.
Rect ToRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// "name  (hh:mm:ss)" shortened to width: the name loses letters in its middle, the length stays.
QString ElideTitle(const QString& title, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(title) <= width) {
        return title;
    }
    // The last "  (" is the split, so a name with parentheses of its own stays whole: "Song
    // (live)  (00:03:20)" splits before "  (00:03:20)".
    const qsizetype split = title.lastIndexOf(QStringLiteral("  ("));
    if (split < 0) {
        return metrics.elidedText(title, Qt::ElideMiddle, width);
    }
    const QString length = title.mid(split);
    // With width 200 and a length text 70 wide, the name gets 130. A length wider than the label
    // leaves 0, not a negative width, and is still appended in full.
    const int room = std::max(0, width - metrics.horizontalAdvance(length));
    return metrics.elidedText(title.left(split), Qt::ElideMiddle, room) + length;
}

}  // namespace

// A null window, or one that is not a QtMainWindowView, gives nullptr, and a dialog opened with
// that has no parent.
QWidget* WidgetOf(const Window* window) {
    const auto* view = dynamic_cast<const QtMainWindowView*>(window);
    return view != nullptr ? view->Widget() : nullptr;
}

QtMainWindowView::QtMainWindowView(const form::DialogTemplate& layout,
                                   MainWindowController& controller)
    : controller_(controller) {
    // CustomizeWindowHint switches off the default decorations, so the title bar gets just the
    // hints listed here, plus the minimize button when the layout asks for it.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (layout.minimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    widget_ = new MainWindowWidget(*this, controller_, flags);
    widget_->setWindowIcon(IconFromResource(form::kApplicationIcon));
    widget_->setAcceptDrops(true);
    // Announced as an application's window (a frame): to assistive technology a plain widget is
    // only a filler.
    QAccessible::registerAccessibleInterface(
        new QAccessibleWidget(widget_.data(), QAccessible::Window));

    // MakeFrame has to create page_ before the form can fill it. form_ is still null while the
    // TemplateForm is being constructed, so a hook that runs that early must not use it;
    // MakeCustom keeps to its arguments and the two view members.
    form_ = std::make_unique<TemplateForm>(MakeFrame(), layout, FormHooks());
    // The frame takes the form's caption and font; its menus and status bar the font too.
    widget_->setWindowTitle(page_->windowTitle());
    widget_->setAccessibleName(page_->accessibleName());
    widget_->setFont(page_->font());
    // A layout without a waveform or a marks table still gets both objects, without a parent, so
    // these members are set whatever the layout holds.
    if (!waveform_) {
        waveform_ = std::make_unique<QtWaveformView>();
    }
    if (!marksTable_) {
        marksTable_ = std::make_unique<QtMarksTableView>();
    }
}

QWidget& QtMainWindowView::MakeFrame() {
    auto* column = new QVBoxLayout(widget_.data());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    menuBar_ = new QMenuBar(widget_.data());
    column->setMenuBar(menuBar_.data());
    page_ = new QWidget(widget_.data());
    // The stretch of 1 gives the page the spare height; the status bar below it has none.
    column->addWidget(page_.data(), 1);
    statusBar_ = std::make_unique<QtStatusBar>(*widget_);
    column->addWidget(statusBar_->Widget());
    commands_ = std::make_unique<QtWindowCommands>(*widget_, *menuBar_, controller_);
    return *page_;
}

TemplateFormHooks QtMainWindowView::FormHooks() {
    TemplateFormHooks hooks;
    hooks.command = [this](int id) { mainwindow::RunCommand(form_->Template(), controller_, id); };
    // Up-downs other than the split count's are answered with true without asking the controller.
    hooks.upDownAsks = [this](int id, int pos, int delta) {
        return id != ControlOf(MainUpDown::SplitCount) ||
               controller_.OnDeltaposSplitCount(pos, delta);
    };
    hooks.edited = [this](int id) {
        if (id == ControlOf(MainField::SplitCount)) {
            controller_.OnSplitCountEdited();
        }
    };
    // The id is ignored in both slider hooks: whatever slider the form reports is treated as the
    // seek slider.
    hooks.slider = [this](int /*id*/, SliderEvent event) { OnSlider(event); };
    hooks.sliderValueText = [this](int /*id*/, int pos) { return controller_.SeekPosText(pos); };
    hooks.custom = [this](const form::ControlTemplate& spec, QWidget& parent) {
        return MakeCustom(spec, parent);
    };
    return hooks;
}

void QtMainWindowView::OnSlider(SliderEvent event) {
    switch (event) {
        case SliderEvent::ButtonDown:
            controller_.OnSeekButtonDown();
            break;
        case SliderEvent::ButtonUp:
            controller_.OnSeekButtonUp();
            break;
        case SliderEvent::CaptureReleased:
            controller_.OnReleasedCaptureSeek();
            break;
        case SliderEvent::Stepped:
            controller_.OnSeekStepped();
            break;
    }
}

// Creates the view object for a control the form can not build itself and tells the form which
// widgets to place and focus. The object stays owned by this view. Any other kind returns an empty
// Custom.
TemplateFormHooks::Custom QtMainWindowView::MakeCustom(const form::ControlTemplate& spec,
                                                       QWidget& parent) {
    TemplateFormHooks::Custom custom;
    if (spec.kind == form::ControlKind::Waveform) {
        waveform_ = std::make_unique<QtWaveformView>(&parent);
        custom.widget = waveform_->Widget();
        custom.focus = waveform_->Canvas();
        custom.moreFocus = waveform_->MoreTabStops();
    } else if (spec.kind == form::ControlKind::MarksTable) {
        marksTable_ = std::make_unique<QtMarksTableView>(&parent);
        custom.widget = marksTable_->Widget();
        custom.focus = marksTable_->Widget();
    }
    return custom;
}

// The id is looked up in the form's template, so this and the two lookups below need form_ to be
// set.
int QtMainWindowView::ControlOf(MainField field) const {
    return mainwindow::ControlOf(form_->Template(), field);
}

int QtMainWindowView::ControlOf(MainUpDown upDown) const {
    return mainwindow::ControlOf(form_->Template(), upDown);
}

int QtMainWindowView::SeekSlider() const {
    return mainwindow::SeekSliderOf(form_->Template());
}

void QtMainWindowView::SetWindowTitle(std::string_view text) {
    widget_->setWindowTitle(ToQString(text));
    // Assistive technology announces the window by its accessible name: the title it shows.
    widget_->setAccessibleName(ToQString(text));
}

QtMainWindowView::~QtMainWindowView() {
    ended_ = true;  // lets the widget close quietly
    // Removed first, so that expose events during the teardown no longer reach Invalidate.
    exposureWatch_.reset();
    waveform_.reset();
    marksTable_.reset();
    // The commands were built on references to the widget and its menu bar, so they go before the
    // widget is deleted.
    commands_.reset();
    delete widget_.data();
}

std::string QtMainWindowView::Text(MainField field) const {
    // The full title comes from title_, since the label may show a shortened one.
    if (field == MainField::Title) {
        return title_;
    }
    return form_->Text(ControlOf(field));
}

void QtMainWindowView::SetText(MainField field, std::string_view text) {
    if (field == MainField::Title) {
        title_ = std::string(text);
        ShowTitle();
        return;
    }
    form_->SetText(ControlOf(field), text);
}

// Needs a QLabel for the title in the layout. The text is fitted to the label's width at the time
// of the call, while the accessible name keeps the whole title.
void QtMainWindowView::ShowTitle() {
    auto* label = qobject_cast<QLabel*>(form_->Control(ControlOf(MainField::Title)));
    const QString title = ToQString(title_);
    label->setText(ElideTitle(title, label->fontMetrics(), label->width()));
    label->setAccessibleName(title);
}

void QtMainWindowView::SetFocus(MainField field) {
    // A field without a widget in this form is skipped silently.
    if (QWidget* widget = form_->Control(ControlOf(field))) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void QtMainWindowView::SetToolTip(MainField field, std::string_view text) {
    if (QWidget* widget = form_->Control(ControlOf(field))) {
        widget->setToolTip(ToQString(text));
    }
}

void QtMainWindowView::SetStatus(StatusField field, std::string_view text) {
    statusBar_->Set(field, text);
}

std::string QtMainWindowView::Status(StatusField field) const {
    return statusBar_->Text(field);
}

void QtMainWindowView::SetCommands(std::span<const CommandRow> rows) {
    commands_->Set(rows);
    // The new rows and the form's buttons take their enabled state from the controller at once.
    RefreshCommands();
}

void QtMainWindowView::RefreshCommands() {
    commands_->Refresh();
    for (const form::ControlTemplate& spec : form_->Template().controls) {
        // Controls bound to a command follow CanPress; the others keep the state they have.
        if (spec.binding.command != nullptr) {
            form_->Control(spec.id)->setEnabled(controller_.CanPress(spec.binding.command));
        }
    }
}

void QtMainWindowView::SetChecked(WindowCommand command, bool on) {
    commands_->SetChecked(command, on);
}

void QtMainWindowView::SetRecentFiles(const std::vector<std::string>& paths) {
    commands_->SetRecentFiles(paths);
}

// Brings three things in line with the mode: the checked radio button, the mode marked among the
// commands, and which controls are visible. The command to mark is the one bound to the radio
// button, found by its id in the template.
void QtMainWindowView::ShowMode(SplitMode mode) {
    const int radio = mainwindow::RadioOf(form_->Template(), mode);
    form_->SetCheckedQuietly(radio);
    for (const form::ControlTemplate& spec : form_->Template().controls) {
        if (spec.id == radio) {
            commands_->CheckModeOf(spec.binding.command);
        }
    }
    for (const form::ControlTemplate& spec : form_->Template().controls) {
        // The condition asks whether there is an answer, not whether it is true: false goes on to
        // hide the control, while nullopt leaves its visibility alone.
        if (const std::optional<bool> shown = mainwindow::ShownInMode(spec, mode)) {
            form_->Control(spec.id)->setVisible(*shown);
        }
    }
}

void QtMainWindowView::SetSeekRange(int minimum, int maximum) {
    QSlider* slider = form_->Slider(SeekSlider());
    // Bounds in reverse order are accepted: 100 and 0 give the range 0 to 100.
    slider->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
    // A page is a fifth of the range, as trackbars do unless told otherwise.
    slider->setPageStep(std::max(1, (slider->maximum() - slider->minimum()) / 5));
}

void QtMainWindowView::SetSeekPos(int pos) {
    // QSlider clamps the value to its range, so the range has to be set first: with 0 to 100, 150
    // becomes 100.
    form_->Slider(SeekSlider())->setValue(pos);
}

int QtMainWindowView::SeekPos() const {
    return form_->Slider(SeekSlider())->value();
}

void QtMainWindowView::SetUpDownRange(MainUpDown upDown, int minimum, int maximum) {
    form_->UpDown(ControlOf(upDown))->SetRange(minimum, maximum);
}

void QtMainWindowView::AddWindowMenuItem(unsigned commandId, std::string_view text) {
    windowMenu_.push_back(MenuItem{commandId, std::string(text)});
}

void QtMainWindowView::ShowWindowMenu(const QPoint& globalPos) {
    if (windowMenu_.empty()) {
        return;
    }
    QMenu menu(widget_.data());
    std::vector<std::pair<QAction*, unsigned>> actions;
    for (const MenuItem& item : windowMenu_) {
        menu.addSeparator();
        actions.emplace_back(menu.addAction(QString::fromStdString(item.text)), item.commandId);
    }
    // Blocks until the menu closes. Dismissing it returns nullptr, which matches no stored action,
    // so no command is sent.
    QAction* chosen = menu.exec(globalPos);
    for (const auto& [action, commandId] : actions) {
        if (action == chosen) {
            controller_.OnSysCommand(commandId);
            break;
        }
    }
}

void QtMainWindowView::OnFileDropped(const QString& path) {
    // The controller is called from the event loop, after the drop event has returned, so its work
    // does not hold up the drag's source. The path is copied into the call, and the call is
    // dropped if the widget is destroyed first.
    QTimer::singleShot(0, widget_.data(),
                       [this, file = path.toStdString()] { controller_.OnFileDropped(file); });
}

bool QtMainWindowView::IsMinimized() const {
    return widget_->isMinimized();
}

void QtMainWindowView::Invalidate() {
    widget_->update();
    // Three calls before the event loop runs queue one delivery, not three.
    if (paintPending_) {
        return;
    }
    paintPending_ = true;
    // Queued on the widget: dropped when the window goes first.
    QMetaObject::invokeMethod(
        widget_.data(), [this] { DeliverPaint(); }, Qt::QueuedConnection);
}

void QtMainWindowView::DeliverPaint() {
    if (!paintPending_) {
        return;
    }
    // Cleared before the call, so that an Invalidate made inside OnPaint queues another delivery
    // instead of being lost.
    paintPending_ = false;
    controller_.OnPaint();
}

// Delivers a pending paint without waiting for the queue, then repaints, so that the picture
// includes what OnPaint changed. The delivery still queued finds the flag cleared and does
// nothing.
void QtMainWindowView::UpdateNow() {
    DeliverPaint();
    if (widget_->isVisible()) {
        widget_->repaint();
    }
}

void QtMainWindowView::WatchExposure() {
    QWindow* nativeWindow = widget_->windowHandle();
    // Runs on each show, but the filter is installed once; without a native window a later show
    // tries again.
    if (exposureWatch_ || nativeWindow == nullptr) {
        return;
    }
    exposureWatch_ = std::make_unique<ExposureWatch>(*this);
    nativeWindow->installEventFilter(exposureWatch_.get());
    // The window may have been exposed before the filter was in place, and that event would be
    // missed.
    if (nativeWindow->isExposed()) {
        Invalidate();
    }
}

Rect QtMainWindowView::OuterRect() const {
    // geometry() leaves out the window frame. A client area of 400 by 300 at (100, 100), with
    // margins of 30 on top and 4 on the other sides, gives left 96, top 70, right 504, bottom 404.
    return ToRect(widget_->geometry().marginsAdded(FrameMarginsOf(widget_.data())));
}

void QtMainWindowView::SetStacking(WindowStacking stacking) {
    StackWidget(widget_.data(), stacking);
}

DialogResult QtMainWindowView::Run() {
    // If EndDialog came before Run, the window is not shown and the stored result is returned at
    // once.
    if (!ended_) {
        widget_->show();
        form_->FocusFirstTabStop();
        widget_->raise();
        widget_->activateWindow();
        QEventLoop loop;
        // Points to a local, so it is set just while the loop runs; EndDialog takes null as no
        // loop to stop.
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }
    widget_->hide();
    return result_;
}

void QtMainWindowView::EndDialog(DialogResult result) {
    // A text still being edited (a mark's label) is taken in as leaving it would: ending the
    // window, by its close box or by Quit, loses nothing.
    if (QWidget* focused = QApplication::focusWidget();
        focused != nullptr && widget_->isAncestorOf(focused)) {
        // Done before ended_ is set, so that what the loss of focus triggers runs while the window
        // still counts as open.
        focused->clearFocus();
    }
    result_ = result;
    ended_ = true;
    if (loop_ != nullptr) {
        loop_->exit();
    }
}

std::unique_ptr<MainWindowView> QtWindowFactory::CreateMainWindow(
    const form::DialogTemplate& layout, MainWindowController& controller) {
    return std::make_unique<QtMainWindowView>(layout, controller);
}

void QtWindowFactory::RunAboutBox(const Window* owner, const AboutBoxContent& content) {
    QDialog dialog(WidgetOf(owner), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    TemplateFormHooks hooks;
    // Capturing locals by reference works because exec() blocks until the dialog closes. Commands
    // other than the close button's do nothing.
    hooks.command = [&dialog, &content](int id) {
        if (id == content.closeButton) {
            dialog.accept();
        }
    };
    // Declared after the dialog, so it is destroyed before the dialog it was built on.
    TemplateForm form(dialog, *content.layout, std::move(hooks));
    form.SetText(content.homepageLabel, "Web: " + content.homepage);
    // Set before exec(), which would otherwise make the dialog modal for the whole application
    // instead of its owner's window.
    dialog.setWindowModality(Qt::WindowModal);
    form.FocusFirstTabStop();
    dialog.exec();
}

}  // namespace korvane::qt
