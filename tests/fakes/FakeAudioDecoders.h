#pragma once

// Decoders without GStreamer: files are declared by the test with their decoded frames, handed
// over in runs of at most kRunFrames as a decoder gives them. A file may fail after its frames
// instead of ending, or stall there (Read waits until Stop), as a decoder waiting on a slow file
// does. Every request is recorded.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AudioDecoder.h"

namespace korvane::fakes {

struct FakeDecodedFile {
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved frames
    enum class After { kEnd, kFail, kStall } after = After::kEnd;
};

class FakeAudioDecoders final : public AudioDecoders {
  public:
    static constexpr std::int64_t kRunFrames = 4096;

    // A channel of the request beyond the file's takes the file's last channel.
    void AddFile(const std::string& path, FakeDecodedFile file);
    std::unique_ptr<AudioDecoding> Open(const DecodeRequest& request) override;

    std::vector<DecodeRequest> Requests() const;

  private:
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const FakeDecodedFile>> files_;
    std::vector<DecodeRequest> requests_;
};

}  // namespace korvane::fakes
