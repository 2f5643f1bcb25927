#pragma once

// The "Find silences" dialog: the threshold, the shortest silence and where to cut in a gap, a
// line telling what those settings find, OK and Cancel. It is window-modal over its owner and
// does not wait: the controller shows it, hears the user through SilenceDialogCallbacks and
// closes it when it is done.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Window.h"

namespace korvane {

// The dialog's values, as the user set them.
struct SilenceDialogValues {
    double thresholdDb = -48.0;      // dBFS, kSilenceThresholdRange
    double minSilenceSeconds = 1.0;  // kSilenceMinimumRange
    double cutAt = 0.5;              // 0 where the sound ends, 1 where the next sound begins
};

struct SilenceValueRange {
    double lowest = 0.0;
    double highest = 0.0;
    int decimals = 0;
};
inline constexpr SilenceValueRange kSilenceThresholdRange{-120.0, 0.0, 1};
inline constexpr SilenceValueRange kSilenceMinimumRange{0.01, 3600.0, 2};
inline constexpr SilenceValueRange kSilenceCutAtRange{0.0, 1.0, 2};

// The accessible names of the dialog's controls (their labels without mnemonics).
inline constexpr std::string_view kSilenceDialogTitle = "Find Silences";
inline constexpr std::string_view kSilenceThresholdName = "Threshold (dBFS)";
inline constexpr std::string_view kSilenceMinimumName = "Shortest silence (seconds)";
inline constexpr std::string_view kSilenceCutAtName =
    "Cut position (0 = where the sound ends, 1 = where the next begins)";
inline constexpr std::string_view kSilenceStatusName = "Gaps found";
inline constexpr std::string_view kSilenceOkName = "OK";
inline constexpr std::string_view kSilenceCancelName = "Cancel";

// What the user does to the dialog. Each runs on the user-interface thread from the dialog's own
// event handling; a callback must not destroy the view it came from (post that instead).
struct SilenceDialogCallbacks {
    // A value changed by the user (typed or stepped), with all three values; values set through
    // SetValues do not call it.
    std::function<void(const SilenceDialogValues&)> valuesChanged;
    std::function<void()> ok;      // OK or Enter, while OK is enabled
    std::function<void()> cancel;  // Cancel, Escape or the close box; the dialog stays up
};

class SilenceDialogView : public Window {
  public:
    ~SilenceDialogView() override = default;

    // Shows the dialog over its owner (which it blocks) and returns at once; the focus goes to
    // the threshold.
    virtual void Show() = 0;
    // Hides it for good; no callback runs after this.
    virtual void Close() = 0;
    virtual bool IsVisible() const = 0;

    virtual SilenceDialogValues Values() const = 0;
    // Values outside their ranges are limited to them.
    virtual void SetValues(const SilenceDialogValues& values) = 0;
    // The line under the values: how many gaps, or why there are none.
    virtual void SetStatus(std::string_view text) = 0;
    virtual std::string Status() const = 0;
    // While busy the values and OK are disabled; Cancel still works.
    virtual void SetBusy(bool busy) = 0;
    virtual bool IsBusy() const = 0;
};

// Makes silence dialogs.
class SilenceDialogViews {
  public:
    virtual ~SilenceDialogViews() = default;
    // A new dialog, hidden, with the values given, owned by owner (nullptr: none).
    virtual std::unique_ptr<SilenceDialogView> CreateSilenceDialog(
        const Window* owner, const SilenceDialogValues& values,
        SilenceDialogCallbacks callbacks) = 0;
};

}  // namespace korvane
