/*
 * Hands out decoders that play back samples held in memory, so code that decodes audio can run
 * without real files or codecs. A file is added under its path and then opened; each decoding
 * shares the file's samples but keeps its own position. When the samples run out, it ends, fails
 * or waits for a stop, as the file says. A mutex in each decoding lets one thread stop a read that
 * waits in another.
 */
#include "tests/fakes/FakeAudioDecoders.h"

#include <algorithm>
#include <condition_variable>

namespace korvane::fakes {

namespace {

class FakeDecoding final : public AudioDecoding {
  public:
    FakeDecoding(std::shared_ptr<const FakeDecodedFile> file, int channels)
        : file_(std::move(file)), channels_(channels) {}

    // Gives at most kRunFrames at a time, so a short count is not the end; only 0 is.
    std::int64_t Read(std::int16_t* out, std::int64_t maxFrames) override {
        std::unique_lock lock(mutex_);
        const auto fileChannels = static_cast<std::size_t>(file_->channels);
        const std::size_t total = file_->samples.size() / fileChannels;
        if (stopped_) {
            return -1;
        }
        if (next_ == total) {
            switch (file_->after) {
                case FakeDecodedFile::After::kEnd:
                    return 0;
                case FakeDecodedFile::After::kFail:
                    return -1;
                case FakeDecodedFile::After::kStall:
                    // The wait releases the mutex, so Stop can take it and wake this thread.
                    stopChanged_.wait(lock, [&] { return stopped_; });
                    return -1;
            }
        }
        const std::size_t frames =
            std::min({total - next_, static_cast<std::size_t>(maxFrames),
                      static_cast<std::size_t>(FakeAudioDecoders::kRunFrames)});
        for (std::size_t f = 0; f < frames; ++f) {
            for (std::size_t c = 0; c < static_cast<std::size_t>(channels_); ++c) {
                // A channel the file lacks repeats its last one, so mono fills both sides of
                // stereo; stereo read as mono gives the first channel alone.
                out[f * static_cast<std::size_t>(channels_) + c] =
                    file_->samples[(next_ + f) * fileChannels + std::min(c, fileChannels - 1)];
            }
        }
        next_ += frames;
        return static_cast<std::int64_t>(frames);
    }

    void Stop() override {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        stopChanged_.notify_all();
    }

  private:
    const std::shared_ptr<const FakeDecodedFile> file_;
    const int channels_;
    std::mutex mutex_;
    std::condition_variable stopChanged_;
    std::size_t next_ = 0;  // frames handed out
    bool stopped_ = false;
};

}  // namespace

void FakeAudioDecoders::AddFile(const std::string& path, FakeDecodedFile file) {
    const std::lock_guard lock(mutex_);
    // Replaces the entry with a new object, so decodings already open on this path keep the old
    // samples.
    files_[path] = std::make_shared<const FakeDecodedFile>(std::move(file));
}

std::unique_ptr<AudioDecoding> FakeAudioDecoders::Open(const DecodeRequest& request) {
    const std::lock_guard lock(mutex_);
    // Noted before the checks, so refused requests are listed too.
    requests_.push_back(request);
    const auto found = files_.find(request.source.path);
    if (request.channels < 1 || found == files_.end() || found->second->channels < 1) {
        return nullptr;
    }
    return std::make_unique<FakeDecoding>(found->second, request.channels);
}

std::vector<DecodeRequest> FakeAudioDecoders::Requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace korvane::fakes
