/*
 * Runs a cut for the window and turns its outcome into boxes. RunWindowCut reports a failed plan
 * without cutting; otherwise it gives ExecutePlan hooks that carry progress, stop requests and
 * replace questions to the Reporter, then reports the cut as stopped, failed or done. Failures
 * pass through ShowCutFailure, which picks the box and stays silent for kNone and kNotReplaced.
 * The hooks capture locals by reference, so they are valid only while RunWindowCut runs.
 */
#include "ui/CutReport.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "engine/Messages.h"

namespace korvane {

namespace {

std::string ReplaceQuestion(const std::string& outputPath) {
    const std::string_view form = msg::kReplaceQuestion;
    // The path is spliced in, not formatted, so percent signs in it stay as they are. The text
    // must contain %s: otherwise find gives npos, and at + 2 wraps round to 1.
    const auto at = form.find("%s");
    return std::string(form.substr(0, at)) + outputPath + std::string(form.substr(at + 2));
}

}  // namespace

void ShowOpenFailure(const Failure& failure, Reporter& reporter) {
    reporter.DialogBox(ErrorText(failure.code), msg::kCaptionError,
                       {failure.path, failure.systemError});
}

void ShowCutFailure(const Failure& failure, Reporter& reporter) {
    const BoxSubject about{failure.path, failure.systemError};
    switch (failure.code) {
        case ErrorCode::kNone:
        case ErrorCode::kNotReplaced:
            return;
        case ErrorCode::kStartEqualsEnd:
            // Equal times have always been refused in the window's words for a start after the end.
            reporter.DialogBox(msg::kStartBeyondEnd, msg::kCaptionError);
            return;
        case ErrorCode::kNegativeTime:
        case ErrorCode::kStartBeyondTotal:
        case ErrorCode::kEndBeyondTotal:
        case ErrorCode::kStartBeyondEnd:
        case ErrorCode::kPieceLengthNotPositive:
            reporter.DialogBox(ErrorText(failure.code), msg::kCaptionError);
            return;
        case ErrorCode::kEmptyPiece:
            reporter.DialogBox(msg::kCanNotSplit, msg::kCaptionErrorLower);
            return;
        case ErrorCode::kOutputFolderMissing:
            // ENOENT is given here in place of failure.systemError, so the box gets the
            // missing-folder error whatever the failure carried.
            reporter.ApplicationBox(msg::kCanNotOpenOutput, {failure.path, ENOENT});
            return;
        case ErrorCode::kTooShortForPieces:
        case ErrorCode::kTooManyPieces:
        case ErrorCode::kOutputFolderEmpty:
        case ErrorCode::kOutputNotRegular:
        case ErrorCode::kOutputIsSource:
        case ErrorCode::kSameOutputTwice:
            reporter.DialogBox(ErrorText(failure.code), msg::kCaptionError, about);
            return;
        default:
            // A code without a case of its own lands here and is shown with its path and system
            // error.
            reporter.ApplicationBox(ErrorText(failure.code), about);
            return;
    }
}

bool RunWindowCut(OpenedWav& wav, const BuiltPlan& built, bool shareExtents, Reporter& reporter) {
    if (built.failure) {
        ShowCutFailure(built.failure, reporter);
        return false;
    }
    // The wait cursor shows from the first piece on: not while the replace question is asked.
    bool waitCursor = false;
    CutHooks hooks;
    hooks.writingPiece = [&](const PlannedPiece& piece, int number, int count) {
        if (!waitCursor) {
            waitCursor = true;
            reporter.BeginWaitCursor();
        }
        reporter.WritingPiece(piece.outputPath, number, count);
    };
    hooks.progress = [&](std::int64_t done, std::int64_t total) { reporter.Progress(done, total); };
    hooks.stopRequested = [&] { return reporter.StopRequested(); };
    hooks.confirmReplace = [&](const std::string& path) {
        return reporter.AskYesNo(ReplaceQuestion(path), msg::kCaptionWarning);
    };
    const CutResult result = ExecutePlan(wav, built.plan, hooks, {.shareExtents = shareExtents});
    // EndWaitCursor must match an earlier BeginWaitCursor; a cut that ends before its first piece
    // has called neither.
    if (waitCursor) {
        reporter.EndWaitCursor();
    }
    // Tested before failure, so a result that carries both is reported as stopped.
    if (result.stopped) {
        reporter.DialogBox(StoppedText(result.piecesWritten, result.pieceCount),
                           msg::kCaptionWarning);
        return false;
    }
    if (result.failure) {
        ShowCutFailure(result.failure, reporter);
        return false;
    }
    reporter.DialogBox(msg::kSplittingDone, msg::kCaptionMessage);
    return true;
}

}  // namespace korvane
