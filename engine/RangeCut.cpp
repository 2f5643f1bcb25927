// The range cut: one piece between a start and an end time, written to a path of the user's.

#include <cstdio>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/PieceSteps.h"
#include "engine/SourceFile.h"

namespace korvane {

namespace {

// The time checks, in the order the user meets them; false after the box.
bool CheckTimes(const RangeCutRequest& request, Reporter& reporter) {
    // The first test that matches decides the single box shown, so the order matters: with a total
    // of 60, a cut from 60 to 60 is refused for its start, and one from 10 to 10 as a start not
    // before its end. An end equal to the total passes. Passing also means the total is above 0,
    // which RunRangeCut relies on when it divides by it.
    const char* refusal = nullptr;
    if (request.startSeconds < 0 || request.endSeconds < 0) {
        refusal = msg::kNegativeTime;
    } else if (request.startSeconds >= request.totalSeconds) {
        refusal = msg::kStartBeyondTotal;
    } else if (request.endSeconds > request.totalSeconds) {
        refusal = msg::kEndBeyondTotal;
    } else if (request.startSeconds >= request.endSeconds) {
        refusal = msg::kStartBeyondEnd;
    }
    if (refusal == nullptr) {
        return true;
    }
    reporter.DialogBox(refusal, msg::kCaptionError);
    return false;
}

// The path is spliced in as plain text, so a percent sign in it means nothing special. The message
// has to contain "%s", whose two characters are skipped.
std::string ReplaceQuestion(const std::string& outputPath) {
    const std::string_view form = msg::kReplaceQuestion;
    const auto at = form.find("%s");
    return std::string(form.substr(0, at)) + outputPath + std::string(form.substr(at + 2));
}

// An existing output is replaced only on Yes, and deleted right away; false leaves it untouched.
// Only a regular file is ever replaced.
bool MakeRoomForOutput(const RangeCutRequest& request, Reporter& reporter) {
    const PathKind existing = KindOfPath(request.outputPath);
    if (existing == PathKind::kAbsent) {
        return true;
    }
    if (existing == PathKind::kOther) {
        reporter.DialogBox(msg::kOutputNotRegular, msg::kCaptionError, {request.outputPath});
        return false;
    }
    // This has to come before the question and the removal: deleting an output that is also the
    // source would destroy the samples to be cut.
    if (!CheckOutputIsNotSource(request.sourcePath, request.outputPath, reporter)) {
        return false;
    }
    if (!reporter.AskYesNo(ReplaceQuestion(request.outputPath), msg::kCaptionWarning)) {
        return false;
    }
    (void)std::remove(request.outputPath.c_str());
    return true;
}

}  // namespace

bool RunRangeCut(const RangeCutRequest& request, Reporter& reporter) {
    // Times are checked first, so a refused request never asks about or deletes an existing
    // output.
    if (!CheckTimes(request, reporter) || !MakeRoomForOutput(request, reporter)) {
        return false;
    }
    std::unique_ptr<ByteSource> source =
        OpenSourceFile(request.sourcePath, reporter, ReportAs::kApplication);
    if (!source) {
        return false;
    }
    const std::int64_t size = SampleDataEnd(request.layout, source->Size());
    const double total = static_cast<double>(request.totalSeconds);
    // Times become fractions of the total: 30 s to 90 s of 120 s gives 0.25 to 0.75 of the sample
    // data.
    const CutRange range =
        MapRange(static_cast<double>(request.startSeconds) / total,
                 static_cast<double>(request.endSeconds) / total, size, request.layout);
    CutSession session(reporter, range.nEnd - range.nStart, request.shareExtents);
    if (!CheckRangeNotEmpty(range, session)) {
        return false;
    }
    reporter.WritingPiece(request.outputPath, 1, 1);
    const PieceOutcome outcome = WritePieceToPath(*source, request.sourcePath, range,
                                                  request.layout, request.outputPath, session);
    if (outcome == PieceOutcome::kStopped) {
        // Zero of one piece was finished when the stop came.
        ReportStopped(0, 1, session);
    }
    if (outcome != PieceOutcome::kWritten) {
        return false;
    }
    // The source is released and the wait cursor ended before the closing box, so neither lasts
    // while the user reads it.
    source.reset();
    session.EndWaitCursor();
    reporter.DialogBox(msg::kSplittingDone, msg::kCaptionMessage);
    return true;
}

}  // namespace korvane
