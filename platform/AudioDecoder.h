#pragma once

// Decodes a file's sound front to back into interleaved 16-bit frames, for the formats whose
// samples the program does not read itself (ADPCM and other compressed WAVs): what the waveform
// of such a file is made from.

#include <cstdint>
#include <memory>

#include "platform/MediaBackend.h"

namespace korvane {

struct DecodeRequest {
    // The file, and optionally where its samples lie: IMA and Microsoft ADPCM blocks given there
    // are decoded from those bytes, timed by their own frames; anything else is decoded from the
    // file through its parser.
    MediaSource source;
    // The frames' channels (at least 1): a sound with others is mixed to these.
    int channels = 0;
    // The frames' rate: a sound at another rate is resampled; 0 keeps the sound's own.
    std::uint32_t sampleRate = 0;
};

// One file being decoded. Read belongs to one thread (a worker); Stop may come from any other.
class AudioDecoding {
  public:
    virtual ~AudioDecoding() = default;

    // Waits for the next frames and copies up to maxFrames (at least 1) of them to out
    // (channels samples each, full scale 32768). Returns the frames copied (at least 1), 0 at the
    // end of the sound, -1 when decoding failed (a file that is not sound, a read error, no
    // decoder) or once stopped; after 0 or -1 every further call returns the same.
    virtual std::int64_t Read(std::int16_t* out, std::int64_t maxFrames) = 0;
    // Any thread: a Read in progress returns -1 within a few milliseconds, and every later one
    // at once.
    virtual void Stop() = 0;
};

class AudioDecoders {
  public:
    virtual ~AudioDecoders() = default;
    // Starts decoding, without waiting for the first frames. nullptr when it cannot start: no
    // such file, no channels asked for. A file that turns out not to be sound fails in Read.
    virtual std::unique_ptr<AudioDecoding> Open(const DecodeRequest& request) = 0;
};

}  // namespace korvane
