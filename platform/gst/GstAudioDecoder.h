#pragma once

// AudioDecoders on GStreamer: a pipeline of its own per file that decodes as fast as it can into
// an appsink, which the reader drains. IMA and Microsoft ADPCM blocks come through the raw block
// feeder (an appsrc) straight to the ADPCM decoder; everything else through decodebin's parser of
// the file. audioconvert and audioresample bring the sound to the 16-bit frames asked for.

#include "platform/AudioDecoder.h"

namespace korvane {

class GstAudioDecoders final : public AudioDecoders {
  public:
    GstAudioDecoders();
    std::unique_ptr<AudioDecoding> Open(const DecodeRequest& request) override;
};

}  // namespace korvane
