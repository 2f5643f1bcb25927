/*
 * Plays the silence dialog in memory, holding its values to the ranges and decimals of the dialog.
 * Values pass through the same limiter at construction, from SetValues and from typing, but only
 * typing reports them through valuesChanged. The factory remembers the dialog made last, and a
 * dialog clears that pointer when it goes, so the factory must outlive its dialogs.
 */
#include "tests/fakes/FakeSilenceDialog.h"

#include <algorithm>
#include <cmath>

namespace korvane::fakes {

namespace {

double Limited(double value, const SilenceValueRange& range) {
    const double step = std::pow(10.0, range.decimals);
    // Rounds to the range's decimals, then clamps, so the result stays within the limits. With one
    // decimal, -40.26 is scaled to -402.6, rounded to -403 and becomes -40.3 before the clamp.
    return std::clamp(std::round(value * step) / step, range.lowest, range.highest);
}

}  // namespace

SilenceDialogValues LimitedSilenceValues(const SilenceDialogValues& values) {
    return SilenceDialogValues{Limited(values.thresholdDb, kSilenceThresholdRange),
                               Limited(values.minSilenceSeconds, kSilenceMinimumRange),
                               Limited(values.cutAt, kSilenceCutAtRange)};
}

FakeSilenceDialog::FakeSilenceDialog(FakeSilenceDialogViews& views, const Window* ownerWindow,
                                     const SilenceDialogValues& initial,
                                     SilenceDialogCallbacks callbacks)
    : owner(ownerWindow),
      values(LimitedSilenceValues(initial)),
      views_(views),
      callbacks_(std::move(callbacks)) {}

FakeSilenceDialog::~FakeSilenceDialog() {
    // An older dialog that goes after a newer one was made must leave the pointer to the newer one
    // alone.
    if (views_.last == this) {
        views_.last = nullptr;
    }
}

void FakeSilenceDialog::Show() {
    // Closing is final: a later Show leaves the dialog hidden.
    if (!closed) {
        visible = true;
    }
}

void FakeSilenceDialog::Close() {
    visible = false;
    closed = true;
}

void FakeSilenceDialog::SetValues(const SilenceDialogValues& newValues) {
    values = LimitedSilenceValues(newValues);
}

void FakeSilenceDialog::TypeThreshold(double db) {
    if (!visible || busy) {
        return;  // a disabled box takes no typing
    }
    values.thresholdDb = db;
    Changed();
}

void FakeSilenceDialog::TypeMinimum(double seconds) {
    if (!visible || busy) {
        return;  // a disabled box takes no typing
    }
    values.minSilenceSeconds = seconds;
    Changed();
}

void FakeSilenceDialog::TypeCutAt(double fraction) {
    if (!visible || busy) {
        return;  // a disabled box takes no typing
    }
    values.cutAt = fraction;
    Changed();
}

void FakeSilenceDialog::Changed() {
    // Limited before the callback runs, so the listener gets the same values that Values returns.
    values = LimitedSilenceValues(values);
    if (callbacks_.valuesChanged) {
        callbacks_.valuesChanged(values);
    }
}

void FakeSilenceDialog::PressOk() const {
    if (visible && !busy && callbacks_.ok) {
        callbacks_.ok();
    }
}

void FakeSilenceDialog::PressCancel() const {
    // Unlike OK and typing, Cancel still works while the dialog is busy.
    if (visible && callbacks_.cancel) {
        callbacks_.cancel();
    }
}

std::unique_ptr<SilenceDialogView> FakeSilenceDialogViews::CreateSilenceDialog(
    const Window* owner, const SilenceDialogValues& values, SilenceDialogCallbacks callbacks) {
    auto dialog = std::make_unique<FakeSilenceDialog>(*this, owner, values, std::move(callbacks));
    last = dialog.get();
    ++created;
    return dialog;
}

}  // namespace korvane::fakes
