#pragma once

// The bodies of the chunks that hold a WAV file's markers, as recorders and editors write them:
// cue points, adtl entries (labl, note, ltxt) and smpl loops.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/WavFixtures.h"

namespace korvane::test {

inline Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Le32Bytes(std::uint32_t value) {
    Bytes bytes;
    AppendLe32(bytes, value);
    return bytes;
}

inline Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

struct CuePointSpec {
    std::uint32_t id = 0;
    std::uint32_t frame = 0;
    std::string chunk = "data";
};

inline Bytes CueBody(const std::vector<CuePointSpec>& points) {
    Bytes body = Le32Bytes(static_cast<std::uint32_t>(points.size()));
    for (const CuePointSpec& point : points) {
        body = Joined({body, Le32Bytes(point.id), Le32Bytes(point.frame), TextBytes(point.chunk),
                       Le32Bytes(0), Le32Bytes(0), Le32Bytes(point.frame)});
    }
    return body;
}

// An entry of an adtl list: its id and body.
using AdtlEntry = std::pair<std::string, Bytes>;

inline AdtlEntry LablEntry(std::uint32_t id, const std::string& text,
                           const std::string& kind = "labl") {
    return {kind, Joined({Le32Bytes(id), TextBytes(text), Bytes{0}})};
}

// An ltxt region of length frames from point id, with an optional text.
inline AdtlEntry LtxtEntry(std::uint32_t id, std::uint32_t length, const std::string& text = "") {
    Bytes body = Joined({Le32Bytes(id), Le32Bytes(length), TextBytes("rgn "), Bytes(8, 0)});
    if (!text.empty()) {
        body = Joined({body, TextBytes(text), Bytes{0}});
    }
    return {"ltxt", body};
}

// A LIST body of type adtl (or another), its entries padded to even sizes.
inline Bytes AdtlBody(const std::vector<AdtlEntry>& entries, const std::string& type = "adtl") {
    Bytes body = TextBytes(type);
    for (const auto& [id, data] : entries) {
        body =
            Joined({body, TextBytes(id), Le32Bytes(static_cast<std::uint32_t>(data.size())), data});
        if (data.size() % 2 != 0) {
            body.push_back(0);
        }
    }
    return body;
}

struct LoopSpec {
    std::uint32_t cueId = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// A smpl body: a sampler header with MIDI unity note 60, then the loops.
inline Bytes SmplBody(const std::vector<LoopSpec>& loops) {
    Bytes body;
    for (const std::uint32_t field :
         {0U, 0U, 22675U, 60U, 0U, 0U, 0U, static_cast<std::uint32_t>(loops.size()), 0U}) {
        AppendLe32(body, field);
    }
    for (const LoopSpec& loop : loops) {
        for (const std::uint32_t field : {loop.cueId, 0U, loop.start, loop.end, 0U, 0U}) {
            AppendLe32(body, field);
        }
    }
    return body;
}

// The fmt body of mono IMA ADPCM at 22,050 Hz: 256-byte blocks of 505 frames.
inline Bytes ImaAdpcmFmt() {
    Bytes body;
    AppendLe16(body, 0x11);
    AppendLe16(body, 1);
    AppendLe32(body, 22050);
    AppendLe32(body, 11100);
    AppendLe16(body, 256);
    AppendLe16(body, 4);
    AppendLe16(body, 2);
    AppendLe16(body, 505);
    return body;
}

}  // namespace korvane::test
