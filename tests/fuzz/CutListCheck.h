#pragma once

// What the cut-list fuzzers share: the source an input describes (its first bytes) and the
// promises every list read must keep.
//
// An input is a header of kHeaderSize bytes, then the list's text:
//   byte 0     the sample rate (an index into kRates)
//   byte 1     the gap mode (low two bits), the source's name (next two bits), and the frame
//              size in bytes less one (high four bits)
//   bytes 2-5  the frames in the data, little-endian

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CutLists.h"
#include "engine/PieceNames.h"
#include "engine/Plan.h"
#include "tests/fuzz/FuzzCheck.h"

namespace korvane::fuzz {

inline constexpr std::size_t kHeaderSize = 6;
inline constexpr std::array<std::uint32_t, 8> kRates = {44100, 48000,  8000,  22050,
                                                        96000, 192000, 11025, 0};
inline constexpr std::array<const char*, 4> kSourcePaths = {"/music/Album.wav", "Side B.wav",
                                                            "x/SIDE A.WAV", ""};

struct FuzzSource {
    CutListContext context;
    std::int32_t frameBytes = 4;
    std::string_view text;
};

inline FuzzSource ReadHeader(const std::uint8_t* data, std::size_t size) {
    FuzzSource source;
    source.context.sampleRate = kRates[data[0] % kRates.size()];
    source.context.pregap = static_cast<PregapMode>((data[1] & 3) % 3);
    source.context.sourcePath = kSourcePaths[(data[1] >> 2) & 3];
    source.frameBytes = (data[1] >> 4) + 1;
    source.context.totalFrames =
        static_cast<std::int64_t>(std::uint32_t{data[2]} | std::uint32_t{data[3]} << 8 |
                                  std::uint32_t{data[4]} << 16 | std::uint32_t{data[5]} << 24);
    source.text =
        std::string_view(reinterpret_cast<const char*>(data) + kHeaderSize, size - kHeaderSize);
    return source;
}

inline std::int64_t LineCount(std::string_view text) {
    return static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n') +
                                     std::count(text.begin(), text.end(), '\r')) +
           1;
}

// A refusal says why, and names a line the text has (or none).
inline void CheckRefusal(const Failure& error, std::string_view text) {
    FUZZ_CHECK(!error.detail.empty());
    FUZZ_CHECK(error.line >= 0 && error.line <= LineCount(text));
}

// Pieces in order, inside the data, none empty; with tiles, they cover the data from its first
// frame to its last without a gap.
inline void CheckPieces(const std::vector<ListedPiece>& pieces, std::int64_t totalFrames,
                        bool tiles) {
    FUZZ_CHECK(!pieces.empty());
    std::int64_t previousEnd = 0;
    for (const ListedPiece& piece : pieces) {
        FUZZ_CHECK(piece.firstFrame >= previousEnd);
        FUZZ_CHECK(piece.firstFrame < piece.endFrame);
        FUZZ_CHECK(piece.endFrame <= totalFrames);
        if (tiles) {
            FUZZ_CHECK(piece.firstFrame == previousEnd);
        }
        previousEnd = piece.endFrame;
    }
    if (tiles) {
        FUZZ_CHECK(previousEnd == totalFrames);
    }
}

// The plan of the pieces over a PCM source with the input's frame size: every piece's bytes on
// frame boundaries inside the sample data, in the order of the pieces; and names from a template
// of labels that are unique and hold no "/" or control character.
inline void CheckPlan(const std::vector<ListedPiece>& pieces, const FuzzSource& source) {
    WavLayout layout;
    layout.nHeaderSize = 44;
    layout.nBlockAlign = source.frameBytes;
    layout.nFormatTag = kFormatPcm;
    layout.nSampleRate = source.context.sampleRate;
    const std::int64_t dataEnd = 44 + source.context.totalFrames * source.frameBytes;
    CutPlan plan = PlanOfPieces(pieces, layout, dataEnd);
    FUZZ_CHECK(plan.pieces.size() == pieces.size());
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const CutRange bytes = plan.pieces[i].bytes;
        FUZZ_CHECK(bytes.nStart == 44 + pieces[i].firstFrame * source.frameBytes);
        FUZZ_CHECK(bytes.nEnd == 44 + pieces[i].endFrame * source.frameBytes);
        FUZZ_CHECK(bytes.nStart < bytes.nEnd && bytes.nEnd <= dataEnd);
        FUZZ_CHECK(bytes.nStart == FrameToOffset(layout, plan.pieces[i].firstFrame, dataEnd));
    }
    const NamingContext naming{source.context.sourcePath, "out", source.context.sampleRate};
    if (!NamePieces(plan, "{n:02} {label} {performer}", naming)) {
        std::set<std::string> paths;
        for (const PlannedPiece& piece : plan.pieces) {
            const std::string_view name = std::string_view(piece.outputPath).substr(4);
            FUZZ_CHECK(piece.outputPath.substr(0, 4) == "out/");
            FUZZ_CHECK(name.find('/') == std::string_view::npos);
            FUZZ_CHECK(std::none_of(name.begin(), name.end(), [](char c) {
                return static_cast<std::uint8_t>(c) < 0x20 || c == 0x7F;
            }));
            FUZZ_CHECK(paths.insert(piece.outputPath).second);
        }
    }
}

}  // namespace korvane::fuzz
