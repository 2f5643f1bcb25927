// The probe against a second, independent reading of the chunk list: any bytes at all go in, and
// the layout (or the failure) must be the one the chunk list describes. RF64 and BW64 files are
// read with their ds64 chunk's 64-bit sizes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

using korvane::ErrorCode;
using korvane::WavLayout;
using Span = std::span<const std::uint8_t>;

// Every field, so that two layouts compare whole.
auto Fields(const WavLayout& l) {
    return std::tie(l.nFmtSize, l.nHeaderSize, l.nBlockAlign, l.nFileSize, l.nDataEnd, l.nByteRate,
                    l.nFormatTag, l.nChannels, l.nSampleRate, l.nBitsPerSample, l.nSamplesPerBlock,
                    l.nFactOffset, l.nFactFrames, l.nFormId, l.nDs64Offset);
}

// Little-endian fields read straight from the bytes; empty past the end.
std::optional<std::uint32_t> U32(Span bytes, std::int64_t at) {
    if (at < 0 || at + 4 > static_cast<std::int64_t>(bytes.size())) {
        return std::nullopt;
    }
    const auto i = static_cast<std::size_t>(at);
    std::uint32_t value = 0;
    for (std::size_t b = 4; b-- > 0;) {
        value = value << 8 | bytes[i + b];
    }
    return value;
}

std::uint64_t U64(Span bytes, std::int64_t at) {
    return std::uint64_t{*U32(bytes, at)} | std::uint64_t{*U32(bytes, at + 4)} << 32;
}

std::uint16_t U16(Span bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool TagIs(Span bytes, std::int64_t at, const char* tag) {
    return at >= 0 && at + 4 <= static_cast<std::int64_t>(bytes.size()) &&
           std::memcmp(bytes.data() + at, tag, 4) == 0;
}

bool Printable(Span bytes, std::int64_t at) {
    return std::all_of(bytes.begin() + at, bytes.begin() + at + 4,
                       [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
}

struct Expected {
    ErrorCode failure = ErrorCode::kNone;
    WavLayout layout;
};

// Anything that is not RIFF/WAVE is refused, saying what it is where its first bytes tell.
Expected NotWave(Span bytes, const WavLayout& before) {
    static constexpr std::uint8_t kWave64[16] = {'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                                 0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
    Expected expected;
    expected.layout = before;
    expected.failure = bytes.size() >= 16 && std::equal(kWave64, kWave64 + 16, bytes.begin())
                           ? ErrorCode::kNotWave64
                       : TagIs(bytes, 0, "RIFX") ? ErrorCode::kNotRifx
                                                 : ErrorCode::kNotWav;
    return expected;
}

// An RF64 file's ds64 chunk: the 64-bit RIFF size, data size and sample count at the start of its
// body (a table of other chunks' sizes may follow).
struct Ds64 {
    std::int64_t at = -1;
    std::uint64_t dataSize = 0;
    std::uint64_t sampleCount = 0;
};

std::int64_t Clamped(std::uint64_t value) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(value, std::numeric_limits<std::int64_t>::max()));
}

// The chunk list walked from its first chunk: "fmt " (the last one before "data" counts), "fact"
// (likewise), for RF64 "ds64" (likewise; the data chunk needs one), then "data". Odd-sized chunks
// are followed past their pad byte, unless the pad byte is missing: then the next id stands right
// after the body.
Expected ChunkList(Span bytes, const WavLayout& before, bool rf64) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    Expected broken;
    broken.failure = ErrorCode::kChunkListBroken;
    broken.layout = before;

    std::optional<WavLayout> format;
    std::int64_t factAt = -1;
    std::uint32_t factFrames = 0;
    Ds64 ds64;
    std::int64_t chunk = 12;
    for (int seen = 0; seen < 10000 && chunk + 8 <= size; ++seen) {
        const std::uint32_t length = *U32(bytes, chunk + 4);
        const std::int64_t body = chunk + 8;
        if (TagIs(bytes, chunk, "fmt ")) {
            const std::int64_t held = std::min<std::int64_t>(length, 40);
            if (length < 14 || body + held > size) {
                return broken;
            }
            std::vector<std::uint8_t> fmt(40, 0);
            std::copy_n(bytes.begin() + body, held, fmt.begin());
            const Span f(fmt);
            WavLayout l;
            l.nFmtSize = static_cast<std::int32_t>(
                std::min<std::uint32_t>(length, std::numeric_limits<std::int32_t>::max()));
            l.nFormatTag = U16(f, 0);
            l.nChannels = U16(f, 2);
            l.nSampleRate = *U32(f, 4);
            l.nByteRate = *U32(f, 8);
            l.nBlockAlign = U16(f, 12);
            l.nBitsPerSample = length >= 16 ? U16(f, 14) : 0;
            static constexpr std::uint8_t kGuidTail[14] = {0, 0, 0,    0, 0x10, 0,    0x80,
                                                           0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
            // Ambisonic B-format's PCM and float sub-formats are plain frames too.
            static constexpr std::uint8_t kAmbisonicTail[14] = {
                0, 0, 0x21, 0x07, 0xD3, 0x11, 0x86, 0x44, 0xC8, 0xC1, 0xCA, 0, 0, 0};
            const std::uint16_t subFormat = U16(f, 24);
            const bool ambisonic = (subFormat == 1 || subFormat == 3) &&
                                   std::equal(fmt.begin() + 26, fmt.end(), kAmbisonicTail);
            if (l.nFormatTag == 0xFFFE && length >= 40 &&
                (ambisonic || std::equal(fmt.begin() + 26, fmt.end(), kGuidTail))) {
                l.nFormatTag = subFormat;
            }
            // Samples per block: the first field of a compressed format's extension.
            const bool compressed = l.nFormatTag != 1 && l.nFormatTag != 3 &&
                                    l.nFormatTag != 0x50 && l.nFormatTag != 0x55 &&
                                    l.nFormatTag != 0xFFFE;
            const bool extended = length >= 20 && U16(f, 16) >= 2;
            l.nSamplesPerBlock = compressed && extended ? U16(f, 18) : 0;
            format = l;
        } else if (TagIs(bytes, chunk, "fact") && length >= 4) {
            if (body + 4 > size) {
                return broken;
            }
            factAt = body;
            factFrames = *U32(bytes, body);
        } else if (rf64 && TagIs(bytes, chunk, "ds64")) {
            if (length < 24 || body + 24 > size) {
                return broken;
            }
            ds64 = {chunk, U64(bytes, body + 8), U64(bytes, body + 16)};
        } else if (TagIs(bytes, chunk, "data")) {
            if (!format || (rf64 && ds64.at < 0)) {
                return broken;
            }
            Expected found;
            found.layout = *format;
            found.layout.nFileSize = before.nFileSize;
            found.layout.nHeaderSize = body;
            found.layout.nFormId = *U32(bytes, 0);
            found.layout.nDs64Offset = ds64.at;
            // An RF64 data size of all ones stands for the ds64 chunk's; in a plain RIFF file it
            // (like 0 in either) says the writer never knew the size.
            const bool sizeInDs64 = rf64 && length == 0xFFFFFFFFU;
            const std::uint64_t dataSize = sizeInDs64 ? ds64.dataSize : length;
            const bool unknown = dataSize == 0 || (!rf64 && length == 0xFFFFFFFFU);
            const bool pastEnd = dataSize > static_cast<std::uint64_t>(size - body);
            found.layout.nDataEnd = unknown || pastEnd ? -1 : body + Clamped(dataSize);
            const bool factInHeader = factAt >= 0 && factAt + 4 <= body;
            if (factInHeader) {
                found.layout.nFactOffset = factAt;
                found.layout.nFactFrames = factFrames;
            }
            // An RF64 frame count of all ones, or none at all, is the ds64 chunk's.
            if (rf64 && (!factInHeader || factFrames == 0xFFFFFFFFU)) {
                found.layout.nFactFrames = Clamped(ds64.sampleCount);
            }
            if (found.layout.nBlockAlign == 0) {
                found.failure = ErrorCode::kBlockAlignZero;
                found.layout = before;
            }
            return found;
        }
        std::int64_t next = body + length;
        if (length % 2 == 1) {
            const bool padByteMissing =
                next + 5 <= size && Printable(bytes, next) && !Printable(bytes, next + 1);
            next += padByteMissing ? 0 : 1;
        }
        chunk = next;
    }
    return broken;
}

bool IsRf64(Span bytes) {
    return TagIs(bytes, 0, "RF64") || TagIs(bytes, 0, "BW64");
}

bool IsRiffWave(Span bytes) {
    return (TagIs(bytes, 0, "RIFF") || IsRf64(bytes)) && TagIs(bytes, 8, "WAVE");
}

Expected Read(Span bytes, const WavLayout& before) {
    if (IsRiffWave(bytes)) {
        return ChunkList(bytes, before, IsRf64(bytes));
    }
    return NotWave(bytes, before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The probe is only ever given sources of 12 bytes or more.
    if (size < 12) {
        return 0;
    }
    const Span bytes(data, size);
    korvane::MemorySource source(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

    // Values the probe must keep on failure, and nFileSize always.
    WavLayout before;
    before.nFileSize = 12345;
    before.nHeaderSize = 7;
    before.nDataEnd = 99;
    WavLayout probed = before;
    const ErrorCode failure =
        korvane::ProbeLayout(source, static_cast<std::int64_t>(size), probed).code;

    const Expected expected = Read(bytes, before);
    FUZZ_CHECK(failure == expected.failure);
    FUZZ_CHECK(Fields(probed) == Fields(expected.layout));
    FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), source.Bytes().begin()));

    // What every successful probe promises, whatever the chunk list held.
    if (failure == ErrorCode::kNone) {
        FUZZ_CHECK(probed.nBlockAlign > 0);
        FUZZ_CHECK(probed.nHeaderSize >= 20);
        FUZZ_CHECK(probed.nDataEnd == -1 || (probed.nDataEnd >= probed.nHeaderSize &&
                                             probed.nDataEnd <= static_cast<std::int64_t>(size)));
        FUZZ_CHECK(probed.nFactOffset == -1 || probed.nFactOffset + 4 <= probed.nHeaderSize);
        if (IsRiffWave(bytes)) {
            FUZZ_CHECK(TagIs(bytes, probed.nHeaderSize - 8, "data"));
            FUZZ_CHECK(probed.nFmtSize >= 14);
        }
        FUZZ_CHECK((probed.nDs64Offset >= 0) == (IsRiffWave(bytes) && IsRf64(bytes)));
        if (probed.nDs64Offset >= 0) {
            FUZZ_CHECK(TagIs(bytes, probed.nDs64Offset, "ds64"));
            FUZZ_CHECK(probed.nDs64Offset + 32 <= probed.nHeaderSize - 8);
        }
    }
    return 0;
}
