/*
 * Builds live Qt dialogs from templates and lets handler code drive them by control ids and window
 * messages. Build turns each template entry into a widget and records it in controls_, with byId_
 * leading from id to index; the item methods look controls up there. User actions go the other
 * way: widget events end in OnCommand, Notify and similar methods, which send messages to the
 * handler through the window system. RunModal shows the dialog and waits in a nested event loop
 * until EndDialog stores a result and stops it, then sends WM_DESTROY and unregisters the handle.
 */
#include "platform/qt/QtDialogs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <functional>

#include "platform/qt/QtIcons.h"
#include "platform/qt/QtWindowSystem.h"

namespace korvane::qt {

namespace {

QString ToQString(std::string_view text) {
    // The length is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// True when the text marks a mnemonic: an "&" that is not part of "&&".
bool HasMnemonic(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // Both characters of "&&" are passed over as one literal ampersand: "A && B" has no
            // mnemonic, while "&&&Open" has one at its third "&". An "&" at the very end marks
            // nothing.
            if (i + 1 < text.size() && text[i + 1] != '&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// The dialog's window: keys, the close box, the background's menu and exposure go to the
// QtDialogWindow, which turns them into messages.
class TemplateDialog : public QDialog {
  public:
    TemplateDialog(QtDialogWindow& owner, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), owner_(owner) {}

    // QDialog's own reject and accept would hide the window while the loop in RunModal went on
    // waiting. As commands they leave the decision to the handler, and the dialog stays up until
    // EndDialog is called.
    void reject() override { owner_.OnCommand(IDCANCEL); }
    void accept() override { owner_.OnCommand(IDOK); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Shift and the keypad bit are masked out, so Shift+Enter and the keypad's Enter act as
        // plain Enter. With Ctrl, Alt or Meta held the key goes on to QWidget instead.
        const Qt::KeyboardModifiers modifiers =
            event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        switch (event->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (modifiers == Qt::NoModifier) {
                    owner_.OnEnter();
                    return;
                }
                break;
            case Qt::Key_Escape:
                if (modifiers == Qt::NoModifier) {
                    owner_.OnCommand(IDCANCEL);
                    return;
                }
                break;
            case Qt::Key_F1:
                if (modifiers == Qt::NoModifier) {
                    owner_.OnCommand(ID_HELP);
                    return;
                }
                break;
            default:
                break;
        }
        QWidget::keyPressEvent(event);  // not QDialog's: it would close the dialog itself
    }
    void closeEvent(QCloseEvent* event) override {
        // While the dialog is not ending, the close box is only a request: the event is refused
        // and WM_CLOSE lets the handler decide.
        if (owner_.Ending()) {
            event->accept();
            return;
        }
        event->ignore();
        owner_.OnCloseRequest();
    }
    void contextMenuEvent(QContextMenuEvent* event) override {
        if (!owner_.OnWindowMenu(event->globalPos())) {
            event->ignore();
        }
    }
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        owner_.OnExposed();
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Qt delivers the later drop only if the enter was accepted, so a drag that DroppableFile
        // turns down is refused from the start.
        if (!owner_.DroppableFile(event->mimeData()).isEmpty()) {
            event->acceptProposedAction();
        }
    }
    void dropEvent(QDropEvent* event) override {
        const QString path = owner_.DroppableFile(event->mimeData());
        if (path.isEmpty()) {
            return;
        }
        event->acceptProposedAction();
        owner_.OnFileDropped(path);
    }
    void changeEvent(QEvent* event) override {
        QDialog::changeEvent(event);
        // Restoring the window asks for a fresh painting; minimizing it does not, as nothing would
        // be seen.
        if (event->type() == QEvent::WindowStateChange && !isMinimized()) {
            owner_.Invalidate(false);
        }
    }

  private:
    QtDialogWindow& owner_;
};

// The trackbar: a horizontal QSlider that reports the left button's press and release. The
// release is followed by NM_RELEASEDCAPTURE; keyboard moves report nothing.
class NotifyingSlider : public QSlider {
  public:
    NotifyingSlider(QWidget* parent, std::function<void(int)> notify)
        : QSlider(Qt::Horizontal, parent), notify_(std::move(notify)) {}

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Sent before QSlider acts on the press, so a handler that reads the position here still
        // gets the old one.
        if (event->button() == Qt::LeftButton) {
            notify_(NM_SLIDER_LBUTTONDOWN);
        }
        QSlider::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool left = event->button() == Qt::LeftButton;
        if (left) {
            notify_(NM_SLIDER_LBUTTONUP);
        }
        // The order matters to the handler: at the button-up code the slider still counts as held,
        // while NM_RELEASEDCAPTURE comes after QSlider has finished the drag and the position is
        // settled.
        QSlider::mouseReleaseEvent(event);
        if (left) {
            notify_(NM_RELEASEDCAPTURE);
        }
    }

  private:
    std::function<void(int)> notify_;
};

// A radio button of a template. On taking the focus Qt hands the Tab stop of a radio group to the
// focused button; here the template's tab-stop style alone decides whether Tab reaches a button.
class TemplateRadioButton : public QRadioButton {
  public:
    TemplateRadioButton(const QString& text, QWidget* parent, bool tabStop)
        : QRadioButton(text, parent), policy_(tabStop ? Qt::StrongFocus : Qt::ClickFocus) {
        setFocusPolicy(policy_);
    }

  protected:
    void focusInEvent(QFocusEvent* event) override {
        // The base class has to run first, since it is what changes the focus policies that the
        // loop then puts back.
        QRadioButton::focusInEvent(event);
        const QList<QAbstractButton*> buttons =
            group() != nullptr ? group()->buttons() : QList<QAbstractButton*>{this};
        // The whole group is restored, because Qt also takes the Tab stop away from the buttons
        // that did not get the focus. A button without a group restores only itself.
        for (QAbstractButton* button : buttons) {
            if (auto* radio = dynamic_cast<TemplateRadioButton*>(button)) {
                radio->setFocusPolicy(radio->policy_);
            }
        }
    }

  private:
    Qt::FocusPolicy policy_;
};

}  // namespace

// The up-down control: two arrow buttons beside its buddy edit. A step first asks the dialog
// (UDN_DELTAPOS with the current position and the requested change) and moves only when the
// answer is 0; with kSetBuddyInt the position is read from and written into the buddy's text.
class UpDownControl : public QWidget {
  public:
    using Asker = std::function<bool(int pos, int& delta)>;

    UpDownControl(QWidget* parent, unsigned style, QLineEdit* buddy, Asker ask)
        : QWidget(parent), style_(style), buddy_(buddy), ask_(std::move(ask)) {
        // Neither this widget nor its arrows take the focus, so a click on an arrow leaves the
        // caret in the buddy edit.
        setFocusPolicy(Qt::NoFocus);
        up_ = MakeArrow(Qt::UpArrow, +1);
        down_ = MakeArrow(Qt::DownArrow, -1);
        up_->setAccessibleName(QStringLiteral("Up"));
        down_->setAccessibleName(QStringLiteral("Down"));
        // Announced as a spin button: to assistive technology a plain widget is only a filler.
        QAccessible::registerAccessibleInterface(new QAccessibleWidget(this, QAccessible::SpinBox));
        // With kArrowKeys the buddy's Up and Down keys come to eventFilter below and step the
        // position like the arrow buttons.
        if (buddy_ != nullptr && (style_ & res::kArrowKeys) != 0) {
            buddy_->installEventFilter(this);
        }
    }

    void SetRange(int minimum, int maximum) {
        // Stores the limits only; the position and the buddy's text stay as they are until the
        // next SetPos or Step.
        minimum_ = minimum;
        maximum_ = maximum;
    }

    void SetPos(int pos) {
        pos_ = std::clamp(pos, Low(), High());
        WriteBuddy();
    }

    int Pos() const {
        // A number typed into the buddy wins over the stored position if it is within the range.
        // With a range of 1 to 99 and a position of 5, typing "12" gives 12, while "120" or an
        // empty text gives 5.
        int fromBuddy = 0;
        return ReadBuddy(fromBuddy) ? fromBuddy : pos_;
    }

    // direction: +1 for the up arrow, -1 for the down arrow.
    void Step(int direction) {
        int current = 0;
        // The typed number is taken over first, so that the step starts from what the user sees.
        // If the text is no valid position, the last stored one is used.
        if (ReadBuddy(current)) {
            pos_ = current;
        }
        current = pos_;
        // A range given backwards turns the arrows around: from 100 to 0, the up arrow's +1
        // becomes a delta of -1.
        int delta = maximum_ < minimum_ ? -direction : direction;
        // The call may change delta as well as refuse the step, so delta must not be used before
        // it returns.
        if (!ask_(current, delta)) {
            return;
        }
        // Added in 64 bits because the handler can put any int into delta and the sum could
        // overflow. At 99 with a delta of 5 and an upper limit of 100, wanted is 104 and next is
        // 100.
        const auto wanted = static_cast<long long>(current) + delta;
        const int next = static_cast<int>(std::clamp<long long>(wanted, Low(), High()));
        // At a limit nothing moves, so the buddy's text is not written again.
        if (next != current) {
            pos_ = next;
            WriteBuddy();
        }
    }

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == buddy_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The key is consumed even when the dialog refuses the step, so the edit never handles
            // it as well.
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up ? +1 : -1);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The lower arrow takes the odd pixel: a height of 21 is split into 10 and 11, with no gap
        // at the bottom.
        const int half = height() / 2;
        up_->setGeometry(0, 0, width(), half);
        down_->setGeometry(0, half, width(), height() - half);
    }

  private:
    QToolButton* MakeArrow(Qt::ArrowType arrow, int direction) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        // Held down, the button goes on emitting clicked, so each repeat is a full Step that asks
        // the dialog again.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, direction] { Step(direction); });
        return button;
    }
    // The limits may be stored in either order, and std::clamp is undefined when its lower bound
    // exceeds the upper one. Clamping and range checks therefore go through Low and High.
    int Low() const { return std::min(minimum_, maximum_); }
    int High() const { return std::max(minimum_, maximum_); }

    QString GroupSeparator() const {
        // Reading and writing both take the separator from here, so a text that WriteBuddy made
        // can be read back by ReadBuddy. The comma stands in where the system names none.
        const QString separator = QLocale::system().groupSeparator();
        return separator.isEmpty() ? QStringLiteral(",") : separator;
    }

    // The buddy's text as a position: blanks before an optional sign and digits, nothing after,
    // within the range. Thousands separators are skipped when the control writes them.
    bool ReadBuddy(int& value) const {
        if (buddy_ == nullptr || (style_ & res::kSetBuddyInt) == 0) {
            return false;
        }
        QString text = buddy_->text();
        if ((style_ & res::kThousands) != 0) {
            // Separators are removed wherever they stand and the grouping is not checked: with a
            // comma, "1,2,34" reads as 1234.
            text.remove(GroupSeparator());
        }
        qsizetype i = 0;
        while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
            ++i;
        }
        const QString number = text.mid(i);
        bool ok = false;
        // Blanks after or inside the number are refused by a test of their own, whatever toInt
        // makes of them: "  42" gives 42, but "42 " is no position. On failure value is left
        // untouched.
        const int parsed = number.toInt(&ok, 10);
        if (!ok || number.contains(QLatin1Char(' ')) || parsed < Low() || parsed > High()) {
            return false;
        }
        value = parsed;
        return true;
    }

    void WriteBuddy() {
        if (buddy_ == nullptr || (style_ & res::kSetBuddyInt) == 0) {
            return;
        }
        // Widened before the sign is turned, because the lowest int has no positive counterpart in
        // int. The sign stays out of the digits, so that it is not counted when they are grouped.
        QString digits = QString::number(pos_ < 0 ? -static_cast<long long>(pos_) : pos_);
        if ((style_ & res::kThousands) != 0) {
            const QString separator = GroupSeparator();
            // Working from the right keeps the places still to come unshifted: 1234567 gets
            // separators at 4 and then at 1, giving "1,234,567". Three digits start at 0 and get
            // none.
            for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
                digits.insert(at, separator);
            }
        }
        buddy_->setText(pos_ < 0 ? QStringLiteral("-") + digits : digits);
    }

    unsigned style_;
    QLineEdit* buddy_;
    Asker ask_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int pos_ = 0;
};

QtDialogWindow::QtDialogWindow(QtWindowSystem& windows, const res::DialogTemplate& dialogTemplate,
                               QWidget* owner, MessageHandler& handler)
    : windows_(windows), handler_(handler) {
    // CustomizeWindowHint switches off the default title bar hints, so the window asks for just
    // the parts named here, plus the minimize button when the template wants it.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (dialogTemplate.minimizeBox) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    dialog_ = new TemplateDialog(*this, owner, flags);
    Build(dialogTemplate);
    // Registered last, once all controls are in place. The slots connected in Build send through
    // handle_, so nothing in Build may trigger one of them.
    handle_ = windows_.Register(dialog_.data(), handler_);
}

QtDialogWindow::~QtDialogWindow() {
    // RunModal has usually unregistered the handle already; this call covers a dialog that was
    // never run, and otherwise repeats the earlier one.
    windows_.Unregister(handle_);
    ended_ = true;          // lets the widget close quietly
    delete dialog_.data();  // null when an owner window took it along already
}

void QtDialogWindow::Build(const res::DialogTemplate& dialogTemplate) {
    QDialog& dialog = *dialog_;
    dialog.setWindowTitle(ToQString(dialogTemplate.caption));
    dialog.setAccessibleName(ToQString(dialogTemplate.caption));
    // The order is fixed: the base units are measured from the font, the widening is worked out
    // from those units, and only then can the dialog and its controls be mapped to pixels. A font
    // set later would no longer fit the layout.
    dialog.setFont(DialogFontOf(dialogTemplate.fontName, dialogTemplate.fontPointSize));
    dialog.setSizeGripEnabled(false);
    units_ = BaseUnitsOf(dialog.font());
    units_.widenPercent = WidenPercentToFit(units_, dialog.font(), dialogTemplate.controls);
    dialog.setFixedSize(MapDialogRect(units_, 0, 0, dialogTemplate.cx, dialogTemplate.cy).size());

    QButtonGroup* radioGroup = nullptr;
    QWidget* previous = nullptr;  // the control before the current one: an up-down's buddy
    std::vector<QWidget*> tabChain;
    for (const res::ControlTemplate& spec : dialogTemplate.controls) {
        const QRect rect = MapDialogRect(units_, spec.x, spec.y, spec.cx, spec.cy);
        const QString text = ToQString(spec.text);
        const bool tabStop = (spec.style & res::kTabStop) != 0;
        Item control;
        // A pointer into the template, not a copy. RunModal, OnEnter and SetItemText still read it
        // later, so the template has to outlive the dialog.
        control.spec = &spec;
        if (spec.kind != res::ControlKind::AutoRadioButton) {
            radioGroup = nullptr;  // a run of radio buttons is one group
        }
        switch (spec.kind) {
            case res::ControlKind::PushButton:
            case res::ControlKind::DefPushButton: {
                auto* button = new QPushButton(text, &dialog);
                button->setAutoDefault(true);  // Enter on a focused button presses it
                button->setDefault(spec.kind == res::ControlKind::DefPushButton);
                const int id = spec.id;
                QObject::connect(button, &QPushButton::clicked, &dialog,
                                 [this, id] { OnCommand(id); });
                control.widget = button;
                break;
            }
            case res::ControlKind::AutoRadioButton: {
                auto* radio = new TemplateRadioButton(text, &dialog, tabStop);
                // A group begins with the first radio button of a run and again at one with
                // kGroup: four in a row with kGroup on the third make two groups of two.
                if (radioGroup == nullptr || (spec.style & res::kGroup) != 0) {
                    radioGroup = new QButtonGroup(&dialog);
                }
                // Exclusive through its group. It stays auto-exclusive all the same: that is what
                // makes Qt announce it as a radio button rather than a check box.
                radioGroup->addButton(radio);
                const int id = spec.id;
                QObject::connect(radio, &QRadioButton::clicked, &dialog,
                                 [this, id] { OnCommand(id); });
                control.widget = radio;
                break;
            }
            case res::ControlKind::GroupBox: {
                auto* box = new QGroupBox(text, &dialog);
                // Clicks inside the frame go to whatever lies beneath it, so the box does not
                // stand between the mouse and the dialog.
                box->setAttribute(Qt::WA_TransparentForMouseEvents);
                control.widget = box;
                break;
            }
            case res::ControlKind::Edit: {
                auto* edit = new QLineEdit(&dialog);
                edit->setFrame((spec.style & res::kBorder) != 0);
                edit->setAlignment((spec.style & res::kCentre) != 0
                                       ? Qt::AlignCenter
                                       : Qt::AlignLeft | Qt::AlignVCenter);
                control.widget = edit;
                break;
            }
            case res::ControlKind::Static: {
                auto* label = new QLabel(text, &dialog);
                label->setTextFormat(Qt::PlainText);  // file names are shown as they are
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                control.widget = label;
                break;
            }
            case res::ControlKind::Icon: {
                auto* label = new QLabel(&dialog);
                const QSize size(32, 32);
                label->setPixmap(IconFromResource(spec.iconId).pixmap(size));
                control.widget = label;
                break;
            }
            case res::ControlKind::UpDown: {
                // Only a line edit directly before the up-down in the template becomes its buddy.
                // After anything else the cast gives null, and the control works on its stored
                // position alone.
                auto* buddy = qobject_cast<QLineEdit*>(previous);
                const int id = spec.id;
                auto* upDown =
                    new UpDownControl(&dialog, spec.style, buddy, [this, id](int pos, int& delta) {
                        NotifyUpDown notify;
                        notify.hdr.idFrom = id;
                        notify.hdr.code = UDN_DELTAPOS;
                        notify.iPos = pos;
                        notify.iDelta = delta;
                        // The handler can refuse the step in two ways, by a nonzero return value
                        // or by a nonzero result in the header; the step goes ahead only when both
                        // are 0. A changed iDelta is copied back for Step to use.
                        const std::intptr_t result = Notify(&notify);
                        delta = notify.iDelta;
                        return result == 0 && notify.hdr.result == 0;
                    });
                control.widget = upDown;
                control.upDown = upDown;
                break;
            }
            case res::ControlKind::Trackbar: {
                const int id = spec.id;
                auto* slider = new NotifyingSlider(&dialog, [this, id](int code) {
                    NotifyHeader header;
                    header.idFrom = id;
                    header.code = code;
                    Notify(&header);
                });
                slider->setTickPosition(QSlider::NoTicks);
                slider->setRange(0, 100);
                // A fifth of the initial range; SetRange works it out anew for other ranges.
                slider->setPageStep(20);
                control.widget = slider;
                control.slider = slider;
                break;
            }
        }
        QWidget* widget = control.widget;
        widget->setGeometry(rect);
        // An icon keeps only its corner from the template. Its size is fixed to match the pixmap,
        // even where the mapped rectangle was widened.
        if (spec.kind == res::ControlKind::Icon) {
            widget->setGeometry(QRect(rect.topLeft(), QSize(32, 32)));
        }
        if (spec.kind == res::ControlKind::UpDown && previous != nullptr &&
            (spec.style & res::kAlignRight) != 0) {
            // Placed inside the buddy's right edge; the buddy gives up that much width.
            QRect buddyRect = previous->geometry();
            // A buddy at x 10 that is 60 wide, with an up-down 12 wide, shrinks to 48. Its right()
            // is then 57, the last pixel inside, so the arrows start at 58. The lower bound of 0
            // covers an up-down wider than its buddy.
            buddyRect.setWidth(std::max(0, buddyRect.width() - rect.width()));
            previous->setGeometry(buddyRect);
            widget->setGeometry(buddyRect.right() + 1, buddyRect.top(), rect.width(),
                                buddyRect.height());
        }
        switch (spec.kind) {
            case res::ControlKind::Static:
            case res::ControlKind::Icon:
            case res::ControlKind::GroupBox:
            case res::ControlKind::UpDown:
                widget->setFocusPolicy(Qt::NoFocus);
                break;
            default:
                // Without the tab-stop style a control can still be focused by a click. It joins
                // the chain all the same: the chain fixes the order, the focus policy decides
                // whether Tab stops there.
                widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
                tabChain.push_back(widget);
                break;
        }
        widget->setAccessibleName(QString::fromStdString(res::AccessibleName(spec)));
        if ((spec.style & res::kHidden) != 0) {
            widget->hide();
        }
        // Controls with IDC_STATIC cannot be found by id. An index is stored because the vector
        // may move its items as it grows; when an id occurs twice, emplace keeps the first
        // control.
        if (spec.id != res::IDC_STATIC) {
            byId_.emplace(spec.id, controls_.size());
        }
        controls_.push_back(control);
        previous = widget;
    }
    // A static text's mnemonic moves the focus to the next tab stop after it.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const res::ControlTemplate& spec = *controls_[i].spec;
        if (spec.kind != res::ControlKind::Static || (spec.style & res::kNoPrefix) != 0 ||
            !HasMnemonic(spec.text)) {
            continue;
        }
        // Done after the main loop because the target comes later in the template. Controls
        // without a tab stop are skipped: for a label, a second label and then an edit with a tab
        // stop, both labels lead to the edit.
        for (std::size_t next = i + 1; next < controls_.size(); ++next) {
            if ((controls_[next].spec->style & res::kTabStop) != 0) {
                static_cast<QLabel*>(controls_[i].widget)->setBuddy(controls_[next].widget);
                break;
            }
        }
    }
    // Group boxes only frame: they stay behind the controls they enclose.
    for (const Item& control : controls_) {
        if (control.spec->kind == res::ControlKind::GroupBox) {
            control.widget->lower();
        }
    }
    // Each pair builds on the one before: A to B, then B to C. Running through the chain in
    // another order could break links already made.
    for (std::size_t i = 1; i < tabChain.size(); ++i) {
        QWidget::setTabOrder(tabChain[i - 1], tabChain[i]);
    }
}

const QtDialogWindow::Item* QtDialogWindow::Find(int id) const {
    auto it = byId_.find(id);
    // The pointer leads into controls_, which is filled only in Build, so it stays usable after
    // construction.
    return it == byId_.end() ? nullptr : &controls_[it->second];
}

QWidget* QtDialogWindow::Control(int id) const {
    const auto* control = Find(id);
    return control != nullptr ? control->widget : nullptr;
}

std::vector<QWidget*> QtDialogWindow::Controls() const {
    std::vector<QWidget*> widgets;
    // In template order, and including the controls with IDC_STATIC that Control cannot find.
    for (const auto& control : controls_) {
        widgets.push_back(control.widget);
    }
    return widgets;
}

std::string QtDialogWindow::GetItemText(int id) const {
    const auto* control = Find(id);
    if (control == nullptr) {
        return {};
    }
    QWidget* widget = control->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        return edit->text().toStdString();
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text().toStdString();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        return box->title().toStdString();
    }
    // Sliders and up-downs have no text of their own, so they give the same empty string as an
    // unknown id.
    return {};
}

void QtDialogWindow::SetItemText(int id, std::string_view text) {
    const auto* control = Find(id);
    if (control == nullptr) {
        return;
    }
    const QString value = ToQString(text);
    QWidget* widget = control->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(value);
    }
    // The accessible name follows the new text unless the template sets one of its own. Edits are
    // left out because their text is a value, not a name. AccessibleName wants a whole template
    // entry, so a changed copy is passed and the shared template stays as it was.
    if (control->spec->accessibleName.empty() && !qobject_cast<QLineEdit*>(widget)) {
        res::ControlTemplate changed = *control->spec;
        changed.text = text;
        widget->setAccessibleName(QString::fromStdString(res::AccessibleName(changed)));
    }
}

void QtDialogWindow::ShowItem(int id, bool show) {
    if (const auto* control = Find(id)) {
        control->widget->setVisible(show);
    }
}

bool QtDialogWindow::IsItemVisible(int id) const {
    const auto* control = Find(id);
    // isVisible would be false for all controls while the dialog itself is not shown. isHidden
    // tells whether this control was hidden, so the answer also holds before RunModal.
    return control != nullptr && !control->widget->isHidden();
}

void QtDialogWindow::SetCheck(int id, bool checked) {
    const auto* control = Find(id);
    if (control == nullptr) {
        return;
    }
    auto* button = qobject_cast<QAbstractButton*>(control->widget);
    // Plain push buttons are not checkable and are passed over without effect.
    if (button == nullptr || !button->isCheckable()) {
        return;
    }
    QButtonGroup* group = button->group();
    // An exclusive group refuses to uncheck its checked button; the dialog may.
    const bool exclusive = group != nullptr && group->exclusive();
    if (exclusive && !checked) {
        group->setExclusive(false);
    }
    // setChecked does not emit clicked, so a change made here sends no WM_COMMAND back to the
    // handler. After an uncheck the group can be left with no button checked.
    button->setChecked(checked);
    if (exclusive && !checked) {
        group->setExclusive(true);
    }
}

bool QtDialogWindow::GetCheck(int id) const {
    const auto* control = Find(id);
    if (control == nullptr) {
        return false;
    }
    auto* button = qobject_cast<QAbstractButton*>(control->widget);
    return button != nullptr && button->isChecked();
}

void QtDialogWindow::SetFocusItem(int id) {
    if (const auto* control = Find(id)) {
        control->widget->setFocus(Qt::OtherFocusReason);
    }
}

int QtDialogWindow::FocusedItem() const {
    // The dialog remembers its focus widget even while another window is active, so the answer
    // does not depend on activation.
    const QWidget* focus = dialog_->focusWidget();
    if (focus == nullptr) {
        return 0;
    }
    for (const auto& [id, index] : byId_) {
        const QWidget* widget = controls_[index].widget;
        // Focus on a child inside a control counts as focus on the control. The result is 0 when
        // nothing has the focus or the focused control has no indexed id.
        if (widget == focus || widget->isAncestorOf(focus)) {
            return id;
        }
    }
    return 0;
}

void QtDialogWindow::SetRange(int id, int minimum, int maximum, bool /*redraw*/) {
    const auto* control = Find(id);
    if (control == nullptr) {
        return;
    }
    if (control->upDown != nullptr) {
        control->upDown->SetRange(minimum, maximum);
    } else if (control->slider != nullptr) {
        // A reversed range is sorted for the slider, while the up-down keeps the reversal because
        // it decides which way its arrows count. The page step is at least 1: a range of 0 to 3
        // gives 3 / 5 = 0, and paging would not move.
        control->slider->setRange(std::min(minimum, maximum), std::max(minimum, maximum));
        // A page is a fifth of the range, as trackbars do unless told otherwise.
        control->slider->setPageStep(
            std::max(1, (control->slider->maximum() - control->slider->minimum()) / 5));
    }
}

void QtDialogWindow::SetPos(int id, int pos, bool /*redraw*/) {
    const auto* control = Find(id);
    if (control == nullptr) {
        return;
    }
    // Both kinds clamp the position to the range in force, so SetRange has to come first. With the
    // initial 0 to 100 a position of 250 is stored as 100, and widening the range afterwards does
    // not bring 250 back.
    if (control->upDown != nullptr) {
        control->upDown->SetPos(pos);
    } else if (control->slider != nullptr) {
        control->slider->setValue(pos);
    }
}

int QtDialogWindow::GetPos(int id) const {
    const auto* control = Find(id);
    if (control == nullptr) {
        return 0;
    }
    if (control->upDown != nullptr) {
        return control->upDown->Pos();
    }
    if (control->slider != nullptr) {
        return control->slider->value();
    }
    return 0;
}

void QtDialogWindow::InvalidateItem(int id, bool /*erase*/) {
    if (const auto* control = Find(id)) {
        control->widget->update();
    }
}

void QtDialogWindow::Invalidate(bool /*erase*/) {
    dialog_->update();
    windows_.RequestPaint(handle_);
}

void QtDialogWindow::AppendWindowMenuItem(unsigned commandId, std::string_view text) {
    // The text is copied, so the caller's view need not last. The item is only stored;
    // OnWindowMenu builds the menu anew from the list at each request.
    windowMenu_.push_back(MenuItem{commandId, std::string(text)});
}

void QtDialogWindow::SetIcon(int iconId) {
    dialog_->setWindowIcon(IconFromResource(iconId));
}

bool QtDialogWindow::IsIconic() const {
    return dialog_->isMinimized();
}

void QtDialogWindow::EndDialog(int result) {
    // exit only tells the loop to stop, so this can be called from within a message handler, which
    // then returns normally. Before RunModal there is no loop yet; ended_ alone then makes
    // RunModal skip showing the dialog and return this result.
    result_ = result;
    ended_ = true;
    if (loop_ != nullptr) {
        loop_->exit(result);
    }
}

int QtDialogWindow::RunModal() {
    if (!ended_) {
        dialog_->setWindowModality(Qt::WindowModal);
        dialog_->show();
        // The first usable tab stop in template order gets the focus, in place of one chosen
        // before the run. The Tab reason makes a line edit select its text, as if the user had
        // tabbed into it.
        for (const auto& control : controls_) {
            if ((control.spec->style & res::kTabStop) != 0 && !control.widget->isHidden() &&
                control.widget->isEnabled() && control.widget->focusPolicy() != Qt::NoFocus) {
                control.widget->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        dialog_->raise();
        dialog_->activateWindow();
        QEventLoop loop;
        // The loop lives on this stack frame, so the pointer is cleared as soon as exec returns; a
        // later EndDialog would otherwise call exit on a dead object.
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        loop_ = nullptr;
    }
    // The widgets are only hidden, not deleted, so the caller can still read texts, checks and
    // positions after the run.
    dialog_->hide();
    // WM_DESTROY goes out while the handle is still registered and is sent once, even if RunModal
    // is called again. The flag is set before sending, so that a file drop still waiting in its
    // timer is discarded.
    if (!destroyed_) {
        destroyed_ = true;
        windows_.Send(handle_, Message{WM_DESTROY, 0, 0});
        windows_.Unregister(handle_);
    }
    return result_;
}

void QtDialogWindow::OnCommand(int id) {
    // Buttons, Enter, Escape and F1 all arrive at the handler in this one form, with the id and
    // BN_CLICKED packed together and no control window in the last parameter.
    windows_.Send(handle_, Message{WM_COMMAND, MakeCommand(id, BN_CLICKED), 0});
}

void QtDialogWindow::OnEnter() {
    // The first DefPushButton of the template supplies the id, and IDOK stands in when there is
    // none. A focused push button handles Enter itself and does not come here.
    int id = IDOK;
    for (const auto& control : controls_) {
        if (control.spec->kind == res::ControlKind::DefPushButton) {
            id = control.spec->id;
            break;
        }
    }
    OnCommand(id);
}

void QtDialogWindow::OnCloseRequest() {
    windows_.Send(handle_, Message{WM_CLOSE, 0, 0});
}

void QtDialogWindow::OnExposed() {
    windows_.WatchExposure(handle_);
}

void QtDialogWindow::AcceptFileDrops(std::function<void(const std::string& path)> onDrop) {
    // An empty function turns dropping off again.
    onFileDrop_ = std::move(onDrop);
    dialog_->setAcceptDrops(static_cast<bool>(onFileDrop_));
}

QString QtDialogWindow::DroppableFile(const QMimeData* data) const {
    if (!onFileDrop_ || data == nullptr || !data->hasUrls()) {
        return {};
    }
    const QList<QUrl> urls = data->urls();
    // Exactly one local path is taken: two files at once or a web address give an empty string,
    // which both drag events treat as a refusal.
    if (urls.size() != 1 || !urls.front().isLocalFile()) {
        return {};
    }
    return urls.front().toLocalFile();
}

void QtDialogWindow::OnFileDropped(const QString& path) {
    // Opened once the drop is over: the drag's source is not kept waiting behind a box.
    QTimer::singleShot(0, dialog_.data(), [this, file = path.toStdString()] {
        // The dialog may have ended, or the callback been withdrawn, between the drop and this
        // call. If the dialog widget is deleted first, the timer is dropped with it, so this is
        // not used after its end.
        if (onFileDrop_ && !destroyed_) {
            onFileDrop_(file);
        }
    });
}

bool QtDialogWindow::OnWindowMenu(const QPoint& globalPos) {
    if (windowMenu_.empty()) {
        return false;
    }
    QMenu menu(dialog_.data());
    std::vector<std::pair<QAction*, unsigned>> actions;
    for (const MenuItem& item : windowMenu_) {
        menu.addSeparator();
        actions.emplace_back(menu.addAction(QString::fromStdString(item.text)), item.commandId);
    }
    // exec returns null when the menu is dismissed, which matches no action, so no message is
    // sent. Comparing actions rather than texts keeps items with equal texts apart.
    QAction* chosen = menu.exec(globalPos);
    for (const auto& [action, commandId] : actions) {
        if (action == chosen) {
            windows_.Send(handle_, Message{WM_SYSCOMMAND, commandId, 0});
            break;
        }
    }
    // The request counts as handled even when nothing was chosen, because the menu was shown.
    return true;
}

std::intptr_t QtDialogWindow::Notify(void* header) {
    // The cast holds only for a structure that begins with a NotifyHeader. Its address travels in
    // the message and points to the sender's stack, so a handler may read and change it during the
    // call but must not keep it.
    const auto* notify = static_cast<const NotifyHeader*>(header);
    return windows_.Send(handle_, Message{WM_NOTIFY, static_cast<std::uintptr_t>(notify->idFrom),
                                          reinterpret_cast<std::intptr_t>(header)});
}

std::unique_ptr<DialogWindow> QtDialogFactory::CreateDialog(int templateId, WindowHandle owner,
                                                            MessageHandler& handler) {
    // An unknown template id gives null, which callers have to check. The dialog keeps references
    // to the window system and the handler, so both must outlive it.
    const res::DialogTemplate* dialogTemplate = res::FindDialogTemplate(templateId);
    if (dialogTemplate == nullptr) {
        return nullptr;
    }
    return std::make_unique<QtDialogWindow>(windows_, *dialogTemplate, windows_.Widget(owner),
                                            handler);
}

int QtDialogFactory::RunModal(DialogWindow& dialog) {
    auto* qtDialog = dynamic_cast<QtDialogWindow*>(&dialog);
    // A dialog of another class cannot be run here and gives -1. The caller keeps ownership of the
    // dialog in either case.
    return qtDialog != nullptr ? qtDialog->RunModal() : -1;
}

}  // namespace korvane::qt
