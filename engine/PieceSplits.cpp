// The two multi-piece splits and the per-piece loop they share.

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/PieceSteps.h"
#include "engine/SourceFile.h"

namespace korvane {

CutRange SplitPieceRange(const FractionRule& fractions, std::int32_t i, std::int32_t pieceCount,
                         std::int64_t size, const WavLayout& layout) {
    auto [startFraction, endFraction] = fractions(i);
    // The pieces cover the whole sample data: the last one ends at its end even where the
    // fraction's rounding falls just short of 1.
    if (i == pieceCount - 1) {
        endFraction = std::max(endFraction, 1.0);
    }
    return MapRange(startFraction, endFraction, size, layout);
}

FractionRule EqualPartsFractions(std::int32_t count) {
    const double parts = count;
    return [parts](std::int32_t i) {
        return std::pair{static_cast<double>(i) / parts, static_cast<double>(i + 1) / parts};
    };
}

std::int32_t FixedLengthPieceCount(std::int32_t totalSeconds, std::int32_t pieceSeconds) {
    std::int32_t pieceCount = totalSeconds / pieceSeconds;
    if (pieceCount * pieceSeconds != totalSeconds) {
        ++pieceCount;
    }
    return pieceCount;
}

FractionRule FixedLengthFractions(std::int32_t totalSeconds, std::int32_t pieceSeconds) {
    // Division by T first, then the multiplication by S: the order decides the last bit.
    const double total = totalSeconds;
    const double seconds = pieceSeconds;
    return [total, seconds](std::int32_t i) {
        return std::pair{(static_cast<double>(i) / total) * seconds,
                         (static_cast<double>(i + 1) / total) * seconds};
    };
}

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
        const CutRange range = SplitPieceRange(fractions, i, pieceCount, size, layout);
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
    return SplitToPieces(request.sourcePath, request.layout, request.count,
                         EqualPartsFractions(request.count), request.outputFolder, reporter,
                         request.shareExtents);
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
    return SplitToPieces(request.sourcePath, request.layout,
                         FixedLengthPieceCount(request.totalSeconds, request.pieceSeconds),
                         FixedLengthFractions(request.totalSeconds, request.pieceSeconds),
                         request.outputFolder, reporter, request.shareExtents);
}

}  // namespace korvane
