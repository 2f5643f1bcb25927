/*
 * Turns engine results into the window's boxes. The free functions choose text, caption and kind
 * of box from a failure's code. CutReportObserver passes a running cut's events on to the same
 * CutReport, and its ShowEnding hands an unsuccessful ending to ShowCutFailure. The observer's one
 * piece of state, waitCursor_, pairs each begin of the wait cursor with one end.
 */
#include "ui/CutReport.h"

#include <cerrno>
#include <string>

#include "engine/Messages.h"
#include "ui/WindowTexts.h"

namespace korvane {

void ShowOpenFailure(const Failure& failure, CutReport& report) {
    report.DialogBox(FailureText(failure), msg::kCaptionError, {failure.path, failure.systemError});
}

void ShowCutFailure(const Failure& failure, CutReport& report) {
    // Holds a view of failure.path, not a copy, so it is valid only as long as failure is.
    const BoxSubject about{failure.path, failure.systemError};
    switch (failure.code) {
        case ErrorCode::kNone:
        case ErrorCode::kNotReplaced:
            return;
        case ErrorCode::kStartAtEnd:
            // The window has always said so of a start at the end too.
            report.DialogBox(msg::kStartBeyondTotal, msg::kCaptionError);
            return;
        case ErrorCode::kStartEqualsEnd:
            // Equal times have always been refused in the window's words for a start after the end.
            report.DialogBox(msg::kStartBeyondEnd, msg::kCaptionError);
            return;
        case ErrorCode::kNegativeTime:
        case ErrorCode::kStartBeyondTotal:
        case ErrorCode::kEndBeyondTotal:
        case ErrorCode::kStartBeyondEnd:
        case ErrorCode::kPieceLengthNotPositive:
            report.DialogBox(ErrorText(failure.code), msg::kCaptionError);
            return;
        case ErrorCode::kRefused:
            // Here the detail is the whole message; for refused names it follows a fixed text and
            // a colon.
            report.DialogBox(failure.detail, msg::kCaptionError);
            return;
        case ErrorCode::kNamesRefused:
            report.DialogBox(std::string(msg::kCanNotName) + ": " + failure.detail,
                             msg::kCaptionError);
            return;
        case ErrorCode::kEmptyPiece:
            report.DialogBox(msg::kCanNotSplit, msg::kCaptionErrorLower);
            return;
        case ErrorCode::kOutputFolderMissing:
            // The reason shown is always ENOENT, whatever systemError holds.
            report.ApplicationBox(msg::kCanNotOpenOutput, {failure.path, ENOENT});
            return;
        case ErrorCode::kTooShortForPieces:
        case ErrorCode::kTooManyPieces:
        case ErrorCode::kOutputFolderEmpty:
        case ErrorCode::kOutputNotRegular:
        case ErrorCode::kOutputIsSource:
        case ErrorCode::kSameOutputTwice:
            report.DialogBox(FailureText(failure), msg::kCaptionError, about);
            return;
        // Any code not listed above, including one added to the enum later, gets an application
        // box with its path and system error.
        default:
            report.ApplicationBox(FailureText(failure), about);
            return;
    }
}

CutReportObserver::~CutReportObserver() {
    // Covers a cut that ends without ShowEnding; after ShowEnding the flag is already false and
    // this does nothing.
    EndWaitCursor();
}

void CutReportObserver::WritingPiece(const PlannedPiece& piece, int number, int count) {
    // Only the first piece begins the cursor: a cut of five pieces comes here five times but
    // begins it once.
    if (!waitCursor_) {
        waitCursor_ = true;
        report_.BeginWaitCursor();
    }
    report_.WritingPiece(piece.outputPath, number, count);
}

void CutReportObserver::Progress(std::int64_t done, std::int64_t total) {
    report_.Progress(done, total);
}

bool CutReportObserver::StopRequested() {
    return report_.StopRequested();
}

bool CutReportObserver::ConfirmReplace(const std::string& path) {
    return report_.AskYesNo(ReplaceQuestionText(path), msg::kCaptionWarning);
}

void CutReportObserver::EndWaitCursor() {
    if (waitCursor_) {
        // Cleared before the call, so a repeated EndWaitCursor finds nothing left to end.
        waitCursor_ = false;
        report_.EndWaitCursor();
    }
}

bool CutReportObserver::ShowEnding(const CutOutcome& outcome) {
    // Comes before any box, so that the wait cursor is not left showing over it.
    EndWaitCursor();
    switch (outcome.ending) {
        case CutEnding::kDone:
            report_.DialogBox(msg::kSplittingDone, msg::kCaptionMessage);
            return true;
        case CutEnding::kStopped:
            report_.DialogBox(StoppedText(outcome.piecesWritten, outcome.pieceCount),
                              msg::kCaptionWarning);
            return false;
        // A plan that was never carried out is handled like a failure; if its code is kNone, no
        // box appears.
        case CutEnding::kPlanned:
        case CutEnding::kFailed:
            break;
    }
    ShowCutFailure(outcome.failure, report_);
    return false;
}

}  // namespace korvane
