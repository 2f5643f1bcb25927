/*
 * Assembles WAV files in memory, sound or deliberately odd, and moves them to and from disk for
 * tests. WavBuilder's calls append chunks in the order made, while offsets and sizes of the data
 * chunk are remembered on the side; Build then puts the form header in front and fills in the
 * sizes that depend on the whole. Fmt has to precede Data, which takes its frame size from it. The
 * free functions build ready-made files on top of this, patch bytes in place, or read a finished
 * file back.
 */
#include "tests/support/WavFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace korvane::test {

namespace fs = std::filesystem;

void AppendLe16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first: 0x12345678 becomes 78 56 34 12.
void AppendLe32(Bytes& bytes, std::uint32_t value) {
    AppendLe16(bytes, static_cast<std::uint16_t>(value));
    AppendLe16(bytes, static_cast<std::uint16_t>(value >> 16));
}

namespace {

// Always adds four bytes: a shorter id is filled up with spaces, a longer one is cut.
void AppendId(Bytes& bytes, const std::string& id) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i < id.size() ? id[i] : ' '));
    }
}

// Overwrites bytes that must already exist; at() throws when the range runs past the end.
void PutLe64(Bytes& bytes, std::size_t offset, std::uint64_t value) {
    for (std::size_t i = 0; i < 8; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Three 64-bit sizes (24 bytes) and the 32-bit table length; the table itself comes on top, 12
// bytes an entry.
constexpr std::size_t kDs64Body = 28;

}  // namespace

// Call it before adding any other chunk, because Build writes the 64-bit sizes at fixed offsets.
WavBuilder& WavBuilder::Rf64(const std::string& formId, const std::vector<Ds64TableEntry>& table) {
    formId_ = formId;
    // The three sizes (Build fills them in), the table's length, then the table.
    Bytes body(kDs64Body - 4, 0);
    AppendLe32(body, static_cast<std::uint32_t>(table.size()));
    for (const Ds64TableEntry& entry : table) {
        AppendId(body, entry.id);
        AppendLe32(body, static_cast<std::uint32_t>(entry.size));
        AppendLe32(body, static_cast<std::uint32_t>(entry.size >> 32));
    }
    return Chunk("ds64", body);
}

// Adds the chunk's header but none of its bytes, so a file of many gigabytes can be described
// without the memory. The promised bytes still count in FullSize; WriteSparseFile can stretch the
// built file to that length. A chunk added afterwards would land where the data should be.
WavBuilder& WavBuilder::DataHeaderOnly(std::uint64_t bytes) {
    // Offsets are counted from the start of the file: 12 bytes of form header, the chunks so far,
    // then the id. After a 16-byte fmt body (24 bytes with its header) the size field is at 40 and
    // the data at 44.
    dataSizeFieldAt_ = 12 + chunks_.size() + 4;
    dataOffset_ = 12 + chunks_.size() + 8;
    dataSize_ = static_cast<std::size_t>(bytes);
    missingDataBytes_ = bytes;
    AppendId(chunks_, "data");
    // A size beyond 32 bits is written as all ones, the mark that sends a reader to ds64.
    AppendLe32(chunks_, bytes > 0xFFFFFFFFU ? 0xFFFFFFFFU : static_cast<std::uint32_t>(bytes));
    return *this;
}

// The length the file claims, which exceeds what Build returns by the bytes DataHeaderOnly left
// out.
std::uint64_t WavBuilder::FullSize() const {
    return 12 + chunks_.size() + trailer_.size() + missingDataBytes_;
}

WavBuilder& WavBuilder::Fmt(const PcmFormat& format, std::uint32_t fmtSize) {
    format_ = format;
    Bytes body;
    // 40 is the extensible layout: 16 common bytes, the 2-byte extension size and the 22 bytes it
    // announces. The real format tag then moves into the sub-format GUID.
    const bool extensible = fmtSize == 40;
    AppendLe16(body, extensible ? 0xFFFE : format.formatTag);
    AppendLe16(body, format.channels);
    AppendLe32(body, format.sampleRate);
    AppendLe32(body, format.ByteRate());
    AppendLe16(body, format.BlockAlign());
    AppendLe16(body, format.bitsPerSample);
    if (extensible) {
        AppendLe16(body, 22);  // extension size
        AppendLe16(body, format.bitsPerSample);
        AppendLe32(body, 0);  // channel mask
        // The sub-format GUID: the format tag, then the standard tail.
        AppendLe16(body, format.formatTag);
        const Bytes tail{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), tail.begin(), tail.end());
    }
    // Zeros fill the rest of the requested size: 18 adds an empty extension size to the 16 common
    // bytes. A size below 16 cuts fields off.
    body.resize(fmtSize, 0);
    return Chunk("fmt ", body);
}

// The pad byte is not counted in the size field: a 5-byte body is written with size 5 and takes 14
// bytes in all.
WavBuilder& WavBuilder::Chunk(const std::string& id, const Bytes& body) {
    UnpaddedChunk(id, body);
    if (body.size() % 2 != 0) {
        chunks_.push_back(0);
    }
    return *this;
}

// After an odd body the next chunk starts at an odd offset, which lets a test imitate writers that
// leave the padding out.
WavBuilder& WavBuilder::UnpaddedChunk(const std::string& id, const Bytes& body) {
    AppendId(chunks_, id);
    AppendLe32(chunks_, static_cast<std::uint32_t>(body.size()));
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    return *this;
}

WavBuilder& WavBuilder::Data(std::uint32_t frames) {
    // Widened before multiplying, so that the product is not limited to 32 bits.
    dataSize_ = std::size_t{frames} * format_.BlockAlign();
    Bytes body(dataSize_);
    // A counter mixed with its own high bits: no short repeats, every byte value used.
    for (std::size_t i = 0; i < body.size(); ++i) {
        body[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 8) ^ (i >> 16));
    }
    // Both offsets must be taken before Chunk appends to chunks_.
    dataSizeFieldAt_ = 12 + chunks_.size() + 4;
    dataOffset_ = 12 + chunks_.size() + 8;
    return Chunk("data", body);
}

// Makes the header disagree with the real data, whose bytes stay as they are. Needs a data chunk
// added before; the 12 is taken off because chunks_ does not hold the form header. For forms other
// than RIFF, Build overwrites this value.
WavBuilder& WavBuilder::DataSizeField(std::uint32_t value) {
    WriteLe32(chunks_, dataSizeFieldAt_ - 12, value);
    return *this;
}

// These bytes get no chunk header, yet the form's size includes them.
WavBuilder& WavBuilder::Trailer(const Bytes& bytes) {
    trailer_.insert(trailer_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes WavBuilder::Build() const {
    Bytes wav;
    wav.reserve(12 + chunks_.size() + trailer_.size());
    AppendId(wav, formId_);
    // The form size leaves out its own id and size field, hence the 8. Only the low 32 bits fit
    // here.
    AppendLe32(wav, static_cast<std::uint32_t>(FullSize() - 8));
    AppendId(wav, "WAVE");
    wav.insert(wav.end(), chunks_.begin(), chunks_.end());
    wav.insert(wav.end(), trailer_.begin(), trailer_.end());
    if (formId_ != "RIFF") {
        // ds64 is the first chunk: its body starts at 20.
        WriteLe32(wav, 4, 0xFFFFFFFFU);
        WriteLe32(wav, dataSizeFieldAt_, 0xFFFFFFFFU);
        // In order: form size, data size and frame count. With 400 data bytes and 4-byte frames
        // the count is 100; a frame size of zero gives 0 instead of a division by zero.
        PutLe64(wav, 20, FullSize() - 8);
        PutLe64(wav, 28, dataSize_);
        PutLe64(wav, 36, format_.BlockAlign() == 0 ? 0 : dataSize_ / format_.BlockAlign());
    }
    return wav;
}

Bytes MakeCanonicalWav(const PcmFormat& format, std::uint32_t frames) {
    return WavBuilder().Fmt(format).Data(frames).Build();
}

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a mono file of whole blocks. It goes through Chunk rather than Data because a block holds
// many frames, so size can not come from frames times block size. framesPerBlock must not be zero.
Bytes MakeBlockFormatWav(const BlockFormat& format, std::uint32_t blocks,
                         std::uint32_t factFrames) {
    Bytes fmt;
    AppendLe16(fmt, format.formatTag);
    AppendLe16(fmt, 1);
    AppendLe32(fmt, format.sampleRate);
    // Multiplies first to keep precision: 22,050 Hz with 256-byte blocks of 505 frames gives
    // 11,177 bytes a second, rounded down.
    AppendLe32(fmt, format.sampleRate * format.blockAlign / format.framesPerBlock);
    AppendLe16(fmt, format.blockAlign);
    AppendLe16(fmt, format.formatTag == 0x11 ? 4 : 0);  // bits per sample
    AppendLe16(fmt, 2);                                 // the extension's size
    AppendLe16(fmt, format.framesPerBlock);
    Bytes fact;
    AppendLe32(fact, factFrames);
    Bytes data(std::size_t{blocks} * format.blockAlign);
    for (std::size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }
    return WavBuilder().Chunk("fmt ", fmt).Chunk("fact", fact).Chunk("data", data).Build();
}

Bytes MakeCompressedTenSecondWav() {
    Bytes wav = MakeTenSecondWav();
    // The fmt body starts at 20, behind the form header and the chunk's own header, and its byte
    // rate lies 8 bytes further on.
    wav[20] = 0x22;         // the format tag: a codec cut by its blocks
    WriteLe32(wav, 28, 0);  // no byte rate: the file does not give its length
    return wav;
}

Bytes MakeTenSecondWav() {
    // Ten seconds at 44,100 frames a second.
    return MakeCanonicalWav(PcmFormat{}, 441'000);
}

std::uint32_t ReadLe32(const Bytes& bytes, std::size_t offset) {
    // Each byte is made unsigned before its shift; left as a promoted int, a top byte of 0x80 or
    // more would not fit at 24 bits.
    return static_cast<std::uint32_t>(bytes.at(offset)) |
           static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

void WriteLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    // A file that could not be opened is caught here as well, as the stream stays in its failed
    // state.
    if (!stream) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void WriteSparseFile(const fs::path& path, const Bytes& bytes, std::uint64_t size) {
    WriteFile(path, bytes);
    // Growing the file adds zeros without writing them; a size below that of bytes would cut it
    // short.
    fs::resize_file(path, size);
}

void WriteAt(const fs::path& path, std::uint64_t offset, const Bytes& bytes) {
    // Opening for both reading and writing keeps the existing contents, where writing alone would
    // empty the file. The file has to exist.
    std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
    stream.seekp(static_cast<std::streamoff>(offset));
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write into " + path.string());
    }
}

std::uint64_t ReadLe64(const Bytes& bytes, std::size_t offset) {
    return std::uint64_t{ReadLe32(bytes, offset)} | std::uint64_t{ReadLe32(bytes, offset + 4)}
                                                        << 32;
}

// A file that can not be opened reads as empty and does not throw.
Bytes ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvane-test-XXXXXX").string();
    // mkdtemp replaces the X's in pattern itself, so afterwards it holds the new folder's path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Takes everything the test left inside with it; errors are dropped because a destructor must
    // not throw.
    fs::remove_all(path_, ignored);
}

// Walks the chunks from behind the form header and gathers what describes the sample data. The fmt
// body needs at least 20 bytes, as MakeBlockFormatWav writes, since framesPerBlock is read at its
// offset 18. If a chunk id repeats, the later one wins, and chunks of other kinds are passed over.
RawPcmSource BlocksOf(const Bytes& file) {
    RawPcmSource source;
    std::size_t at = 12;
    while (at + 8 <= file.size()) {
        const std::string id(file.begin() + static_cast<std::ptrdiff_t>(at),
                             file.begin() + static_cast<std::ptrdiff_t>(at + 4));
        const std::uint32_t size = test::ReadLe32(file, at + 4);
        const std::size_t body = at + 8;
        const auto le16 = [&](std::size_t offset) {
            return static_cast<std::uint16_t>(file.at(body + offset) | file.at(body + offset + 1)
                                                                           << 8);
        };
        if (id == "fmt ") {
            source.formatTag = le16(0);
            source.channels = le16(2);
            source.sampleRate = test::ReadLe32(file, body + 4);
            source.blockAlign = le16(12);
            source.bitsPerSample = le16(14);
            source.framesPerBlock = le16(18);
        } else if (id == "fact") {
            source.frames = test::ReadLe32(file, body);
        } else if (id == "data") {
            source.dataStart = body;
            source.dataEnd = body + size;
        }
        // Steps over the pad byte of an odd size. With a 20-byte fmt and a 4-byte fact, chunks
        // start at 12, 40 and 52, so the data begins at 60. A size reaching past the end of the
        // file ends the loop.
        at = body + size + (size & 1);
    }
    return source;
}

}  // namespace korvane::test
