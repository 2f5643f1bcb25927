#pragma once

// The engine's boxes, question and wait cursor on a terminal: texts go out as they stand.

#include <cstdint>
#include <iosfwd>

#include "engine/Reporter.h"

namespace korvane::cli {

// The three standard streams and whether they are terminals.
struct Console {
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    bool inputIsTerminal = false;
    bool errorIsTerminal = false;
};

enum class ReplacePolicy {
    AskOnTerminal,  // ask on a terminal; without one, refuse
    Replace,        // --overwrite: answer Yes
};

class ConsoleReporter final : public Reporter {
  public:
    ConsoleReporter(Console& console, ReplacePolicy policy);

    // "Message" boxes (the completion box) go to stdout; every other box is a failure: stderr.
    void DialogBox(std::string_view text, std::string_view caption) override;
    void ApplicationBox(std::string_view text) override;
    bool AskYesNo(std::string_view text, std::string_view caption) override;

    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    // On a terminal, a percentage rewritten in place on stderr.
    void Progress(std::int64_t done, std::int64_t total) override;

  private:
    void FinishProgressLine();

    Console& console_;
    ReplacePolicy policy_;
    int shownPercent_ = -1;
};

}  // namespace korvane::cli
