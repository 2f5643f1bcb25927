#pragma once

// WAV files made in code for the tests: any format, any chunks around the sample data, and sample
// bytes that never repeat within a short stretch, so a piece taken from the wrong offset shows.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/RawPcmSource.h"

namespace korvane::test {

using Bytes = std::vector<std::uint8_t>;

struct PcmFormat {
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;
    std::uint16_t formatTag = 1;  // 1 integer PCM, 3 float

    std::uint16_t BlockAlign() const {
        return static_cast<std::uint16_t>(channels * ((bitsPerSample + 7) / 8));
    }
    std::uint32_t ByteRate() const { return sampleRate * BlockAlign(); }
};

// One entry of a ds64 chunk's table: another chunk's id and its 64-bit size.
struct Ds64TableEntry {
    std::string id;
    std::uint64_t size = 0;
};

// Builds a RIFF/WAVE file chunk by chunk, in the order the calls are made.
class WavBuilder {
  public:
    // Makes the file RF64 (or BW64): called first, it adds the ds64 chunk (with the table given),
    // whose sizes Build fills in; the RIFF and data size fields then hold 0xFFFFFFFF.
    WavBuilder& Rf64(const std::string& formId = "RF64",
                     const std::vector<Ds64TableEntry>& table = {});
    // A "fmt " chunk of fmtSize bytes: 16, 18 (extra bytes zero) or 40 (the extensible form, its
    // sub-format the format's tag).
    WavBuilder& Fmt(const PcmFormat& format, std::uint32_t fmtSize = 16);
    // Any chunk; an odd-sized body is followed by its pad byte.
    WavBuilder& Chunk(const std::string& id, const Bytes& body);
    // A chunk whose odd-sized body lacks its pad byte, as some writers leave it.
    WavBuilder& UnpaddedChunk(const std::string& id, const Bytes& body);
    // The "data" chunk holding frames frames of the format given to Fmt.
    WavBuilder& Data(std::uint32_t frames);
    // A "data" chunk header that declares bytes of sample data which Build leaves out: the caller
    // extends the file to its full size (a sparse file). Ends the chunks.
    WavBuilder& DataHeaderOnly(std::uint64_t bytes);
    // The data chunk's size field, as written, replaced (0 or 0xFFFFFFFF: an unknown size).
    WavBuilder& DataSizeField(std::uint32_t value);
    // Bytes appended after everything, outside any chunk's size (an id3 tag, say).
    WavBuilder& Trailer(const Bytes& bytes);

    Bytes Build() const;
    // Offsets into what Build gives.
    std::size_t DataOffset() const { return dataOffset_; }
    std::size_t DataEnd() const { return dataOffset_ + dataSize_; }
    // The full file's size, sample data left out by DataHeaderOnly included.
    std::uint64_t FullSize() const;

  private:
    Bytes chunks_;
    Bytes trailer_;
    std::string formId_ = "RIFF";
    std::uint64_t missingDataBytes_ = 0;
    PcmFormat format_;
    std::size_t dataOffset_ = 0;
    std::size_t dataSize_ = 0;
    std::size_t dataSizeFieldAt_ = 0;
};

// A canonical 44-byte-header WAV of frames frames.
Bytes MakeCanonicalWav(const PcmFormat& format, std::uint32_t frames);
// Ten seconds of 16-bit stereo at 44100 Hz: 1,764,044 bytes.
Bytes MakeTenSecondWav();
// The same bytes marked as a compressed format without a byte rate: only a media graph can tell
// its length.
Bytes MakeCompressedTenSecondWav();

// A mono file of a block format: blocks blocks of blockAlign bytes, framesPerBlock frames each (the
// fmt chunk's extension says so), and a fact chunk holding factFrames. The blocks' bytes mean
// nothing to a decoder: the tests that use it count blocks and frames.
struct BlockFormat {
    std::uint16_t formatTag = 0x31;  // GSM 6.10
    std::uint32_t sampleRate = 8000;
    std::uint16_t blockAlign = 65;
    std::uint16_t framesPerBlock = 320;
};
Bytes MakeBlockFormatWav(const BlockFormat& format, std::uint32_t blocks, std::uint32_t factFrames);

// Appends value in little-endian byte order, as the format stores its numbers.
void AppendLe16(Bytes& bytes, std::uint16_t value);
void AppendLe32(Bytes& bytes, std::uint32_t value);
std::uint32_t ReadLe32(const Bytes& bytes, std::size_t offset);

// The blocks of an ADPCM file as the window hands them over: the data chunk's bounds, the fmt
// chunk's format and frames per block, the fact chunk's frame count.
RawPcmSource BlocksOf(const Bytes& file);
void WriteLe32(Bytes& bytes, std::size_t offset, std::uint32_t value);

void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
// Writes bytes and extends the file to size bytes without writing them (a sparse file).
void WriteSparseFile(const std::filesystem::path& path, const Bytes& bytes, std::uint64_t size);
// Writes bytes at offset into an existing file.
void WriteAt(const std::filesystem::path& path, std::uint64_t offset, const Bytes& bytes);
std::uint64_t ReadLe64(const Bytes& bytes, std::size_t offset);
Bytes ReadFile(const std::filesystem::path& path);

// The names of the files in folder, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace korvane::test
