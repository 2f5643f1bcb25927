#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DialogTemplate.h"
#include "platform/qt/DialogUnits.h"

class QButtonGroup;
class QLineEdit;
class QSlider;
class QToolButton;

namespace korvane::qt {

class UpDownControl;

// Stepped: the keys or the wheel moved the thumb (the mouse button is not down).
enum class SliderEvent { ButtonDown, ButtonUp, CaptureReleased, Stepped };

// What the controls of a form report, by control id.
struct TemplateFormHooks {
    // A push button was pressed, or a radio button chosen (however it was chosen) or clicked while
    // already chosen.
    std::function<void(int id)> command;
    // An up-down is about to move from pos by delta; false keeps it where it is. Unset: it moves.
    std::function<bool(int id, int pos, int delta)> upDownAsks;
    // An edit's text was changed from outside the program, however: typed, pasted, dropped,
    // undone, or set through assistive technology. Not when SetText or an up-down writes it.
    std::function<void(int id)> edited;
    std::function<void(int id, SliderEvent event)> slider;
    // What a slider's position reads as to assistive technology; unset or empty: the number.
    std::function<std::string(int id, int pos)> sliderValueText;
    // Makes the widget of a control the form does not make itself (a waveform, a marks table) on
    // parent, and names the widget inside it that takes the focus. Unset: an empty widget.
    struct Custom {
        QWidget* widget = nullptr;
        QWidget* focus = nullptr;
        // Further tab stops inside the widget, in order after focus; the next control's tab
        // stop follows the last of them.
        std::vector<QWidget*> moreFocus;
    };
    std::function<Custom(const form::ControlTemplate& spec, QWidget& parent)> custom;
};

// The controls of a template of res/ on a host widget: one child widget per control, placed from
// dialog units, created in template order (which is the tab order), each with its accessible
// name. The host is given the template's caption, font and size: fixed, or the smallest for a
// resizable template, whose stretching controls then take the room it gets.
class TemplateForm {
  public:
    TemplateForm(QWidget& host, const form::DialogTemplate& dialogTemplate,
                 TemplateFormHooks hooks);
    TemplateForm(const TemplateForm&) = delete;
    TemplateForm& operator=(const TemplateForm&) = delete;

    const form::DialogTemplate& Template() const { return template_; }
    // The widget of a control id, nullptr when there is none.
    QWidget* Control(int id) const;
    // Every control's widget, in template order.
    std::vector<QWidget*> Controls() const;
    UpDownControl* UpDown(int id) const;
    QSlider* Slider(int id) const;
    const DialogBaseUnits& BaseUnits() const { return units_; }

    // The text of an edit, static text, button or group box.
    std::string Text(int id) const;
    void SetText(int id, std::string_view text);

    // Checks a radio button without reporting it as chosen.
    void SetCheckedQuietly(int id);

    // Gives the focus to the first visible control that Tab reaches.
    void FocusFirstTabStop();

  private:
    struct Item {
        const form::ControlTemplate* spec = nullptr;
        QWidget* widget = nullptr;
        UpDownControl* upDown = nullptr;
        QSlider* slider = nullptr;
        QWidget* focus = nullptr;  // what takes the focus in the tab order; null: never a stop
        std::vector<QWidget*> moreFocus;  // a composite's further tab stops after focus
        QRect base;                       // where it lies at the template's size
    };
    // Builds the form: sizes the host, then creates, places and names each control in
    // template order, then links labels to their buddies and chains the tab order.
    void Build();
    void SizeHost();
    // Creates, places and names each control in template order.
    void CreateControls();
    Item Create(const form::ControlTemplate& spec, QButtonGroup*& radioGroup, QWidget* previous);
    QWidget* MakeEdit(const form::ControlTemplate& spec);
    QWidget* MakeButton(const form::ControlTemplate& spec);
    QWidget* MakeRadio(const form::ControlTemplate& spec, QButtonGroup*& radioGroup);
    UpDownControl* MakeUpDown(const form::ControlTemplate& spec, QLineEdit* buddy);
    QSlider* MakeSlider(const form::ControlTemplate& spec);
    TemplateFormHooks::Custom MakeCustom(const form::ControlTemplate& spec);
    // Writes an edit's text without reporting it as edited.
    void WriteQuietly(QLineEdit& edit, const QString& text);
    void Place(Item& control, QWidget* previous) const;
    void SetFocusPolicyAndName(Item& control);
    void GiveLabelsTheirBuddies();
    void ChainTabOrder();
    void CentreRadiosInTheirFrames();
    // Places the controls for a host of size, from their places at the template's size.
    void Lay(const QSize& size);
    // How far right each control moves when the host is wider by wider pixels.
    std::vector<int> ShiftsRight(int wider) const;
    friend class FormResizeWatch;
    const Item* Find(int id) const;

    QWidget& host_;
    const form::DialogTemplate& template_;
    TemplateFormHooks hooks_;
    DialogBaseUnits units_;
    std::vector<Item> controls_;
    std::map<int, std::size_t> byId_;
    bool quiet_ = false;
    bool writing_ = false;  // the form or an up-down is writing an edit's text
    QSize baseSize_;
    std::unique_ptr<QObject> resizeWatch_;
};

// The up-down control: two arrow buttons beside its buddy edit. A step first asks (the hook) and
// moves only when allowed; with kSetBuddyInt the position is read from and written into the
// buddy's text.
class UpDownControl : public QWidget {
  public:
    using Asker = std::function<bool(int pos, int delta)>;
    using Writer = std::function<void(const QString& text)>;

    // write puts a position\'s text into the buddy.

    UpDownControl(QWidget* parent, unsigned style, QLineEdit* buddy, Asker ask, Writer write);

    void SetRange(int minimum, int maximum);
    void SetPos(int pos);
    // direction: +1 for the up arrow, -1 for the down arrow.
    void Step(int direction);

    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QToolButton* MakeArrow(Qt::ArrowType arrow, int direction);
    int Low() const;
    int High() const;
    QString GroupSeparator() const;
    bool ReadBuddy(int& value) const;
    void WriteBuddy();

    unsigned style_;
    QLineEdit* buddy_;
    Asker ask_;
    Writer write_;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    int minimum_ = 0;
    int maximum_ = 100;
    int pos_ = 0;
};

QString ToQString(std::string_view text);

}  // namespace korvane::qt
