#pragma once

// A cut on a terminal: progress, the stop signal and the replace question for the cut job, and
// the command's words on the standard streams.

#include <csignal>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CutJob.h"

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
    // Called with the written files before --verify or --manifest reads them back (a test's
    // seam to change a file behind the command's back); empty: nothing.
    std::function<void(const std::vector<std::string>& paths)> beforeReadBack = nullptr;
};

enum class ReplacePolicy {
    AskOnTerminal,  // ask on a terminal; without one, refuse
    Replace,        // --overwrite: answer Yes
};

class ConsoleReporter final : public CutObserver {
  public:
    ConsoleReporter(Console& console, ReplacePolicy policy);

    // The Yes/No question on the terminal; true only for Yes.
    bool AskYesNo(std::string_view text);

    // Around work that shows a percentage: a fresh line at the start, the line ended at the end.
    void BeginProgress();
    void EndProgress();
    // The word before the percentage: "Splitting" unless told otherwise.
    void SetProgressCaption(std::string_view caption) { caption_ = caption; }

    // The cut job's observer: the percentage from the first piece on, rewritten in place on a
    // terminal's stderr; the stop signal; the replace question.
    void WritingPiece(const PlannedPiece& piece, int number, int count) override;
    void Progress(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override;
    bool ConfirmReplace(const std::string& path) override;

    // "korvane-split: PATH: TEXT (REASON)" on stderr, the path and reason where there are some.
    void ShowFailure(std::string_view text, std::string_view path = {}, int systemError = 0);
    // A line on stdout ("Splitting is done!").
    void ShowMessage(std::string_view text);

  private:
    void FinishProgressLine();

    Console& console_;
    ReplacePolicy policy_;
    int shownPercent_ = -1;
    std::string caption_ = "Splitting";
};

}  // namespace korvane::cli
