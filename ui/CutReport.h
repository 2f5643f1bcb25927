#pragma once

// The window's words and boxes for what the engine returns: a failure to open a source, and how a
// cut job went and ended, each shown in the box the window has always used for it.

#include <cstdint>
#include <string_view>

#include "engine/CutJob.h"
#include "engine/Failure.h"

namespace korvane {

// What a box is about: the file it concerns and the system's error number (0 when the system
// gave none), shown on the box's second line.
struct BoxSubject {
    std::string_view path;
    int systemError = 0;
};

// Where the window shows a cut: message boxes, the one Yes/No question, the wait cursor, progress
// and a way to stop. CWindowReporter shows them in the platform's boxes; every call comes on the
// user-interface thread.
class CutReport {
  public:
    virtual ~CutReport() = default;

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

    // The wait cursor: one begin and one end per cut.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;

    // Piece number (from 1) of count is about to be written to outputPath.
    virtual void WritingPiece(std::string_view outputPath, int number, int count) {
        (void)outputPath;
        (void)number;
        (void)count;
    }
    // Sample bytes copied so far out of the cut's total.
    virtual void Progress(std::int64_t done, std::int64_t total) {
        (void)done;
        (void)total;
    }
    // Whether the user asked the cut to stop (Cancel).
    virtual bool StopRequested() { return false; }

  protected:
    virtual void ShowDialogBox(std::string_view text, std::string_view caption,
                               const BoxSubject& about) = 0;
    virtual void ShowApplicationBox(std::string_view text, const BoxSubject& about) = 0;
};

// A source that could not be opened: a dialog box captioned "Error", with the file and the
// system's reason on its second line.
void ShowOpenFailure(const Failure& failure, CutReport& report);

// A failure of a cut or of its plan: the window's own checks in dialog boxes, files that can not
// be read or written in application boxes. A No to the replace question shows nothing more.
void ShowCutFailure(const Failure& failure, CutReport& report);

// A cut job's observer that shows it in report: the wait cursor from the first piece on (not while
// the replace question is asked), the piece being written, progress, Cancel and the question.
// Runs where report may be used: on the user-interface thread.
class CutReportObserver final : public CutObserver {
  public:
    explicit CutReportObserver(CutReport& report) : report_(report) {}
    ~CutReportObserver() override;
    CutReportObserver(const CutReportObserver&) = delete;
    CutReportObserver& operator=(const CutReportObserver&) = delete;

    void WritingPiece(const PlannedPiece& piece, int number, int count) override;
    void Progress(std::int64_t done, std::int64_t total) override;
    bool StopRequested() override;
    bool ConfirmReplace(const std::string& path) override;

    // Shows how the cut ended, the wait cursor gone first: "Splitting is done!", the stop, or the
    // failure. True exactly when every piece was written.
    bool ShowEnding(const CutOutcome& outcome);

  private:
    void EndWaitCursor();

    CutReport& report_;
    bool waitCursor_ = false;
};

}  // namespace korvane
