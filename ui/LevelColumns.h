#pragma once

// The waveform's columns from the engine: the level summary where a column holds at least one of
// its blocks, the samples themselves below that (a few hundred thousand frames at most, read on
// the calling thread).

#include <cstdint>
#include <memory>

#include "engine/ByteIo.h"
#include "engine/LevelSummary.h"
#include "engine/WavLayout.h"
#include "ui/WaveformController.h"

namespace korvane {

// A column source over summary (which may still be growing) and the same sample data of source
// (layout, dataEnd) for the finest zooms. Columns the summary has not reached yet are left out of
// knownColumns; a failed read of samples leaves the rest unknown. Both are kept alive by the
// source returned. Null summary: a source that gives no columns (the file shows no picture).
// Sample data that can not be read directly (a compressed format the summary was decoded from, or
// no source): the finer zooms show the summary's blocks.
ColumnSource LevelColumns(std::shared_ptr<const LevelSummary> summary,
                          const std::shared_ptr<ByteSource>& source, const WavLayout& layout,
                          std::int64_t dataEnd);

}  // namespace korvane
