/*
 * Holds fixed English sentences as compile-time C strings, with no state and no code that runs.
 * Some are finished text; those with %s or %d are printf formats, whose caller has to pass
 * arguments of the same number, order and type. Where a sentence comes in both forms, the plain
 * one serves without the details and the longer one takes them. OpenWav shows the path of the
 * longer form: snprintf fills a 256-byte buffer, and the text travels in a Failure beside the
 * error code and the path.
 */
#pragma once

// The engine's own words: what each failure means, the replace question and how a cut ended.
// korvane-split and the window show them; the window's own texts live in ui/.
namespace korvane::msg {

inline constexpr const char* kCanNotOpenWav = "Can not open the WAV file!";
inline constexpr const char* kWavSizeNotRight =
    "The wav file size is not right, can not read the wav file head!";
inline constexpr const char* kCanNotReadHead = "Can not read the wav file head!";
// Zero has to be refused before the data is measured, because FitFactCountToBlocks divides by the
// block alignment.
inline constexpr const char* kBlockAlignZero =
    "The wav file head is not right, its block alignment is 0!";
// Without the file's numbers; with them: "its block alignment is %d, but %d channels of %d bits
// take %d bytes a frame".
inline constexpr const char* kBlockAlignContradicts =
    "The wav file head is not right, its block alignment does not fit its channels and bits, it "
    "can not be split!";
// Takes four ints in this order: block alignment, channels, bits, computed frame bytes. Two
// channels of 12 bits round up to 2 bytes a sample, so a block alignment of 3 is reported against
// 4 bytes a frame.
inline constexpr const char* kBlockAlignContradictsNumbers =
    "The wav file head is not right, its block alignment is %d, but %d channels of %d bits take "
    "%d bytes a frame, it can not be split!";
// "%s" names the format: "MP3 (format 0x0055)".
inline constexpr const char* kFramesNotBlocks =
    "The WAV file holds audio whose frames are not blocks of one size, it can not be split!";
// RefuseUnsplittable passes one string chosen by the format tag; snprintf would cut off whatever
// goes past its 256 bytes.
inline constexpr const char* kFramesNotBlocksNamed =
    "The WAV file holds %s audio, whose frames are not blocks of one size, it can not be split!";
inline constexpr const char* kChunkListBroken =
    "The wav file head is not right, its fmt and data chunks can not be found!";
inline constexpr const char* kSourceIsFolder = "Can not open the WAV file, it is a folder!";
inline constexpr const char* kSourceNotRegular =
    "Can not open the WAV file, it is not a regular file!";

inline constexpr const char* kStartBeyondTotal = "The Start Time is bigger than the total time!";
// The edge beside kStartBeyondTotal: in a 10 second file a start of 12 is beyond the total, while
// 10 is inside it but leaves nothing to write.
inline constexpr const char* kStartAtEnd =
    "The Start Time is the end of the WAV file, the piece would be empty!";
inline constexpr const char* kEndBeyondTotal = "The End Time is bigger than the total time!";
inline constexpr const char* kStartBeyondEnd = "The Start Time is bigger than the End Time!";
inline constexpr const char* kNegativeTime = "The Start Time and the End Time can not be negative!";
inline constexpr const char* kPieceLengthNotPositive =
    "The split file time must be bigger than 0 seconds!";
inline constexpr const char* kReplaceQuestion = "%s exists. Do you want to replace it?";
inline constexpr const char* kOutputNotRegular =
    "The output path is a folder or a special file, it can not be replaced!";
inline constexpr const char* kTooShortForPieces =
    "The WAV file is shorter than one second, it can not be split by time!";
inline constexpr const char* kOutputIsSource =
    "The output file is the source WAV file itself, it can not be replaced!";

inline constexpr const char* kCanNotSplit = "Can not split the WAV file!";
inline constexpr const char* kCanNotOpenOutput = "Can not open the output WAV file!";
inline constexpr const char* kCanNotWriteOutput = "Can not write the output WAV file!";
inline constexpr const char* kCanNotReadSource = "Can not read the source WAV file!";
inline constexpr const char* kSourceEndedEarly =
    "Can not read the source WAV file, it ended early: it is shorter than when it was opened!";
// A cut stopped by the user before its end; "%d of %d" pieces were finished.
inline constexpr const char* kSplittingStopped =
    "Splitting was stopped, %d of %d pieces were written!";
// The RIFF size counts header and pad byte too, so data that fits 32 bits can still be too much:
// 4294967290 bytes after a 44-byte header give 4294967326, above 4294967295. A piece of an RF64
// source moves its sizes to the ds64 chunk instead.
inline constexpr const char* kPieceTooLarge =
    "The piece is too large for a WAV file, its size fields can not hold it!";
inline constexpr const char* kSplittingDone = "Splitting is done!";

inline constexpr const char* kCanNotOpenTotalTime = "Can not open the WAV total time!";

inline constexpr const char* kNotWav = "The file is not a WAV file, it can not be opened!";
inline constexpr const char* kNotWavWave64 =
    "The file is a Wave64 file, not a WAV file, it can not be opened!";
// RIFX stores its numbers high byte first; read as little-endian, a chunk size of 16 would become
// 268435456.
inline constexpr const char* kNotWavRifx =
    "The file is a big-endian RIFX file, not a WAV file, it can not be opened!";
// OpenWav sets the code of this name when the data is shorter than one block, such as 3 bytes at a
// block alignment of 4.
inline constexpr const char* kNoSamples = "The WAV file holds no samples, it can not be split!";
inline constexpr const char* kStartEqualsEnd =
    "The Start Time and the End Time are the same, the piece would be empty!";
inline constexpr const char* kTooManyPieces =
    "The WAV file holds fewer sample frames than the pieces asked for, it can not be split into "
    "that many!";
inline constexpr const char* kTooManyPiecesOfBlocks =
    "The WAV file holds fewer blocks than the pieces asked for, it can not be split into that "
    "many!";
inline constexpr const char* kOutputFolderEmpty =
    "The output folder is empty, give the folder to write the pieces into!";
inline constexpr const char* kOutputFolderMissing = "The output folder does not exist!";
inline constexpr const char* kCanNotCreateFolder = "Can not create the output folder!";
inline constexpr const char* kSameOutputTwice =
    "Two pieces would be written to the same file, it can not be split!";
// Where case is not told apart, "a.wav" and "A.wav" are one file, so the second piece would land
// on the first.
inline constexpr const char* kNamesFoldTogether =
    "Two pieces' names differ only in case, and the output folder does not tell case apart, it "
    "can not be split!";
// The same with the names: "%s" and "%s".
inline constexpr const char* kNamesFoldTogetherNamed =
    "The names \"%s\" and \"%s\" differ only in case, and the output folder does not tell case "
    "apart, it can not be split!";
inline constexpr const char* kOutputAppeared =
    "A file of the piece's name appeared while the pieces were written, it was not replaced!";
inline constexpr const char* kNotReplaced = "The file exists and was not replaced!";

inline constexpr const char* kChannelsNotFrames =
    "The WAV file holds blocks of a codec, not frames of samples, its channels can not be written "
    "apart!";

}  // namespace korvane::msg
