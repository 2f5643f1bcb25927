#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>

#include "platform/SilenceDialogView.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QWidget;

namespace korvane::qt {

// The silence dialog as a window-modal QDialog: three spin boxes under their labels, the status
// line, OK (the default button) and Cancel. Enter presses OK; Escape and the close box call the
// cancel callback and leave the dialog up for the controller to close.
class QtSilenceDialogView final : public SilenceDialogView {
  public:
    QtSilenceDialogView(QWidget* parent, const SilenceDialogValues& values,
                        SilenceDialogCallbacks callbacks);
    ~QtSilenceDialogView() override;
    QtSilenceDialogView(const QtSilenceDialogView&) = delete;
    QtSilenceDialogView& operator=(const QtSilenceDialogView&) = delete;

    QDialog* Dialog() const { return dialog_.data(); }

    // SilenceDialogView
    void Show() override;
    void Close() override;
    bool IsVisible() const override;
    SilenceDialogValues Values() const override;
    void SetValues(const SilenceDialogValues& values) override;
    void SetStatus(std::string_view text) override;
    std::string Status() const override;
    void SetBusy(bool busy) override;
    bool IsBusy() const override { return busy_; }

  private:
    class Form;
    // Moves the dialog where it does not cover the window's waveform, which it shades.
    void PlaceClearOfWaveform();
    void Changed();
    void Accept();
    void Reject();

    SilenceDialogCallbacks callbacks_;
    QPointer<QDialog> dialog_;
    QDoubleSpinBox* threshold_ = nullptr;
    QDoubleSpinBox* minimum_ = nullptr;
    QDoubleSpinBox* cutAt_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool setting_ = false;  // values set by the program call no callback
    bool busy_ = false;
    bool closed_ = false;
};

// Makes the dialogs, each owned by the Qt widget of its owner window.
class QtSilenceDialogViews : public SilenceDialogViews {
  public:
    std::unique_ptr<SilenceDialogView> CreateSilenceDialog(
        const Window* owner, const SilenceDialogValues& values,
        SilenceDialogCallbacks callbacks) override;
};

}  // namespace korvane::qt
