#pragma once

// Opening a WAV source once for a whole command: the one descriptor every later read goes
// through, its layout, where its samples end and how long it plays.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/ByteIo.h"
#include "engine/Failure.h"
#include "engine/Times.h"
#include "engine/WavLayout.h"

namespace korvane {

struct OpenedWav {
    std::string path;  // as given; never normalised
    // The one open descriptor; shared with readers on other threads (the level summary, the
    // silence search), whose reads it allows beside the cut's.
    std::shared_ptr<FileSource> source;
    WavLayout layout;              // nFileSize set
    std::int64_t dataEnd = 0;      // one past the last sample byte
    std::int64_t totalFrames = 0;  // sample frames in the data (TotalFrames)
    // The length where the file gives it: fact frames / sample rate for a compressed format with
    // a frame count, else sample bytes / byte rate. Empty when neither is known.
    std::optional<std::int64_t> length100Ns;
    std::optional<std::int32_t> wholeSeconds;  // the length in whole seconds, truncated
    // The fact chunk's frame count where the blocks can not hold it (more than they hold, or
    // fewer than all but the last hold): the layout counts what the blocks hold instead.
    std::optional<std::int64_t> claimedFactFrames;
};

struct OpenWavResult {
    OpenedWav wav;    // valid when failure is empty
    Failure failure;  // the code, the path and the system's reason
};

// Opens path once (only a regular file, or a link to one; never blocking on a FIFO), probes it,
// measures its size, where its samples end, its frames and its length. Refuses a file that is not
// RIFF, RF64 or BW64 WAVE, a block alignment of 0, MPEG and MP3 data, a PCM block alignment that
// contradicts the channels and bits, and a file without a single sample frame.
OpenWavResult OpenWav(const std::string& path);

// The frame that the source byte offset (on a block boundary inside the sample data) starts.
std::int64_t FrameAtOffset(const WavLayout& layout, std::int64_t offset, std::int64_t dataEnd);

}  // namespace korvane
