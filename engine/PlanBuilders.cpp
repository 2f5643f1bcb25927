/*
 * Turns a range, a count of parts or a fixed piece length into a list of pieces, without writing
 * any output. Each plan builder first turns away unusable arguments through Refused, then maps
 * positions to source bytes, sets the output paths and passes the list through Checked. The
 * proportional builders choose bytes first and count the frames from them in PieceOfBytes; the
 * ones ending in Frames start from frames and let PieceOfFrames find the bytes. The builders share
 * no state between calls.
 */
#include "engine/PlanBuilders.h"

#include <algorithm>

#include "engine/Messages.h"
#include "engine/Naming.h"
#include "engine/Paths.h"
#include "engine/PieceSplits.h"

namespace korvane {

namespace {

// 128 bits hold the full product of two 64-bit operands; __extension__ keeps pedantic builds quiet
// about this non-standard type.
__extension__ typedef unsigned __int128 Wide;

// a x b / c, rounded down, exact for every 64-bit operand.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    // The operands must not be negative, since the casts are unsigned, and c must be at least 1.
    // Callers keep a at or below c, so the quotient never exceeds b.
    return static_cast<std::int64_t>(static_cast<Wide>(a) * static_cast<Wide>(b) /
                                     static_cast<Wide>(c));
}

// The plan stays empty and the system error is 0, because a refusal comes from these checks and
// not from a failed system call.
BuiltPlan Refused(ErrorCode code, const std::string& path) {
    BuiltPlan built;
    built.failure = {code, path, 0};
    return built;
}

// The piece of source bytes range, its frames counted from them.
PlannedPiece PieceOfBytes(const OpenedWav& wav, const CutRange& range) {
    PlannedPiece piece;
    piece.bytes = range;
    // A range may start inside the header; lifting its start to the first sample byte keeps header
    // bytes from being counted as frames, while piece.bytes keeps the range as given.
    piece.firstFrame =
        FrameAtOffset(wav.layout, std::max(range.nStart, wav.layout.nHeaderSize), wav.dataEnd);
    piece.endFrame = FrameAtOffset(wav.layout, range.nEnd, wav.dataEnd);
    return piece;
}

// A plan is refused before anything is written when it has no piece or one of its pieces holds no
// sample byte.
BuiltPlan Checked(BuiltPlan built, const OpenedWav& wav) {
    const WavLayout& layout = wav.layout;
    if (built.plan.pieces.empty()) {
        return Refused(ErrorCode::kEmptyPiece, wav.path);
    }
    for (const PlannedPiece& piece : built.plan.pieces) {
        // Header bytes do not count: with a 44-byte header, bytes [0, 44) give 44 <= 44 and are
        // refused. The failure names the piece's output path, so builders set that before calling
        // this.
        if (piece.bytes.nEnd <= std::max(piece.bytes.nStart, layout.nHeaderSize)) {
            return Refused(ErrorCode::kEmptyPiece, piece.outputPath);
        }
    }
    return built;
}

}  // namespace

// Works in any unit as long as all three values share it: BuildRangePlan passes seconds,
// BuildRangePlanFrames frames. Passing means 0 <= start < end <= total, so total is then at least
// 1 and can be divided by.
ErrorCode CheckRangeTimes(std::int64_t start, std::int64_t end, std::int64_t total) {
    if (start < 0 || end < 0) {
        return ErrorCode::kNegativeTime;
    }
    // Tested before the order of the two times: start 10, end 5, total 10 reports kStartAtEnd, not
    // kStartBeyondEnd.
    if (start >= total) {
        return start == total ? ErrorCode::kStartAtEnd : ErrorCode::kStartBeyondTotal;
    }
    if (end > total) {
        return ErrorCode::kEndBeyondTotal;
    }
    if (start == end) {
        return ErrorCode::kStartEqualsEnd;
    }
    if (start > end) {
        return ErrorCode::kStartBeyondEnd;
    }
    return ErrorCode::kNone;
}

namespace {

// A partial block at the end is not counted: 10 sample bytes in blocks of 4 give 2.
std::int64_t WholeBlocks(const OpenedWav& wav) {
    return (wav.dataEnd - wav.layout.nHeaderSize) /
           std::max<std::int64_t>(wav.layout.nBlockAlign, 1);
}

}  // namespace

std::string DefaultPiecePath(const std::string& folder, const std::string& sourcePath,
                             std::int32_t i) {
    return JoinPath(folder, MakePieceName(sourcePath, i));
}

BuiltPlan BuildRangePlan(const OpenedWav& wav, std::int32_t totalSeconds, std::int64_t startSeconds,
                         std::int64_t endSeconds, const std::string& outputPath) {
    if (const ErrorCode code = CheckRangeTimes(startSeconds, endSeconds, totalSeconds);
        code != ErrorCode::kNone) {
        return Refused(code, wav.path);
    }
    // Times become shares of the data: 30 to 60 of 120 seconds is 0.25 to 0.5.
    const double total = static_cast<double>(totalSeconds);
    const CutRange range =
        MapRange(static_cast<double>(startSeconds) / total, static_cast<double>(endSeconds) / total,
                 wav.dataEnd, wav.layout);
    BuiltPlan built;
    built.plan.askBeforeReplacing = true;
    built.plan.pieces.push_back(PieceOfBytes(wav, range));
    built.plan.pieces.back().outputPath = outputPath;
    // Different times can still map to the same frame boundary, so the bytes are checked as well.
    return Checked(std::move(built), wav);
}

BuiltPlan BuildPartsPlan(const OpenedWav& wav, std::int32_t count, const std::string& folder) {
    if (count < 1) {
        return Refused(ErrorCode::kEmptyPiece, wav.path);
    }
    if (folder.empty()) {
        return Refused(ErrorCode::kOutputFolderEmpty, wav.path);
    }
    if (count > WholeBlocks(wav)) {
        // A compressed format is never cut inside a block: its blocks are what is too few.
        BuiltPlan refused = Refused(ErrorCode::kTooManyPieces, wav.path);
        if (!IsOneFrameFormat(wav.layout)) {
            refused.failure.detail = msg::kTooManyPiecesOfBlocks;
        }
        return refused;
    }
    const WavLayout& layout = wav.layout;
    const std::int64_t sampleBytes = wav.dataEnd - layout.nHeaderSize;
    // Piece i starts at the frame boundary at or before i / count of the sample bytes: steps of
    // at least one block each, so no piece is empty.
    const auto start = [&](std::int64_t i) {
        // With a 44-byte header, 4-byte blocks, 40 sample bytes and count 3, the starts are 44,
        // 56, 68 and 84: pieces of 3, 3 and 4 blocks. Neighbours compute their shared boundary
        // from the same i, so they neither overlap nor leave a gap.
        return AlignToFrame(layout.nHeaderSize + MulDiv(i, sampleBytes, count), layout.nHeaderSize,
                            layout.nBlockAlign);
    };
    BuiltPlan built;
    for (std::int32_t i = 0; i < count; ++i) {
        built.plan.pieces.push_back(PieceOfBytes(wav, {start(i), start(i + 1)}));
        built.plan.pieces.back().outputPath = DefaultPiecePath(folder, wav.path, i);
    }
    return Checked(std::move(built), wav);
}

BuiltPlan BuildEveryPlan(const OpenedWav& wav, std::int32_t totalSeconds, std::int32_t pieceSeconds,
                         const std::string& folder) {
    // Less than one second of audio measures 0 whole seconds, which leaves nothing to take
    // proportions of.
    if (totalSeconds <= 0) {
        return Refused(ErrorCode::kTooShortForPieces, wav.path);
    }
    if (pieceSeconds <= 0) {
        return Refused(ErrorCode::kPieceLengthNotPositive, wav.path);
    }
    if (folder.empty()) {
        return Refused(ErrorCode::kOutputFolderEmpty, wav.path);
    }
    const std::int32_t count = FixedLengthPieceCount(totalSeconds, pieceSeconds);
    const FractionRule fractions = FixedLengthFractions(totalSeconds, pieceSeconds);
    BuiltPlan built;
    for (std::int32_t i = 0; i < count; ++i) {
        const CutRange range = SplitPieceRange(fractions, i, count, wav.dataEnd, wav.layout);
        built.plan.pieces.push_back(PieceOfBytes(wav, range));
        built.plan.pieces.back().outputPath = DefaultPiecePath(folder, wav.path, i);
    }
    return Checked(std::move(built), wav);
}

BuiltPlan BuildRangePlanFrames(const OpenedWav& wav, std::int64_t firstFrame, std::int64_t endFrame,
                               const std::string& outputPath) {
    if (const ErrorCode code = CheckRangeTimes(firstFrame, endFrame, wav.totalFrames);
        code != ErrorCode::kNone) {
        return Refused(code, wav.path);
    }
    BuiltPlan built;
    built.plan.askBeforeReplacing = true;
    built.plan.pieces.push_back(PieceOfFrames(wav.layout, wav.dataEnd, firstFrame, endFrame));
    built.plan.pieces.back().outputPath = outputPath;
    // In a block format both ends can fall in one block: at 505 frames per block, frames 100 to
    // 400 of a longer file both map to block 0, and the empty piece is refused here.
    return Checked(std::move(built), wav);
}

BuiltPlan BuildEveryPlanFrames(const OpenedWav& wav, std::int64_t pieceFrames,
                               const std::string& folder) {
    if (pieceFrames <= 0) {
        return Refused(ErrorCode::kPieceLengthNotPositive, wav.path);
    }
    if (folder.empty()) {
        return Refused(ErrorCode::kOutputFolderEmpty, wav.path);
    }
    BuiltPlan built;
    std::int32_t i = 0;
    for (std::int64_t first = 0; first < wav.totalFrames; first += pieceFrames, ++i) {
        // Taking the smaller of the piece length and the frames left keeps the sum within the
        // total: 100 frames in pieces of 30 end at 30, 60, 90 and 100.
        const std::int64_t end =
            std::min(wav.totalFrames, first + std::min(pieceFrames, wav.totalFrames - first));
        built.plan.pieces.push_back(PieceOfFrames(wav.layout, wav.dataEnd, first, end));
        built.plan.pieces.back().outputPath = DefaultPiecePath(folder, wav.path, i);
    }
    // A source without frames never enters the loop and is refused here for having no pieces.
    return Checked(std::move(built), wav);
}

BuiltPlan BuildPartsPlanFrames(const OpenedWav& wav, std::int32_t count,
                               const std::string& folder) {
    if (count < 1) {
        return Refused(ErrorCode::kEmptyPiece, wav.path);
    }
    if (folder.empty()) {
        return Refused(ErrorCode::kOutputFolderEmpty, wav.path);
    }
    // The limit is in frames even for block formats; shares smaller than a block can pass it and
    // then be refused by Checked as empty.
    if (count > wav.totalFrames) {
        return Refused(ErrorCode::kTooManyPieces, wav.path);
    }
    BuiltPlan built;
    for (std::int32_t i = 0; i < count; ++i) {
        built.plan.pieces.push_back(PieceOfFrames(wav.layout, wav.dataEnd,
                                                  MulDiv(i, wav.totalFrames, count),
                                                  MulDiv(i + 1, wav.totalFrames, count)));
        built.plan.pieces.back().outputPath = DefaultPiecePath(folder, wav.path, i);
    }
    return Checked(std::move(built), wav);
}

}  // namespace korvane
