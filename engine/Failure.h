#pragma once

// Why work did not finish, as a value: a code, the file it is about and the system's reason. The
// code tells a refused input, a failed read or write (with the system's error) and a stop that was
// asked for apart. The engine never shows a failure itself; the window and korvane-split turn it
// into their own words.

#include <cstdint>
#include <string>

namespace korvane {

enum class ErrorCode {
    kNone,
    // Opening the source.
    kCanNotOpenSource,
    kSourceIsFolder,
    kSourceNotRegular,
    kSourceTooSmall,  // too short to hold a RIFF header
    kCanNotReadHead,
    kNotWav,     // not RIFF, RF64 or BW64 WAVE
    kNotWave64,  // a Wave64 file
    kNotRifx,    // a big-endian RIFX file
    kChunkListBroken,
    kBlockAlignZero,
    kBlockAlignContradicts,  // PCM or float whose frames are not channels x bytes per sample
    kFramesNotBlocks,        // MPEG or MP3 inside a WAV: frames of varying size
    kNoSamples,
    kLengthUnknown,  // no byte rate and no frame count to measure the length by
    // Building a plan.
    kNegativeTime,
    kStartBeyondTotal,
    kStartAtEnd,  // the start is the end of the data: nothing would be left to cut
    kEndBeyondTotal,
    kStartBeyondEnd,
    kStartEqualsEnd,
    kPieceLengthNotPositive,
    kTooShortForPieces,  // shorter than one second: no whole second to lay pieces over
    kTooManyPieces,      // more pieces than sample frames (or compressed blocks)
    kEmptyPiece,         // a piece that holds no sample byte
    kOutputFolderEmpty,
    kCanNotCreateFolder,
    // Checking the outputs.
    kOutputFolderMissing,
    kOutputNotRegular,
    kOutputIsSource,
    kSameOutputTwice,
    kNamesFoldTogether,  // two names the output folder takes for one (it folds case)
    kPieceTooLarge,
    kNotReplaced,   // the replace hook said No
    kNamesRefused,  // the name template can not name the pieces (path: the template)
    kRefused,       // input refused for the reason in the failure's detail
    // Writing.
    kCanNotOpenOutput,
    kCanNotWriteOutput,
    kOutputAppeared,  // a file took a piece's name after the checks: it is never replaced
    kCanNotReadSource,
    kSourceEndedEarly,  // the source is shorter than when it was opened
    // Writing a source's channels apart.
    kChannelsNotFrames,  // blocks of a codec, not frames of samples
    // Measuring levels.
    kNotMeasurable,  // not PCM or float samples the level measure reads, or no sample rate
    // Snapping cuts.
    kCutsOnBlocks,     // frames packed into codec blocks: a cut may only fall on a block's start
    kNotCdRate,        // CD sectors need 44.1 kHz
    kCutsShareSector,  // two cuts lie in one CD sector, or a cut has no sector start beside it
    // Not a fault: the stop was asked for, and the work ended at its next check.
    kStopped,
};

struct Failure {
    ErrorCode code = ErrorCode::kNone;
    std::string path = {};  // the file it is about; may be empty
    int systemError = 0;    // errno, 0 when the system gave no reason
    // The reason in words where the code alone does not tell it (a cut list's line, a name
    // template's fault, a time that does not fit).
    std::string detail = {};
    // A refused text's line in the list it was read from (1-based, or a mark's number); 0 for a
    // text that stands alone and for every other failure.
    std::int32_t line = 0;

    explicit operator bool() const { return code != ErrorCode::kNone; }
    bool Stopped() const { return code == ErrorCode::kStopped; }
};

// How a cut, or one piece of it, ended.
enum class CutEnding {
    kDone,     // every piece took its name (a piece: it was written whole)
    kPlanned,  // a dry run: the plan is built, named and passed every check, nothing written
    kStopped,  // the stop was asked for; the pieces finished before stay
    kFailed,   // refused or failed: a Failure says why
};

// The text of a code, from engine/Messages.h (empty for kNone).
const char* ErrorText(ErrorCode code);

// The failure's detail where it has one, else its code's text; "line 7: " before it where the
// failure names a line.
std::string FailureText(const Failure& failure);

// "Splitting was stopped, W of P pieces were written!"
std::string StoppedText(int piecesWritten, int pieceCount);

// "PATH exists. Do you want to replace it?"
std::string ReplaceQuestionText(const std::string& outputPath);

}  // namespace korvane
