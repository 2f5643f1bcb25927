/*
 * Takes a piece from its mapped range to a closed file on disk and tells the user what went wrong
 * on the way. What can be refused without touching the output is checked before the file is
 * created, since creating it empties whatever was there. Failures are shown here, so a caller only
 * has to act on the outcome it gets back. A stop shows no box at this point; the command ends with
 * ReportStopped instead.
 */
#include "engine/PieceSteps.h"

#include <unistd.h>

#include <cstdio>

#include "engine/Messages.h"
#include "engine/SourceFile.h"

namespace korvane {

bool CheckRangeNotEmpty(const CutRange& range, CutSession& session) {
    // An end that lies before the start counts as empty too.
    if (range.nEnd > range.nStart) {
        return true;
    }
    session.DialogBox(msg::kCanNotSplit, msg::kCaptionErrorLower);
    return false;
}

bool CheckOutputIsNotSource(const std::string& sourcePath, const std::string& outputPath,
                            Reporter& reporter) {
    if (!NamesSameFile(sourcePath, outputPath)) {
        return true;
    }
    reporter.DialogBox(msg::kOutputIsSource, msg::kCaptionError, {outputPath});
    return false;
}

PieceOutcome WritePieceToPath(ByteSource& source, const std::string& sourcePath,
                              const CutRange& range, const WavLayout& layout,
                              const std::string& outputPath, CutSession& session) {
    // Creating the output empties it: it must not be the source.
    if (NamesSameFile(sourcePath, outputPath)) {
        session.DialogBox(msg::kOutputIsSource, msg::kCaptionError, {outputPath});
        return PieceOutcome::kFailed;
    }
    // The shape has to be known before the size check, because the junk bytes that align the data
    // for sharing make the piece longer.
    const PieceShape shape = session.ShareExtents()
                                 ? SharingShape(range, layout, SharingBlockSize(outputPath))
                                 : PieceShape{};
    if (!PieceFitsSizeFields(range, layout, shape.junkBytes)) {
        session.ApplicationBox(msg::kPieceTooLarge, {outputPath});
        return PieceOutcome::kFailed;
    }
    OpenFailure openFailure = OpenFailure::kNone;
    int openError = 0;
    const std::unique_ptr<FileSink> output = FileSink::Create(outputPath, openFailure, openError);
    if (!output) {
        const bool special =
            openFailure == OpenFailure::kFolder || openFailure == OpenFailure::kNotRegular;
        session.ApplicationBox(special ? msg::kOutputNotRegular : msg::kCanNotOpenOutput,
                               {outputPath, openError});
        return PieceOutcome::kFailed;
    }
    session.BeginWaitCursor();
    PieceResult result = WritePiece(source, *output, range, layout, session, shape);
    // Some file systems report a failed write only when the file is closed.
    if (!output->Close() && result.outcome == PieceOutcome::kWritten) {
        // Close stands first in the condition, so it runs after a failure or a stop as well, but
        // the earlier outcome and its error are then kept.
        result = {PieceOutcome::kFailed, false, output->SystemError()};
    }
    switch (result.outcome) {
        case PieceOutcome::kWritten:
            break;
        case PieceOutcome::kStopped:
            // An unfinished piece is no piece: only finished ones stay.
            (void)::unlink(outputPath.c_str());
            break;
        case PieceOutcome::kFailed:
            if (result.sourceFailed) {
                // The error number is 0 when the source simply ended before the range did.
                session.ApplicationBox(msg::kCanNotReadSource, {sourcePath, result.systemError});
            } else {
                session.ApplicationBox(msg::kCanNotWriteOutput, {outputPath, result.systemError});
            }
            break;
    }
    return result.outcome;
}

void ReportStopped(int piecesWritten, int pieceCount, CutSession& session) {
    // snprintf cuts a longer message to fit the array, its ending zero included.
    char text[160];
    (void)std::snprintf(text, sizeof text, msg::kSplittingStopped, piecesWritten, pieceCount);
    session.DialogBox(text, msg::kCaptionWarning);
}

}  // namespace korvane
