#include "platform/qt/QtTemplateForm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>
#include <numeric>

#include "platform/qt/QtIcons.h"

namespace korvane::qt {

// A string_view need not end in a null character, so the length is passed along.
QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// True when the text marks a mnemonic: an "&" that is not part of "&&".
bool HasMnemonic(std::string_view text) {
    // A pair "&&" is stepped over as one, so "A&&B" has no mnemonic while "&&&C" has one: the
    // first two are the pair, the third marks the C. A lone "&" at the very end marks nothing.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] != '&') {
                return true;
            }
            ++i;
        }
    }
    return false;
}

// The trackbar: a horizontal QSlider that reports the left button's press and release. The
// release is followed by the end of the mouse capture. A step of the keys or the wheel reports
// once the thumb has moved.
class NotifyingSlider : public QSlider {
  public:
    NotifyingSlider(QWidget* parent, std::function<void(SliderEvent)> notify)
        : QSlider(Qt::Horizontal, parent), notify_(std::move(notify)) {
        // Qt emits actionTriggered before the slider's value follows the thumb, so the signal just
        // sets a flag and Step reports afterwards.
        connect(this, &QAbstractSlider::actionTriggered, this, [this] { stepped_ = true; });
    }

    // Moves the thumb to value (kept within the range) as a step of the keys does.
    void StepTo(int value) {
        Step([&] {
            setValue(std::clamp(value, minimum(), maximum()));
            stepped_ = true;
        });
    }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        Step([&] { QSlider::keyPressEvent(event); });
    }
    void wheelEvent(QWheelEvent* event) override {
        Step([&] { QSlider::wheelEvent(event); });
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            // Sent before the base class handles the press, so the hook runs while the slider
            // still has its value from before the click.
            notify_(SliderEvent::ButtonDown);
        }
        QSlider::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool left = event->button() == Qt::LeftButton;
        if (left) {
            notify_(SliderEvent::ButtonUp);
        }
        // The base class ends the drag here, so ButtonUp is sent while the slider still counts as
        // held and CaptureReleased once it has been let go.
        QSlider::mouseReleaseEvent(event);
        if (left) {
            notify_(SliderEvent::CaptureReleased);
        }
    }

  private:
    // Runs the slider's own handling of an event; when it stepped the thumb, reports the step
    // after the value has followed it.
    template <typename Handle>
    void Step(Handle handle) {
        // Mouse clicks and drags also trigger actions and set the flag, so a leftover is cleared
        // before the event is handled. A key pressed or a wheel turned while the thumb is held by
        // the mouse is not reported as a step.
        stepped_ = false;
        handle();
        if (stepped_ && !isSliderDown()) {
            stepped_ = false;
            notify_(SliderEvent::Stepped);
        }
    }

    std::function<void(SliderEvent)> notify_;
    bool stepped_ = false;
};

// A slider to assistive technology: its value reads as the text the form's hook gives for its
// position (a time), which is also its description, where a plain slider reads a bare number;
// a value set through assistive technology moves the thumb as a step of the keys does.
class SliderAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
  public:
    SliderAccessible(NotifyingSlider* slider, std::function<std::string(int pos)> valueText)
        : QAccessibleWidget(slider, QAccessible::Slider), valueText_(std::move(valueText)) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value || kind == QAccessible::Description) {
            const QString read = ValueText();
            if (!read.isEmpty() || kind == QAccessible::Value) {
                return read.isEmpty() ? QString::number(Slider()->value()) : read;
            }
        }
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return Slider()->value(); }
    void setCurrentValue(const QVariant& value) override { Slider()->StepTo(value.toInt()); }
    QVariant maximumValue() const override { return Slider()->maximum(); }
    QVariant minimumValue() const override { return Slider()->minimum(); }
    QVariant minimumStepSize() const override { return Slider()->singleStep(); }

  private:
    NotifyingSlider* Slider() const { return static_cast<NotifyingSlider*>(widget()); }
    QString ValueText() const {
        return valueText_ ? ToQString(valueText_(Slider()->value())) : QString();
    }

    std::function<std::string(int pos)> valueText_;
};

// A radio button of a template. It reports being chosen however that happens (a click, the arrow
// keys, or assistive technology's toggle, which does not click), and a click on it while it is
// already chosen. Of its group only the checked button is a tab stop; the arrow keys move within
// the group, as native radio groups do.
class TemplateRadioButton : public QRadioButton {
  public:
    TemplateRadioButton(const QString& text, QWidget* parent, std::function<void()> chosen)
        : QRadioButton(text, parent), chosen_(std::move(chosen)) {
        // Until it is checked, the button can take the focus by a click but not by Tab;
        // TakeTabStop changes that.
        setFocusPolicy(Qt::ClickFocus);
        // A click on an unchecked button emits toggled and then clicked. nextCheckState has set
        // clicking_ by then, so toggled stays silent and clicked makes the one report. When the
        // check state is changed without a click, clicking_ is false and toggled reports. A click
        // on the checked button brings no toggled, and clicked alone reports.
        connect(this, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                TakeTabStop();
                if (!clicking_) {
                    chosen_();
                }
            }
        });
        connect(this, &QRadioButton::clicked, this, [this] {
            clicking_ = false;
            chosen_();
        });
    }

  protected:
    // Runs inside click(), just before the check state changes and clicked follows; also when
    // the group unchecks this button for another one, which no clicked follows: only a button
    // about to be checked is being clicked.
    void nextCheckState() override {
        clicking_ = !isChecked();
        QRadioButton::nextCheckState();
    }

  private:
    void TakeTabStop() {
        // The newly checked button becomes the tab stop and the others of its group give theirs
        // up. A button outside a group is treated as a group of one.
        const QList<QAbstractButton*> buttons =
            group() != nullptr ? group()->buttons() : QList<QAbstractButton*>{this};
        for (QAbstractButton* button : buttons) {
            button->setFocusPolicy(button == this ? Qt::StrongFocus : Qt::ClickFocus);
        }
    }

    std::function<void()> chosen_;
    bool clicking_ = false;
};

QWidget* MakeGroupBox(const form::ControlTemplate& spec, QWidget& host) {
    auto* box = new QGroupBox(ToQString(spec.text), &host);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

QWidget* MakeLabel(const form::ControlTemplate& spec, QWidget& host) {
    auto* label = new QLabel(ToQString(spec.text), &host);
    label->setTextFormat(Qt::PlainText);  // file names are shown as they are
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QWidget* MakeIcon(const form::ControlTemplate& spec, QWidget& host) {
    auto* label = new QLabel(&host);
    label->setPixmap(IconFromResource(spec.iconId).pixmap(QSize(32, 32)));
    return label;
}

}  // namespace

// Lays the form out again whenever its host changes size.
class FormResizeWatch : public QObject {
  public:
    explicit FormResizeWatch(TemplateForm& form) : form_(form) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The size is taken from the event. Returning false lets the host handle the resize as
        // usual.
        if (event->type() == QEvent::Resize && watched == &form_.host_) {
            form_.Lay(static_cast<QResizeEvent*>(event)->size());
        }
        return false;
    }

  private:
    TemplateForm& form_;
};

TemplateForm::TemplateForm(QWidget& host, const form::DialogTemplate& dialogTemplate,
                           TemplateFormHooks hooks)
    : host_(host), template_(dialogTemplate), hooks_(std::move(hooks)) {
    Build();
}

void TemplateForm::Build() {
    SizeHost();
    CreateControls();
    GiveLabelsTheirBuddies();
    ChainTabOrder();
    // Group boxes only frame: they stay behind the controls they enclose.
    for (const Item& control : controls_) {
        if (control.spec->kind == form::ControlKind::GroupBox) {
            control.widget->lower();
        }
    }
    CentreRadiosInTheirFrames();
    for (Item& control : controls_) {
        control.base = control.widget->geometry();
    }
    if (template_.resizable) {
        resizeWatch_ = std::make_unique<FormResizeWatch>(*this);
        host_.installEventFilter(resizeWatch_.get());
    }
}

void TemplateForm::CreateControls() {
    QButtonGroup* radioGroup = nullptr;
    QWidget* previous = nullptr;  // the control before the current one: an up-down's buddy
    for (const form::ControlTemplate& spec : template_.controls) {
        if (spec.kind != form::ControlKind::AutoRadioButton) {
            radioGroup = nullptr;  // a run of radio buttons is one group
        }
        Item control = Create(spec, radioGroup, previous);
        Place(control, previous);
        SetFocusPolicyAndName(control);
        if ((spec.style & form::kHidden) != 0) {
            control.widget->hide();
        }
        if (spec.id != form::kNoId) {
            byId_.emplace(spec.id, controls_.size());
        }
        controls_.push_back(control);
        previous = control.widget;
    }
}

void TemplateForm::SizeHost() {
    host_.setWindowTitle(ToQString(template_.caption));
    host_.setAccessibleName(ToQString(template_.caption));
    // The font has to be set first: the base units, the widening and thus the pixel size of the
    // whole form are worked out from it.
    host_.setFont(DialogFontOf(template_.fontName, template_.fontPointSize));
    units_ = BaseUnitsOf(host_.font());
    units_.widenPercent = WidenPercentToFit(units_, host_.font(), template_.controls);
    baseSize_ = MapDialogRect(units_, 0, 0, template_.cx, template_.cy).size();
    // In a resizable form the template's size is also the smallest one, so controls only ever grow
    // from their base rectangles.
    if (template_.resizable) {
        host_.setMinimumSize(baseSize_);
        host_.resize(baseSize_);
    } else {
        host_.setFixedSize(baseSize_);
    }
}

TemplateForm::Item TemplateForm::Create(const form::ControlTemplate& spec,
                                        QButtonGroup*& radioGroup, QWidget* previous) {
    Item control;
    control.spec = &spec;
    switch (spec.kind) {
        case form::ControlKind::PushButton:
        case form::ControlKind::DefPushButton:
            control.widget = MakeButton(spec);
            break;
        case form::ControlKind::AutoRadioButton:
            control.widget = MakeRadio(spec, radioGroup);
            break;
        case form::ControlKind::GroupBox:
            control.widget = MakeGroupBox(spec, host_);
            break;
        case form::ControlKind::Edit:
            control.widget = MakeEdit(spec);
            break;
        case form::ControlKind::Static:
            control.widget = MakeLabel(spec, host_);
            break;
        case form::ControlKind::Icon:
            control.widget = MakeIcon(spec, host_);
            break;
        case form::ControlKind::UpDown:
            control.upDown = MakeUpDown(spec, qobject_cast<QLineEdit*>(previous));
            control.widget = control.upDown;
            break;
        case form::ControlKind::Trackbar:
            control.slider = MakeSlider(spec);
            control.widget = control.slider;
            break;
        case form::ControlKind::Waveform:
        case form::ControlKind::MarksTable: {
            TemplateFormHooks::Custom custom = MakeCustom(spec);
            control.widget = custom.widget;
            control.focus = custom.focus;
            control.moreFocus = custom.moreFocus;
            return control;
        }
    }
    control.focus = control.widget;
    return control;
}

QWidget* TemplateForm::MakeEdit(const form::ControlTemplate& spec) {
    auto* edit = new QLineEdit(&host_);
    edit->setFrame((spec.style & form::kBorder) != 0);
    edit->setAlignment((spec.style & form::kCentre) != 0 ? Qt::AlignCenter
                                                         : Qt::AlignLeft | Qt::AlignVCenter);
    // textChanged, not textEdited: a text set through assistive technology (setText underneath)
    // is the user's change as much as a typed one.
    QObject::connect(edit, &QLineEdit::textChanged, &host_, [this, id = spec.id] {
        if (hooks_.edited && !writing_) {
            hooks_.edited(id);
        }
    });
    return edit;
}

QWidget* TemplateForm::MakeButton(const form::ControlTemplate& spec) {
    auto* button = new QPushButton(ToQString(spec.text), &host_);
    // Only a template's default button is drawn as one: Enter presses it. Enter on a focused
    // button does not press that button.
    button->setAutoDefault(false);
    button->setDefault(spec.kind == form::ControlKind::DefPushButton);
    QObject::connect(button, &QPushButton::clicked, &host_, [this, id = spec.id] {
        if (hooks_.command) {
            hooks_.command(id);
        }
    });
    return button;
}

QWidget* TemplateForm::MakeRadio(const form::ControlTemplate& spec, QButtonGroup*& radioGroup) {
    auto* radio = new TemplateRadioButton(ToQString(spec.text), &host_, [this, id = spec.id] {
        if (hooks_.command && !quiet_) {
            hooks_.command(id);
        }
    });
    if (radioGroup == nullptr || (spec.style & form::kGroup) != 0) {
        radioGroup = new QButtonGroup(&host_);
    }
    // Exclusive through its group. It stays auto-exclusive all the same: that is what makes Qt
    // announce it as a radio button rather than a check box.
    radioGroup->addButton(radio);
    return radio;
}

UpDownControl* TemplateForm::MakeUpDown(const form::ControlTemplate& spec, QLineEdit* buddy) {
    return new UpDownControl(
        &host_, spec.style, buddy,
        [this, id = spec.id](int pos, int delta) {
            return !hooks_.upDownAsks || hooks_.upDownAsks(id, pos, delta);
        },
        [this, buddy](const QString& text) { WriteQuietly(*buddy, text); });
}

QSlider* TemplateForm::MakeSlider(const form::ControlTemplate& spec) {
    auto* slider = new NotifyingSlider(&host_, [this, id = spec.id](SliderEvent event) {
        if (hooks_.slider) {
            hooks_.slider(id, event);
        }
    });
    slider->setTickPosition(QSlider::NoTicks);
    slider->setRange(0, 100);
    slider->setPageStep(20);
    QAccessible::registerAccessibleInterface(
        new SliderAccessible(slider, [this, id = spec.id](int pos) {
            return hooks_.sliderValueText ? hooks_.sliderValueText(id, pos) : std::string();
        }));
    return slider;
}

TemplateFormHooks::Custom TemplateForm::MakeCustom(const form::ControlTemplate& spec) {
    TemplateFormHooks::Custom custom;
    if (hooks_.custom) {
        custom = hooks_.custom(spec, host_);
    }
    if (custom.widget == nullptr) {
        custom.widget = new QWidget(&host_);
    }
    custom.widget->setParent(&host_);
    return custom;
}

void TemplateForm::Place(Item& control, QWidget* previous) const {
    const form::ControlTemplate& spec = *control.spec;
    const QRect rect = MapDialogRect(units_, spec.x, spec.y, spec.cx, spec.cy);
    QWidget* widget = control.widget;
    widget->setGeometry(rect);
    if (spec.kind == form::ControlKind::Icon) {
        widget->setGeometry(QRect(rect.topLeft(), QSize(32, 32)));
    }
    if (spec.kind == form::ControlKind::UpDown && previous != nullptr &&
        (spec.style & form::kAlignRight) != 0) {
        // Placed inside the buddy's right edge; the buddy gives up that much width.
        QRect buddyRect = previous->geometry();
        buddyRect.setWidth(std::max(0, buddyRect.width() - rect.width()));
        previous->setGeometry(buddyRect);
        widget->setGeometry(buddyRect.right() + 1, buddyRect.top(), rect.width(),
                            buddyRect.height());
    }
}

void TemplateForm::SetFocusPolicyAndName(Item& control) {
    const form::ControlTemplate& spec = *control.spec;
    QWidget* widget = control.widget;
    switch (spec.kind) {
        case form::ControlKind::Static:
        case form::ControlKind::Icon:
        case form::ControlKind::GroupBox:
        case form::ControlKind::UpDown:
            widget->setFocusPolicy(Qt::NoFocus);
            control.focus = nullptr;
            break;
        case form::ControlKind::AutoRadioButton:
            break;  // its group's checked radio is the tab stop
        case form::ControlKind::Waveform:
        case form::ControlKind::MarksTable:
            return;  // the widget inside takes the focus and names itself
        default:
            widget->setFocusPolicy((spec.style & form::kTabStop) != 0 ? Qt::StrongFocus
                                                                      : Qt::ClickFocus);
            break;
    }
    widget->setAccessibleName(QString::fromStdString(form::AccessibleName(spec)));
}

void TemplateForm::GiveLabelsTheirBuddies() {
    // A static text's mnemonic moves the focus to the next tab stop after it.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const form::ControlTemplate& spec = *controls_[i].spec;
        if (spec.kind != form::ControlKind::Static || (spec.style & form::kNoPrefix) != 0 ||
            !HasMnemonic(spec.text)) {
            continue;
        }
        for (std::size_t next = i + 1; next < controls_.size(); ++next) {
            if ((controls_[next].spec->style & form::kTabStop) != 0) {
                static_cast<QLabel*>(controls_[i].widget)->setBuddy(controls_[next].widget);
                break;
            }
        }
    }
}

void TemplateForm::ChainTabOrder() {
    // Template order is the tab order.
    QWidget* before = nullptr;
    for (const Item& control : controls_) {
        if (control.focus == nullptr) {
            continue;
        }
        if (before != nullptr) {
            QWidget::setTabOrder(before, control.focus);
        }
        before = control.focus;
        for (QWidget* inside : control.moreFocus) {
            QWidget::setTabOrder(before, inside);
            before = inside;
        }
    }
}

void TemplateForm::Lay(const QSize& size) {
    const int wider = std::max(0, size.width() - baseSize_.width());
    const int taller = std::max(0, size.height() - baseSize_.height());
    const std::vector<int> shifts = ShiftsRight(wider);
    // The bottom edges the stretching controls push: whatever lies wholly below one moves down.
    std::vector<int> bottomEdges;
    for (const Item& control : controls_) {
        if ((control.spec->style & form::kStretchY) != 0) {
            bottomEdges.push_back(control.base.bottom());
        }
    }
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Item& control = controls_[i];
        QRect rect = control.base;
        const unsigned style = control.spec->style;
        rect.translate(shifts[i], 0);
        if (std::any_of(bottomEdges.begin(), bottomEdges.end(),
                        [&rect](int edge) { return rect.top() > edge; })) {
            rect.translate(0, taller);
        }
        if ((style & form::kStretchX) != 0) {
            rect.setRight(control.base.right() + wider);  // up to the window's right edge
        } else if ((style & form::kStretchHalfX) != 0) {
            rect.setWidth(rect.width() + wider / 2);
        }
        if ((style & form::kStretchY) != 0) {
            rect.setHeight(rect.height() + taller);
        }
        control.widget->setGeometry(rect);
    }
}

std::vector<int> TemplateForm::ShiftsRight(int wider) const {
    // From left to right: a control moves with the right edge of every stretching control that
    // lies wholly left of it (the farthest of those edges), or by half when it keeps to the right
    // edge of a half column.
    std::vector<std::size_t> order(controls_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return controls_[a].base.left() < controls_[b].base.left();
    });
    std::vector<int> shifts(controls_.size(), 0);
    std::vector<std::pair<int, int>> edges;  // each stretching control's right edge and its shift
    for (const std::size_t i : order) {
        const Item& control = controls_[i];
        const unsigned style = control.spec->style;
        int shift = (style & form::kMoveHalfX) != 0 ? wider / 2 : 0;
        for (const auto& [edge, edgeShift] : edges) {
            if (control.base.left() > edge) {
                shift = std::max(shift, edgeShift);
            }
        }
        shifts[i] = shift;
        if ((style & form::kStretchX) != 0) {
            edges.emplace_back(control.base.right(), wider);
        } else if ((style & form::kStretchHalfX) != 0) {
            edges.emplace_back(control.base.right(), shift + wider / 2);
        }
    }
    return shifts;
}

void TemplateForm::CentreRadiosInTheirFrames() {
    // A group box's frame begins below its title: radio buttons inside it sit halfway between
    // that line and the bottom border.
    for (const Item& frame : controls_) {
        auto* box = qobject_cast<QGroupBox*>(frame.widget);
        if (box == nullptr) {
            continue;
        }
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect frameRect = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxFrame, box);
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        // The style gives rectangles relative to the box, while the radio buttons are placed in
        // the host, so the box's y is added. The usable area starts below the title or at the
        // frame's top, whichever is lower.
        const int top = box->y() + std::max(frameRect.top(), label.bottom() + 1);
        const int bottom = box->y() + frameRect.bottom();
        for (const Item& control : controls_) {
            // Only radio buttons lying wholly inside the box are moved. They are centred one by
            // one, so this suits a frame with a single row.
            if (qobject_cast<QRadioButton*>(control.widget) == nullptr ||
                !box->geometry().contains(control.widget->geometry())) {
                continue;
            }
            QRect rect = control.widget->geometry();
            // The bottom edge is inclusive, hence the + 1. With top 20, bottom 59 and a radio
            // button 16 high, (59 - 20 + 1 - 16) / 2 is 12: it moves to 32 and leaves 12 pixels
            // above and below.
            rect.moveTop(top + (bottom - top + 1 - rect.height()) / 2);
            control.widget->setGeometry(rect);
        }
    }
}

// Returns null for an unknown id. The pointer leads into controls_, which Build alone fills, so it
// stays good afterwards.
const TemplateForm::Item* TemplateForm::Find(int id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &controls_[it->second];
}

QWidget* TemplateForm::Control(int id) const {
    const auto* control = Find(id);
    return control != nullptr ? control->widget : nullptr;
}

std::vector<QWidget*> TemplateForm::Controls() const {
    std::vector<QWidget*> widgets;
    for (const auto& control : controls_) {
        widgets.push_back(control.widget);
    }
    return widgets;
}

// Button, label and group box texts come back as they were set, with any "&" still in them.
// Unknown ids and kinds without text, such as sliders, give an empty string.
std::string TemplateForm::Text(int id) const {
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
    return {};
}

void TemplateForm::SetText(int id, std::string_view text) {
    const auto* control = Find(id);
    if (control == nullptr) {
        return;
    }
    const QString value = ToQString(text);
    QWidget* widget = control->widget;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        WriteQuietly(*edit, value);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        box->setTitle(value);
    }
    if (control->spec->accessibleName.empty() && !qobject_cast<QLineEdit*>(widget)) {
        form::ControlTemplate changed = *control->spec;
        changed.text = text;
        widget->setAccessibleName(QString::fromStdString(form::AccessibleName(changed)));
    }
}

UpDownControl* TemplateForm::UpDown(int id) const {
    const auto* control = Find(id);
    return control != nullptr ? control->upDown : nullptr;
}

QSlider* TemplateForm::Slider(int id) const {
    const auto* control = Find(id);
    return control != nullptr ? control->slider : nullptr;
}

void TemplateForm::WriteQuietly(QLineEdit& edit, const QString& text) {
    writing_ = true;
    edit.setText(text);
    writing_ = false;
}

void TemplateForm::SetCheckedQuietly(int id) {
    if (auto* radio = qobject_cast<QAbstractButton*>(Control(id))) {
        // setChecked emits toggled at once, within this call, so the flag covers just this one
        // change. The button still takes over the tab stop of its group. An unknown id gives null
        // and nothing happens.
        quiet_ = true;
        radio->setChecked(true);
        quiet_ = false;
    }
}

void TemplateForm::FocusFirstTabStop() {
    for (const auto& control : controls_) {
        QWidget* widget = control.widget;
        // isHidden rather than isVisible: before the host is shown, none of its children count as
        // visible. Of a radio group, the checked button alone passes the Tab test.
        if (!widget->isHidden() && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            widget->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

// The up-down control.

UpDownControl::UpDownControl(QWidget* parent, unsigned style, QLineEdit* buddy, Asker ask,
                             Writer write)
    : QWidget(parent),
      style_(style),
      buddy_(buddy),
      ask_(std::move(ask)),
      write_(std::move(write)) {
    setFocusPolicy(Qt::NoFocus);
    up_ = MakeArrow(Qt::UpArrow, +1);
    down_ = MakeArrow(Qt::DownArrow, -1);
    up_->setAccessibleName(QStringLiteral("Up"));
    down_->setAccessibleName(QStringLiteral("Down"));
    // Announced as a spin button: to assistive technology a plain widget is only a filler.
    QAccessible::registerAccessibleInterface(new QAccessibleWidget(this, QAccessible::SpinBox));
    if (buddy_ != nullptr && (style_ & form::kArrowKeys) != 0) {
        buddy_->installEventFilter(this);
    }
}

// The minimum may be greater than the maximum, which turns the arrows round. The position is
// neither clamped nor written here; that happens at the next SetPos or at a Step that changes it.
void UpDownControl::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void UpDownControl::SetPos(int pos) {
    pos_ = std::clamp(pos, Low(), High());
    WriteBuddy();
}

// direction: +1 for the up arrow, -1 for the down arrow.
void UpDownControl::Step(int direction) {
    // A valid number typed into the buddy takes precedence over the stored position; otherwise the
    // step starts from pos_.
    int current = 0;
    if (ReadBuddy(current)) {
        pos_ = current;
    }
    current = pos_;
    // With a range from 100 to 0, the up arrow gives a delta of -1 and so moves towards the
    // maximum, 0.
    const int delta = maximum_ < minimum_ ? -direction : direction;
    // The hook is asked before clamping, so it also hears of steps at the end of the range: at 100
    // of 0 to 100 it gets 100 and +1, and even if it agrees the position stays.
    if (ask_ && !ask_(current, delta)) {
        return;
    }
    // Added as long long, since current + delta could overflow an int at the ends of its range.
    const auto wanted = static_cast<long long>(current) + delta;
    const int next = static_cast<int>(std::clamp<long long>(wanted, Low(), High()));
    if (next != current) {
        pos_ = next;
        WriteBuddy();
    }
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == buddy_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? +1 : -1);
            // The key ends here and does not reach the line edit. Other keys pass through.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
void UpDownControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // With an odd height the lower arrow gets the extra pixel: 21 splits into 10 and 11.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

QToolButton* UpDownControl::MakeArrow(Qt::ArrowType arrow, int direction) {
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    // While the arrow is held down, Qt repeats clicked, and each repeat is a full Step with its
    // own question to the hook.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, direction] { Step(direction); });
    return button;
}
int UpDownControl::Low() const {
    // Low and High put the two limits in order, because std::clamp needs its lower bound first
    // even when the range is reversed.
    return std::min(minimum_, maximum_);
}
int UpDownControl::High() const {
    return std::max(minimum_, maximum_);
}

// ReadBuddy and WriteBuddy both use this separator, so a grouped number that was written can be
// read back. A system locale without one falls back to the comma.
QString UpDownControl::GroupSeparator() const {
    const QString separator = QLocale::system().groupSeparator();
    return separator.isEmpty() ? QStringLiteral(",") : separator;
}

// The buddy's text as a position: blanks before an optional sign and digits, nothing after,
// within the range. Thousands separators are skipped when the control writes them.
bool UpDownControl::ReadBuddy(int& value) const {
    if (buddy_ == nullptr || (style_ & form::kSetBuddyInt) == 0) {
        return false;
    }
    QString text = buddy_->text();
    if ((style_ & form::kThousands) != 0) {
        text.remove(GroupSeparator());
    }
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) {
        ++i;
    }
    const QString number = text.mid(i);
    // toInt alone would also take blanks after the digits.
    const qsizetype firstDigit =
        number.startsWith(QLatin1Char('+')) || number.startsWith(QLatin1Char('-'));
    for (qsizetype k = firstDigit; k < number.size(); ++k) {
        if (number[k] < QLatin1Char('0') || number[k] > QLatin1Char('9')) {
            return false;
        }
    }
    bool ok = false;
    const int parsed = number.toInt(&ok, 10);
    if (!ok || parsed < Low() || parsed > High()) {
        return false;
    }
    value = parsed;
    return true;
}

void UpDownControl::WriteBuddy() {
    if (buddy_ == nullptr || (style_ & form::kSetBuddyInt) == 0) {
        return;
    }
    QString digits = QString::number(pos_ < 0 ? -static_cast<long long>(pos_) : pos_);
    if ((style_ & form::kThousands) != 0) {
        const QString separator = GroupSeparator();
        for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
            digits.insert(at, separator);
        }
    }
    write_(pos_ < 0 ? QStringLiteral("-") + digits : digits);
}

}  // namespace korvane::qt
