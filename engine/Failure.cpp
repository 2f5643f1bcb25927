/*
 * Turns a code, a Failure, a stop or a replace question into readable text. ErrorText looks a code
 * up in OpeningText first and then in its own switch, with one general text as the last resort.
 * FailureText uses ErrorText only when the failure has no detail of its own, while StoppedText and
 * ReplaceQuestionText fill values into a message. No state is kept between calls.
 */
#include "engine/Failure.h"

#include <cstdio>
#include <string_view>

#include "engine/Messages.h"

namespace korvane {

namespace {

// The texts of the refusals met while opening a source; nullptr for every other code.
const char* OpeningText(ErrorCode code) {
    switch (code) {
        case ErrorCode::kCanNotOpenSource:
            return msg::kCanNotOpenWav;
        case ErrorCode::kSourceIsFolder:
            return msg::kSourceIsFolder;
        case ErrorCode::kSourceNotRegular:
            return msg::kSourceNotRegular;
        case ErrorCode::kSourceTooSmall:
            return msg::kWavSizeNotRight;
        case ErrorCode::kCanNotReadHead:
            return msg::kCanNotReadHead;
        case ErrorCode::kNotWav:
            return msg::kNotWav;
        case ErrorCode::kNotWave64:
            return msg::kNotWavWave64;
        case ErrorCode::kNotRifx:
            return msg::kNotWavRifx;
        case ErrorCode::kChunkListBroken:
            return msg::kChunkListBroken;
        case ErrorCode::kBlockAlignZero:
            return msg::kBlockAlignZero;
        case ErrorCode::kBlockAlignContradicts:
            return msg::kBlockAlignContradicts;
        case ErrorCode::kFramesNotBlocks:
            return msg::kFramesNotBlocks;
        case ErrorCode::kNoSamples:
            return msg::kNoSamples;
        case ErrorCode::kLengthUnknown:
            return msg::kCanNotOpenTotalTime;
        // nullptr sends ErrorText on to its own switch; it never reaches a caller outside.
        default:
            return nullptr;
    }
}

}  // namespace

const char* ErrorText(ErrorCode code) {
    if (const char* text = OpeningText(code)) {
        return text;
    }
    switch (code) {
        // No failure gives an empty text, not nullptr, because FailureText builds a std::string
        // from the result.
        case ErrorCode::kNone:
            return "";
        case ErrorCode::kNegativeTime:
            return msg::kNegativeTime;
        case ErrorCode::kStartBeyondTotal:
            return msg::kStartBeyondTotal;
        case ErrorCode::kStartAtEnd:
            return msg::kStartAtEnd;
        case ErrorCode::kEndBeyondTotal:
            return msg::kEndBeyondTotal;
        case ErrorCode::kStartBeyondEnd:
            return msg::kStartBeyondEnd;
        case ErrorCode::kStartEqualsEnd:
            return msg::kStartEqualsEnd;
        case ErrorCode::kPieceLengthNotPositive:
            return msg::kPieceLengthNotPositive;
        case ErrorCode::kTooShortForPieces:
            return msg::kTooShortForPieces;
        case ErrorCode::kTooManyPieces:
            return msg::kTooManyPieces;
        case ErrorCode::kEmptyPiece:
            return msg::kCanNotSplit;
        case ErrorCode::kOutputFolderEmpty:
            return msg::kOutputFolderEmpty;
        case ErrorCode::kCanNotCreateFolder:
            return msg::kCanNotCreateFolder;
        case ErrorCode::kOutputFolderMissing:
            return msg::kOutputFolderMissing;
        case ErrorCode::kOutputNotRegular:
            return msg::kOutputNotRegular;
        case ErrorCode::kOutputIsSource:
            return msg::kOutputIsSource;
        case ErrorCode::kSameOutputTwice:
            return msg::kSameOutputTwice;
        case ErrorCode::kNamesFoldTogether:
            return msg::kNamesFoldTogether;
        case ErrorCode::kOutputAppeared:
            return msg::kOutputAppeared;
        case ErrorCode::kPieceTooLarge:
            return msg::kPieceTooLarge;
        case ErrorCode::kNotReplaced:
            return msg::kNotReplaced;
        // The reason for these two is expected in the failure's detail, which FailureText shows
        // instead of this general text.
        case ErrorCode::kNamesRefused:
        case ErrorCode::kRefused:
            return msg::kCanNotSplit;
        case ErrorCode::kCanNotOpenOutput:
            return msg::kCanNotOpenOutput;
        case ErrorCode::kCanNotWriteOutput:
            return msg::kCanNotWriteOutput;
        case ErrorCode::kCanNotReadSource:
            return msg::kCanNotReadSource;
        case ErrorCode::kSourceEndedEarly:
            return msg::kSourceEndedEarly;
        case ErrorCode::kChannelsNotFrames:
            return msg::kChannelsNotFrames;
        default:
            break;  // the codes of opening a source, above
    }
    // A code with a case in neither switch, such as kNotCdRate, ends here. Both switches have a
    // default, so a new ErrorCode compiles without a text of its own.
    return msg::kCanNotSplit;
}

std::string FailureText(const Failure& failure) {
    std::string text =
        failure.detail.empty() ? std::string(ErrorText(failure.code)) : failure.detail;
    return failure.line > 0 ? "line " + std::to_string(failure.line) + ": " + text : text;
}

std::string StoppedText(int piecesWritten, int pieceCount) {
    // snprintf cuts the text at 159 characters and still terminates it. The counts are passed in
    // the message's order, written pieces first.
    char text[160];
    (void)std::snprintf(text, sizeof text, msg::kSplittingStopped, piecesWritten, pieceCount);
    return text;
}

std::string ReplaceQuestionText(const std::string& outputPath) {
    // The path is joined in, not formatted, so it may have any length and a percent sign in it
    // stays as it is.
    const std::string_view form = msg::kReplaceQuestion;
    const auto at = form.find("%s");
    // at + 2 steps over the two characters of %s. The message must hold that mark: without it at
    // is npos and the sum wraps round to 1.
    return std::string(form.substr(0, at)) + outputPath + std::string(form.substr(at + 2));
}

}  // namespace korvane
