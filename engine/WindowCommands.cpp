// The window's cuts and its opening of a source, over OpenWav, the plan builders and ExecutePlan:
// each result shown with the box the window has always shown for it.

#include <cerrno>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Executor.h"
#include "engine/Messages.h"
#include "engine/PlanBuilders.h"

namespace korvane {

namespace {

// Cuts the form at its "%s" and joins the path in between, so a percent sign inside the path stays
// plain text. The form must hold "%s": without it, find gives npos, at + 2 wraps round to 1, and
// the form would appear a second time after the path, less its first character.
std::string ReplaceQuestion(const std::string& outputPath) {
    const std::string_view form = msg::kReplaceQuestion;
    const auto at = form.find("%s");
    return std::string(form.substr(0, at)) + outputPath + std::string(form.substr(at + 2));
}

// The box a failure gets in the window: its checks in dialog boxes, files that can not be read or
// written in application boxes. A No to the replace question shows nothing more.
void ShowFailure(const Failure& failure, Reporter& reporter) {
    const BoxSubject about{failure.path, failure.systemError};
    switch (failure.code) {
        case ErrorCode::kNone:
        case ErrorCode::kNotReplaced:
            return;
        // Equal times share the text for a start beyond the end instead of using their own
        // ErrorText.
        case ErrorCode::kStartEqualsEnd:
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
            // ENOENT is passed in place of the failure's own systemError, so the box gets the same
            // reason whatever the plan recorded.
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
        // Codes without a case land here, so a newly added ErrorCode gets an application box with
        // its path and system error until it is listed above.
        default:
            reporter.ApplicationBox(ErrorText(failure.code), about);
            return;
    }
}

// Writes the plan with the reporter's hooks; the wait cursor shows from the first piece on.
bool Execute(OpenedWav& wav, const BuiltPlan& built, bool shareExtents, Reporter& reporter) {
    // A failed plan ends here, before ExecutePlan, so no hook runs and no wait cursor needs
    // ending.
    if (built.failure) {
        ShowFailure(built.failure, reporter);
        return false;
    }
    // Shared with the writingPiece hook by reference: it lets the cursor begin once however many
    // pieces follow, and stays false when no piece was started, so EndWaitCursor below runs only
    // after a matching begin.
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
    // Lets go of the source before a result box can wait for the user; wav can not serve a second
    // cut after this.
    wav.source.reset();
    if (waitCursor) {
        reporter.EndWaitCursor();
    }
    // Looked at before failure, so a result that carries both shows only the stopped box, with the
    // count of pieces written.
    if (result.stopped) {
        reporter.DialogBox(StoppedText(result.piecesWritten, result.pieceCount),
                           msg::kCaptionWarning);
        return false;
    }
    if (result.failure) {
        ShowFailure(result.failure, reporter);
        return false;
    }
    reporter.DialogBox(msg::kSplittingDone, msg::kCaptionMessage);
    return true;
}

// Opens the source for a cut, or shows why not in an application box.
bool OpenForCut(const std::string& path, OpenedWav& wav, Reporter& reporter) {
    OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        reporter.ApplicationBox(ErrorText(opened.failure.code),
                                {opened.failure.path, opened.failure.systemError});
        return false;
    }
    // Reached only on success, so the caller's wav is left as it was when opening fails.
    wav = std::move(opened.wav);
    return true;
}

}  // namespace

// Opens the file just to copy its layout out; the opened source goes with the local result on
// return. On failure layout keeps its old value, and the box is a dialog box, where OpenForCut
// uses an application box.
bool ReadWavLayout(const std::string& path, WavLayout& layout, Reporter& reporter) {
    const OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        reporter.DialogBox(ErrorText(opened.failure.code), msg::kCaptionError,
                           {opened.failure.path, opened.failure.systemError});
        return false;
    }
    layout = opened.wav.layout;
    return true;
}

bool RunRangeCut(const RangeCutRequest& request, Reporter& reporter) {
    // The times are checked before the source is opened, as the window always has.
    const ErrorCode times =
        CheckRangeTimes(request.startSeconds, request.endSeconds, request.totalSeconds);
    if (times != ErrorCode::kNone) {
        ShowFailure({times, request.sourcePath, 0}, reporter);
        return false;
    }
    OpenedWav wav;
    if (!OpenForCut(request.sourcePath, wav, reporter)) {
        return false;
    }
    // A failure in the plan is not tested here: Execute shows it and returns false.
    const BuiltPlan built = BuildRangePlan(wav, request.totalSeconds, request.startSeconds,
                                           request.endSeconds, request.outputPath);
    return Execute(wav, built, request.shareExtents, reporter);
}

// A count below 1 returns false without a box and before the source is opened.
bool RunEqualPartsSplit(const EqualPartsRequest& request, Reporter& reporter) {
    if (request.count < 1) {
        return false;
    }
    OpenedWav wav;
    if (!OpenForCut(request.sourcePath, wav, reporter)) {
        return false;
    }
    // The folder is asked for only once the source has opened, so a file that can not be read
    // never leads to that question. With no callback set, an empty folder goes to the plan
    // builder.
    const std::string folder = request.outputFolder ? request.outputFolder() : std::string();
    return Execute(wav, BuildPartsPlan(wav, request.count, folder), request.shareExtents, reporter);
}

// The checks run in a fixed order and the first that fails decides the box: with totalSeconds 0
// and pieceSeconds 0 the user sees only the too-short text. An empty source path returns false
// with no box at all.
bool RunFixedLengthSplit(const FixedLengthRequest& request, Reporter& reporter) {
    if (request.sourcePath.empty()) {
        return false;
    }
    if (request.totalSeconds == 0) {
        reporter.DialogBox(msg::kTooShortForPieces, msg::kCaptionError, {request.sourcePath});
        return false;
    }
    if (request.pieceSeconds <= 0) {
        reporter.DialogBox(msg::kPieceLengthNotPositive, msg::kCaptionError);
        return false;
    }
    OpenedWav wav;
    if (!OpenForCut(request.sourcePath, wav, reporter)) {
        return false;
    }
    const std::string folder = request.outputFolder ? request.outputFolder() : std::string();
    return Execute(wav, BuildEveryPlan(wav, request.totalSeconds, request.pieceSeconds, folder),
                   request.shareExtents, reporter);
}

}  // namespace korvane
