#pragma once

#include <string>

#include "platform/SilenceDialogView.h"

namespace korvane::fakes {

class FakeSilenceDialogViews;

// The silence dialog without a screen: its state is plain data for the tests, and the user's
// actions are played with the helpers, which call the callbacks as the real dialog does (nothing
// while it is hidden, no change and no OK while it is busy).
class FakeSilenceDialog : public SilenceDialogView {
  public:
    FakeSilenceDialog(FakeSilenceDialogViews& views, const Window* ownerWindow,
                      const SilenceDialogValues& initial, SilenceDialogCallbacks callbacks);
    ~FakeSilenceDialog() override;

    // The user's side: each typed value is limited to its range as the real boxes do.
    void TypeThreshold(double db);
    void TypeMinimum(double seconds);
    void TypeCutAt(double fraction);
    void PressOk() const;
    void PressCancel() const;

    const Window* owner = nullptr;
    bool visible = false;
    bool closed = false;
    bool busy = false;
    SilenceDialogValues values;
    std::string status;

    // SilenceDialogView
    void Show() override;
    void Close() override;
    bool IsVisible() const override { return visible; }
    SilenceDialogValues Values() const override { return values; }
    void SetValues(const SilenceDialogValues& newValues) override;
    void SetStatus(std::string_view text) override { status = text; }
    std::string Status() const override { return status; }
    void SetBusy(bool isBusy) override { busy = isBusy; }
    bool IsBusy() const override { return busy; }

  private:
    void Changed();

    FakeSilenceDialogViews& views_;
    SilenceDialogCallbacks callbacks_;
};

class FakeSilenceDialogViews : public SilenceDialogViews {
  public:
    std::unique_ptr<SilenceDialogView> CreateSilenceDialog(
        const Window* owner, const SilenceDialogValues& values,
        SilenceDialogCallbacks callbacks) override;

    // The dialog made last while it exists, else nullptr.
    FakeSilenceDialog* last = nullptr;
    int created = 0;
};

// Values limited to the dialog's ranges and rounded to the decimals it shows.
SilenceDialogValues LimitedSilenceValues(const SilenceDialogValues& values);

}  // namespace korvane::fakes
