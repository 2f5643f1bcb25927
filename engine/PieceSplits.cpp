// The two multi-piece splits and the per-piece loop they share.

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/PieceSteps.h"
#include "engine/SourceFile.h"

namespace korvane {

bool SplitToPieces(const std::string& sourcePath, const WavLayout& layout, std::int32_t pieceCount,
                   const FractionRule& fractions, const FolderSource& outputFolder,
                   Reporter& reporter, bool shareExtents) {
    std::unique_ptr<ByteSource> source =
        OpenSourceFile(sourcePath, reporter, ReportAs::kApplication);
    if (!source) {
        return false;
    }
    const std::int64_t size = SampleDataEnd(layout, source->Size());
    CutSession session(reporter, size - layout.nHeaderSize, shareExtents);
    for (std::int32_t i = 0; i < pieceCount; ++i) {
        auto [startFraction, endFraction] = fractions(i);
        // The pieces cover the whole sample data: the last one ends at its end even where the
        // fraction's rounding falls just short of 1.
        if (i == pieceCount - 1) {
            endFraction = std::max(endFraction, 1.0);
        }
        const CutRange range = MapRange(startFraction, endFraction, size, layout);
        if (!CheckRangeNotEmpty(range, session)) {
            return false;
        }
        // Read afresh for every piece, as the window reads its folder edit each time.
        const std::string outputPath = outputFolder() + MakePieceName(sourcePath, i);
        reporter.WritingPiece(outputPath, i + 1, pieceCount);
        const PieceOutcome outcome =
            WritePieceToPath(*source, sourcePath, range, layout, outputPath, session);
        if (outcome == PieceOutcome::kStopped) {
            ReportStopped(i, pieceCount, session);
        }
        if (outcome != PieceOutcome::kWritten) {
            return false;
        }
    }
    source.reset();
    session.EndWaitCursor();
    reporter.DialogBox(msg::kSplittingDone, msg::kCaptionMessage);
    return true;
}

bool RunEqualPartsSplit(const EqualPartsRequest& request, Reporter& reporter) {
    if (request.count < 1) {
        return false;
    }
    const double count = request.count;
    const FractionRule fractions = [count](std::int32_t i) {
        return std::pair{static_cast<double>(i) / count, static_cast<double>(i + 1) / count};
    };
    return SplitToPieces(request.sourcePath, request.layout, request.count, fractions,
                         request.outputFolder, reporter, request.shareExtents);
}

bool RunFixedLengthSplit(const FixedLengthRequest& request, Reporter& reporter) {
    if (request.sourcePath.empty()) {
        return false;
    }
    // A source shorter than a second has no whole second to lay pieces over.
    if (request.totalSeconds == 0) {
        reporter.DialogBox(msg::kTooShortForPieces, msg::kCaptionError, {request.sourcePath});
        return false;
    }
    if (request.pieceSeconds <= 0) {
        reporter.DialogBox(msg::kPieceLengthNotPositive, msg::kCaptionError);
        return false;
    }
    std::int32_t pieceCount = request.totalSeconds / request.pieceSeconds;
    if (pieceCount * request.pieceSeconds != request.totalSeconds) {
        ++pieceCount;
    }
    // Division by T first, then the multiplication by S: the order decides the last bit.
    const double total = request.totalSeconds;
    const double pieceSeconds = request.pieceSeconds;
    const FractionRule fractions = [total, pieceSeconds](std::int32_t i) {
        return std::pair{(static_cast<double>(i) / total) * pieceSeconds,
                         (static_cast<double>(i + 1) / total) * pieceSeconds};
    };
    return SplitToPieces(request.sourcePath, request.layout, pieceCount, fractions,
                         request.outputFolder, reporter, request.shareExtents);
}

}  // namespace korvane
