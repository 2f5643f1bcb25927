#pragma once

// The cutting engine: probe a WAV source, map times to frame-aligned byte ranges, write pieces, and
// the rules of the three cut commands. Standard library only.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ByteIo.h"
#include "engine/RiffFormat.h"

namespace korvane {

// Where a source's sample data lies. Offsets and sizes are 64-bit: RIFF sources up to 4 GiB, RF64
// and BW64 sources beyond.
struct WavLayout {
    std::int32_t nFmtSize = 0;     // size of the fmt chunk body
    std::int64_t nHeaderSize = 0;  // bytes before the first sample byte; 0 before any probe
    std::int32_t nBlockAlign = 4;  // bytes per sample frame; never 0 after a successful probe
    std::int64_t nFileSize = 0;    // size of the file when it was opened (set by the opener)
    std::int64_t nDataEnd =
        -1;  // one past the last sample byte, or -1: samples run to the file's end
    std::uint32_t nByteRate = 0;  // average bytes per second from the fmt chunk; 0 when unknown

    // The format, from the fmt chunk; all 0 for a file that is not RIFF/WAVE. nFormatTag is the
    // sub-format's tag for an extensible format, so 1 always means integer PCM and 3 float PCM.
    std::uint16_t nFormatTag = 0;
    std::uint16_t nChannels = 0;
    std::uint32_t nSampleRate = 0;
    std::uint16_t nBitsPerSample = 0;
    std::uint16_t nSamplesPerBlock = 0;  // ADPCM: frames in one block of nBlockAlign bytes
    // The fact chunk of a float or compressed file: where its frame count lies, -1 without one.
    std::int64_t nFactOffset = -1;
    std::int64_t nFactFrames = 0;  // for RF64 the ds64 chunk's count where the fact chunk defers

    // RF64 and BW64: the file's form id ("RF64" or "BW64" as FourCc reads it) and where its ds64
    // chunk starts; -1 for every other file.
    std::uint32_t nFormId = 0;
    std::int64_t nDs64Offset = -1;
};

// True for sample data that is plain frames of nBlockAlign bytes (integer or float PCM).
bool IsPcmLayout(const WavLayout& layout);
// True for an RF64 or BW64 source, whose pieces may hold more than 32-bit size fields can say.
bool IsRf64Layout(const WavLayout& layout);

// One piece's source byte range: [nStart, nEnd). nStart 0 means "from the file's beginning".
struct CutRange {
    std::int64_t nStart = 0;
    std::int64_t nEnd = 0;
};

// --- Probe ------------------------------------------------------------------------------------

// Why a probe of bytes already open failed.
enum class ProbeFailure {
    kNone,
    kReadError,
    kChunkListBroken,
    kBlockAlignZero,
    kNotWav,  // not RIFF, RF64 or BW64 WAVE
    kWave64,
    kRifx,
};

// The layout of the RIFF, RF64 or BW64 WAVE file in source, fileSize bytes long: its chunk list is
// walked for "fmt " and "data"; any other file is refused (saying what it is where it can tell).
// Leaves nFileSize alone; layout is changed only on success.
ProbeFailure ProbeLayout(ByteSource& source, std::int64_t fileSize, WavLayout& layout);

// Size of an open stream; its position is kept.
std::int64_t GetStreamSize(std::FILE* stream);

// End of the sample data to cut from, for a source that now measures streamSize bytes.
std::int64_t SampleDataEnd(const WavLayout& layout, std::int64_t streamSize);

// The duration of PCM sample data in units of 1/unitsPerSecond seconds, truncated; empty for any
// other format, or when the byte rate is unknown.
std::optional<std::int64_t> SampleDataDuration(const WavLayout& layout, std::int64_t streamSize,
                                               std::int64_t unitsPerSecond);

// Whole seconds of audio: sample bytes divided by the byte rate, truncated. Empty when unknown.
std::optional<std::int32_t> LengthInWholeSeconds(const WavLayout& layout, std::int64_t streamSize);

// --- Cut-point mapping ------------------------------------------------------------------------

// (q x (size - H)) + H in double precision, truncated toward zero.
std::int64_t FractionToOffset(double q, std::int64_t size, std::int64_t headerSize);

// The frame boundary at or before offset: the largest a <= offset with (a - H) a multiple of B.
std::int64_t AlignToFrame(std::int64_t offset, std::int64_t headerSize, std::int32_t blockAlign);

// A piece's aligned range from its start and end fractions over sample data ending at size.
CutRange MapRange(double startFraction, double endFraction, std::int64_t size,
                  const WavLayout& layout);

// --- Commands ---------------------------------------------------------------------------------

// Hours, minutes and seconds as given in the window; fields above 59 simply add.
std::int64_t HmsToSeconds(std::int64_t hours, std::int64_t minutes, std::int64_t seconds);

// The file name of piece i (no folder): the source's file name (what follows the last "/" or "\")
// cut at its last ".", then "%s_%d.wav".
std::string MakePieceName(std::string_view sourcePath, std::int32_t i);

// Start and end fraction of piece i.
using FractionRule = std::function<std::pair<double, double>(std::int32_t i)>;

// The fractions of the equal-parts split into count pieces.
FractionRule EqualPartsFractions(std::int32_t count);
// The fixed-length split of totalSeconds into pieces of pieceSeconds (both above 0): how many
// pieces (the last one takes what is left) and their fractions.
std::int32_t FixedLengthPieceCount(std::int32_t totalSeconds, std::int32_t pieceSeconds);
FractionRule FixedLengthFractions(std::int32_t totalSeconds, std::int32_t pieceSeconds);

// The range of piece i of pieceCount over sample data ending at size; the last piece ends at the
// data's end.
CutRange SplitPieceRange(const FractionRule& fractions, std::int32_t i, std::int32_t pieceCount,
                         std::int64_t size, const WavLayout& layout);

}  // namespace korvane
