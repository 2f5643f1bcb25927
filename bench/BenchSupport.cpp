/*
 * Writes a WAV file of pseudo-random noise for the benchmarks to read. The 44-byte header is built
 * whole in memory from the format and the data size, so the file goes out front to back with no
 * seek. The noise follows in blocks of up to 1 MiB, and a failed create, write or close ends in an
 * exception.
 */
#include "bench/BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <vector>

namespace korvane::bench {

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

void PutLe(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

}  // namespace

void MakeNoiseWav(const std::filesystem::path& path, std::uint32_t dataSize,
                  const NoiseFormat& format) {
    const auto blockAlign = static_cast<std::uint32_t>(format.channels * format.bitsPerSample / 8);
    std::vector<char> header(44, 0);
    std::copy_n("RIFFxxxxWAVEfmt ", 16, header.begin());
    PutLe(header, 4, dataSize + 36, 4);
    PutLe(header, 16, 16, 4);
    PutLe(header, 20, 1, 2);
    PutLe(header, 22, format.channels, 2);
    PutLe(header, 24, format.sampleRate, 4);
    PutLe(header, 28, format.sampleRate * blockAlign, 4);
    PutLe(header, 32, blockAlign, 2);
    PutLe(header, 34, format.bitsPerSample, 2);
    std::copy_n("data", 4, header.begin() + 36);
    PutLe(header, 40, dataSize, 4);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    bool written = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    // The fixed seed gives the same bytes for the same size on each run.
    std::mt19937 noise(12345);
    std::vector<std::uint32_t> block(kBlock / 4);
    for (std::uint32_t done = 0; written && done < dataSize;) {
        std::generate(block.begin(), block.end(), noise);
        // Cuts the last block to what remains: 1,500,000 bytes go out as 1,048,576 and then
        // 451,424.
        const auto n = std::min<std::uint32_t>(kBlock, dataSize - done);
        written = std::fwrite(block.data(), 1, n, file) == n;
        done += n;
    }
    // fclose stands first in the test so that the file is closed after a failed write too.
    if (std::fclose(file) != 0 || !written) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace korvane::bench
