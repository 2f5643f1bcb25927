#pragma once

// The engine's boxes, question and wait cursor on a terminal: texts go out as they stand.

#include <csignal>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "engine/Reporter.h"

namespace korvane::cli {

// The three standard streams and whether they are terminals.
struct Console {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool inputIsTerminal = false;
    bool errorIsTerminal = false;
    // Set (by a signal handler) when the user asks the cut to stop; null: never.
    const volatile std::sig_atomic_t* stopSignal = nullptr;
};

enum class ReplacePolicy {
    AskOnTerminal,  // ask on a terminal; without one, refuse
    Replace,        // --overwrite: answer Yes
};

class ConsoleReporter final : public Reporter {
  public:
    ConsoleReporter(Console& console, ReplacePolicy policy);

    bool AskYesNo(std::string_view text, std::string_view caption) override;

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // On a terminal, a percentage rewritten in place on stderr.
    void Progress(std::int64_t done, std::int64_t total) override;
    // True once the stop signal has come.
    bool StopRequested() override;
    // The word before the percentage: "Splitting" unless told otherwise.
    void SetProgressCaption(std::string_view caption) { caption_ = caption; }

    // "korvane-split: PATH: TEXT (REASON)" on stderr, the path and reason where there are some.
    void ShowFailure(std::string_view text, const BoxSubject& about);

  protected:
    // "Message" boxes (the completion box) go to stdout as they stand; every other box is a
    // failure or a refusal: "korvane-split: PATH: TEXT (REASON)" on stderr.
    void ShowDialogBox(std::string_view text, std::string_view caption,
                       const BoxSubject& about) override;
    void ShowApplicationBox(std::string_view text, const BoxSubject& about) override;

  private:
    void FinishProgressLine();

    Console& console_;
    ReplacePolicy policy_;
    int shownPercent_ = -1;
    std::string caption_ = "Splitting";
};

}  // namespace korvane::cli
