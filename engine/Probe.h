#pragma once

// The probe of a WAV source: its layout from the chunk list, and what the layout says of the
// sample data's end and length.

#include <cstdint>
#include <optional>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/WavLayout.h"

namespace korvane {

// The layout of the RIFF, RF64 or BW64 WAVE file in source, fileSize bytes long: its chunk list is
// walked for "fmt " and "data"; any other file is refused (kNotWav, or kNotWave64 and kNotRifx
// where its first bytes tell), and so are kChunkListBroken and kBlockAlignZero; a read error is
// kCanNotReadHead with the source's error. The failure names no file (the caller knows it).
// Leaves nFileSize alone; layout is changed only on success.
Failure ProbeLayout(ByteSource& source, std::int64_t fileSize, WavLayout& layout);

// End of the sample data to cut from, for a source that now measures streamSize bytes.
std::int64_t SampleDataEnd(const WavLayout& layout, std::int64_t streamSize);

// The duration of PCM sample data in units of 1/unitsPerSecond seconds, truncated; empty for any
// other format, or when the byte rate is unknown.
std::optional<std::int64_t> SampleDataDuration(const WavLayout& layout, std::int64_t streamSize,
                                               std::int64_t unitsPerSecond);

// Whole seconds of audio: sample bytes divided by the byte rate, truncated. Empty when unknown.
std::optional<std::int32_t> LengthInWholeSeconds(const WavLayout& layout, std::int64_t streamSize);

}  // namespace korvane
