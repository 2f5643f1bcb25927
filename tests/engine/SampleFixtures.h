#pragma once

// WAV files of chosen sample values, for the level summary and the silence search: values per
// channel in [-1, 1] stored in any width, and the values a reader should get back from them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/support/WavFixtures.h"

namespace korvane::test {

using Channels = std::vector<std::vector<double>>;  // [channel][frame]

// The value a reader gives for v stored in format: integers rounded to their step and clipped,
// floats clipped to full scale; then rounded to float, as the reader hands values on.
inline double Stored(const PcmFormat& format, double v) {
    double stored = std::clamp(v, -1.0, 1.0);
    if (format.formatTag != 3) {
        const double scale = std::ldexp(1.0, format.bitsPerSample - 1);
        stored = std::clamp(std::round(v * scale), -scale, scale - 1) / scale;
    }
    return static_cast<double>(static_cast<float>(stored));
}

// A WAV holding the values of every channel (all of one length) in format: more than two channels
// in the extensible form, floats with the 18-byte fmt chunk.
inline Bytes MakeSampleWav(const PcmFormat& format, const Channels& values) {
    const auto frames = static_cast<std::uint32_t>(values.at(0).size());
    WavBuilder builder;
    builder.Fmt(format, format.channels > 2 ? 40 : format.formatTag == 3 ? 18 : 16).Data(frames);
    Bytes wav = builder.Build();
    const int width = format.bitsPerSample / 8;
    std::uint8_t* at = wav.data() + builder.DataOffset();
    for (std::uint32_t f = 0; f < frames; ++f) {
        for (const auto& channel : values) {
            const double v = channel[f];
            if (format.formatTag == 3 && width == 4) {
                const auto x = static_cast<float>(v);
                std::memcpy(at, &x, 4);
            } else if (format.formatTag == 3) {
                std::memcpy(at, &v, 8);
            } else {
                const double scale = std::ldexp(1.0, format.bitsPerSample - 1);
                auto n =
                    static_cast<std::int64_t>(std::clamp(std::round(v * scale), -scale, scale - 1));
                if (width == 1) {
                    n += 128;
                }
                for (int b = 0; b < width; ++b) {
                    at[b] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(n) >> (8 * b));
                }
            }
            at += width;
        }
    }
    return wav;
}

// The layout of wav, which must probe.
inline WavLayout LayoutOf(const Bytes& wav) {
    MemorySource source(wav);
    WavLayout layout;
    EXPECT_EQ(ProbeLayout(source, static_cast<std::int64_t>(wav.size()), layout).code,
              ErrorCode::kNone);
    return layout;
}

// The six formats the sample reader reads.
inline std::vector<PcmFormat> SampleFormats(std::uint16_t channels, std::uint32_t rate) {
    std::vector<PcmFormat> formats;
    for (const auto& [bits, tag] : std::vector<std::pair<std::uint16_t, std::uint16_t>>{
             {8, 1}, {16, 1}, {24, 1}, {32, 1}, {32, 3}, {64, 3}}) {
        formats.push_back({channels, rate, bits, tag});
    }
    return formats;
}

}  // namespace korvane::test
