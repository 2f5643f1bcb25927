#pragma once

#include <cstdint>
#include <string_view>

namespace korvane {

// What a box is about, for reporters that can say more than the box's fixed text: the file it
// concerns and the system's error number (0 when the system gave none).
struct BoxSubject {
    std::string_view path;
    int systemError = 0;
};

// What the cut commands need from whoever runs them: message boxes, the one Yes/No question, the
// wait cursor, progress and a way to stop. The window implements it with real boxes;
// korvane-split with the terminal.
class Reporter {
  public:
    virtual ~Reporter() = default;

    // A box owned by the main window, with the caption given and an OK button only.
    void DialogBox(std::string_view text, std::string_view caption, const BoxSubject& about = {}) {
        ShowDialogBox(text, caption, about);
    }
    // A box captioned with the application's name, exclamation icon, OK button only.
    void ApplicationBox(std::string_view text, const BoxSubject& about = {}) {
        ShowApplicationBox(text, about);
    }
    // An ownerless warning question with Yes and No; true only for Yes.
    virtual bool AskYesNo(std::string_view text, std::string_view caption) = 0;

    // The wait cursor: one begin and one end per command.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Piece number (from 1) of count is about to be written to outputPath.
    virtual void WritingPiece(std::string_view outputPath, int number, int count) {
        (void)outputPath;
        (void)number;
        (void)count;
    }
    // Sample bytes copied so far out of the command's total; called as the copy goes on.
    virtual void Progress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Asked before every piece and after every buffer: true stops the cut there.
    virtual bool StopRequested() { return false; }

  protected:
    virtual void ShowDialogBox(std::string_view text, std::string_view caption,
                               const BoxSubject& about) = 0;
    virtual void ShowApplicationBox(std::string_view text, const BoxSubject& about) = 0;
};

}  // namespace korvane
