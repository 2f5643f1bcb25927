#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Boxes.h"
#include "platform/EventLoop.h"
#include "ui/CutReport.h"

namespace korvane {

// A cut's reports as the main window's boxes: dialog boxes owned by the window,
// application boxes captioned with the program's name, the overwrite question without an owner so
// that the window stays enabled, and the platform's wait cursor. Given a clock, a cut that runs
// longer than half a second gets a progress box (per cent of the bytes, the piece being written)
// in place of the wait cursor, whose Cancel stops the cut after its current buffer.
class CWindowReporter : public CutReport {
  public:
    CWindowReporter(Boxes& boxes, const Window* owner, const EventLoop* clock = nullptr);
    ~CWindowReporter() override;
    CWindowReporter(const CWindowReporter&) = delete;
    CWindowReporter& operator=(const CWindowReporter&) = delete;

    bool AskYesNo(std::string_view text, std::string_view caption) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void WritingPiece(std::string_view outputPath, int number, int count) override;
    void Progress(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override;

  protected:
    // The window's boxes show their fixed texts; the subject is for the command line.
    void ShowDialogBox(std::string_view text, std::string_view caption,
                       const BoxSubject& about) override;
    void ShowApplicationBox(std::string_view text, const BoxSubject& about) override;

  private:
    // Opens the progress box once the cut has run long enough.
    void OpenProgressWhenLong();
    void CloseProgress();
    void ShowWaitCursor(bool show);

    Boxes& m_boxes;
    const Window* m_owner;
    const EventLoop* m_clock;
    std::uint64_t m_startMs = 0;
    std::unique_ptr<ProgressBox> m_progress;
    std::string m_pieceText;
    int m_percent = 0;
    bool m_waitCursorWanted = false;
    bool m_waitCursorShown = false;
};

}  // namespace korvane
