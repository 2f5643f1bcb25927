#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

// What the cut commands need from whoever runs them: message boxes, the one Yes/No question and the
// wait cursor. The window implements it with real boxes; korvane-split with the terminal.
class Reporter {
  public:
    virtual ~Reporter() = default;

    // A box owned by the main window, with the caption given and an OK button only.
    virtual void DialogBox(std::string_view text, std::string_view caption) = 0;
    // A box captioned with the application's name, exclamation icon, OK button only.
    virtual void ApplicationBox(std::string_view text) = 0;
    // An ownerless warning question with Yes and No; true only for Yes.
    virtual bool AskYesNo(std::string_view text, std::string_view caption) = 0;

    // The wait cursor: one begin and one end per command.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Sample bytes copied so far out of the command's total; called as the copy goes on.
    virtual void Progress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
};

}  // namespace korvane
