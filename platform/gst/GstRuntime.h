#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvane::gst {

// Initialises GStreamer once per process; later calls do nothing.
void EnsureInitialized();

// Frees GStreamer's process-wide state, so that a leak checker (GStreamer's leaks tracer among
// them) reports what is still alive. For the end of a checking program only: nothing of
// GStreamer may be used afterwards, and it cannot be initialised again.
void ShutDown();

// The URIs to try, in order, for a local file: file:// first, then pushfile://, which reads the
// same file in push mode. In pull mode, wavparse (1.22 as built here) also reads the chunks after
// the sample data, and an incomplete one there (the pad byte after an odd-sized data chunk is
// enough) ends the stream before any sample: no length, nothing played. In push mode it stops at
// the end of the data chunk.
// Empty when the path cannot be made into a URI.
std::vector<std::string> FileUris(const std::string& path);

// What GStreamer's discoverer made of the file at uri: whether it read it as media, and its
// length in nanoseconds where it found one above 0. It reads on until it knows the length, where
// a pipeline just paused may not know it yet (an MP3 whose head gives no length).
struct Discovered {
    bool read = false;
    std::optional<std::uint64_t> durationNs;
};
Discovered Discover(const std::string& uri, std::uint32_t timeoutMs);

}  // namespace korvane::gst
