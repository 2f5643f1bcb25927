#pragma once

// A cut plan: every split is first a list of pieces (their frames, source bytes, output names and
// tags), made by a plan builder (range, parts, every, a cut list, silences) and then written by one
// executor. Positions are sample frames counted from the first byte of the sample data.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Mapping.h"
#include "engine/WavLayout.h"

namespace korvane {

// What a piece says about itself in its LIST/INFO chunk; an empty text (or a number of 0) adds
// nothing and keeps what the source says.
struct PieceTags {
    std::string title;             // INAM
    std::string performer;         // IART
    std::string album;             // IPRD
    std::int32_t trackNumber = 0;  // ITRK
};

struct PlannedPiece {
    std::int64_t firstFrame = 0;  // the piece's first sample frame
    std::int64_t endFrame = 0;    // one past its last sample frame
    CutRange bytes;               // the source bytes it holds, on frame (or block) boundaries
    std::string outputPath;
    std::string label;  // the text of the mark or label that starts it; may be empty
    PieceTags tags;
};

struct CutPlan {
    std::vector<PlannedPiece> pieces;
    // An existing file at an output path is replaced only when the caller's replace hook says so
    // (the range cut asks); otherwise existing pieces are replaced without asking.
    bool askBeforeReplacing = false;
};

// A position in a cut list or on the waveform: an exact sample frame with an optional label. A
// mark with an end is a region (a take, a song, a chapter): the frames [frame, *end).
struct Mark {
    // Every field but the frame may be left out: Mark{frame}, Mark{frame, label}.
    Mark(std::int64_t at = 0, std::string text = {}, std::optional<std::int64_t> until = {})
        : frame(at), label(std::move(text)), end(until) {}

    std::int64_t frame = 0;
    std::string label;
    std::optional<std::int64_t> end;
    bool IsRegion() const { return end.has_value(); }
    bool operator==(const Mark&) const = default;
};

// --- Frames and bytes ---------------------------------------------------------------------------

// Sample frames held by one block of nBlockAlign bytes: 1 for PCM and the one-frame formats
// (mu-law, A-law), the fmt chunk's samples per block where the format gives it (ADPCM, GSM 6.10).
std::int64_t FramesPerBlock(const WavLayout& layout);
// PCM and the one-frame formats: every block is one whole frame. A compressed format whose fmt
// chunk says one sample per block is not one of them: its fact count still tells its frames.
bool IsOneFrameFormat(const WavLayout& layout);

// Sample frames in the sample data that ends at dataEnd: whole frames for PCM, the fact chunk's
// count where the file has one, else whole blocks times FramesPerBlock.
std::int64_t TotalFrames(const WavLayout& layout, std::int64_t dataEnd);

// The source offset where frame starts, at or before it on a block boundary (a compressed block is
// never split); frame is limited to [0, total frames], so the result lies inside the sample data.
std::int64_t FrameToOffset(const WavLayout& layout, std::int64_t frame, std::int64_t dataEnd);

// A piece from firstFrame to endFrame, its bytes mapped by FrameToOffset; for a block format its
// frames are then those its blocks hold (the block boundaries at or before the frames asked for).
PlannedPiece PieceOfFrames(const WavLayout& layout, std::int64_t dataEnd, std::int64_t firstFrame,
                           std::int64_t endFrame);

}  // namespace korvane
