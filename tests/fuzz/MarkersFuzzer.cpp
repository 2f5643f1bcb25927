// A WAV file's own markers, on any bytes the probe accepts: every marker read lies inside the
// data, in time order; written back in place through a file in memory they read back the same,
// with the samples where they were.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/MarkerWriter.h"
#include "engine/Plan.h"
#include "engine/Probe.h"
#include "engine/WavMarkers.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// The bytes in memory as a file the markers are written into.
class MemoryMarkerFile final : public korvane::MarkerFile {
  public:
    explicit MemoryMarkerFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    // Reads like a file near its end: an offset at or past the end gives 0, and a request that
    // runs over it is cut short, so 8 bytes asked for at offset 6 of 10 give 4.
    std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
        if (offset >= Size() || size == 0) {
            return 0;
        }
        const std::size_t got =
            std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes_.data() + offset, got);
        return static_cast<std::int64_t>(got);
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    // Writing past the end grows the file, and resize fills the gap with zeros: 4 bytes at offset
    // 12 of a 10-byte file make 16 bytes, with 10 and 11 zero.
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override {
        // Returning before the resize keeps an empty write beyond the end from lengthening the
        // file.
        if (size == 0) {
            return true;
        }
        const auto at = static_cast<std::size_t>(offset);
        bytes_.resize(std::max(bytes_.size(), at + size));
        std::memcpy(bytes_.data() + at, buffer, size);
        return true;
    }
    bool Sync() override { return true; }
    bool Truncate(std::int64_t size) override {
        bytes_.resize(static_cast<std::size_t>(size));
        return true;
    }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The file works on its own copy, so data still holds the input as it was when the samples are
    // compared after the writes.
    MemoryMarkerFile file(std::vector<std::uint8_t>(data, data + size));
    const auto fileSize = static_cast<std::int64_t>(size);
    korvane::WavLayout layout;
    if (korvane::ProbeLayout(file, fileSize, layout).code != korvane::ErrorCode::kNone) {
        return 0;
    }
    const std::int64_t dataEnd = korvane::SampleDataEnd(layout, fileSize);
    const std::int64_t total = korvane::TotalFrames(layout, dataEnd);
    korvane::WavMarkers old;
    FUZZ_CHECK(korvane::ReadWavMarkers(file, layout, dataEnd, old));
    for (std::size_t i = 0; i < old.markers.size(); ++i) {
        const korvane::WavMarker& marker = old.markers[i];
        FUZZ_CHECK(marker.firstFrame >= 0 && marker.firstFrame <= marker.endFrame);
        FUZZ_CHECK(marker.endFrame <= total);
        // Markers may share a first frame; only a step backwards breaks the order.
        FUZZ_CHECK(i == 0 || old.markers[i - 1].firstFrame <= marker.firstFrame);
    }
    // The markers just read are also the ones to write, so reading them back must give the same
    // list.
    const korvane::MarkerWritePlan plan =
        korvane::PlanMarkerWrite(layout, old, old.markers, fileSize);
    // A refused plan is a valid outcome and ends the run before anything is written.
    if (!plan.refusal.empty()) {
        return 0;
    }
    FUZZ_CHECK(korvane::ApplyMarkerWrites(file, plan));
    korvane::WavLayout after;
    // The writes may have changed the file's length, so it is probed afresh with its present size.
    FUZZ_CHECK(korvane::ProbeLayout(file, file.Size(), after).code == korvane::ErrorCode::kNone);
    // An unchanged header size lets the sample comparison below use one offset for both the input
    // and the written file.
    FUZZ_CHECK(after.nHeaderSize == layout.nHeaderSize);
    FUZZ_CHECK(std::equal(data + layout.nHeaderSize, data + dataEnd,
                          file.Bytes().begin() + layout.nHeaderSize));
    korvane::WavMarkers again;
    FUZZ_CHECK(
        korvane::ReadWavMarkers(file, after, korvane::SampleDataEnd(after, file.Size()), again));
    FUZZ_CHECK(again.markers == old.markers);
    return 0;
}
