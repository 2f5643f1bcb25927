// RF64 and BW64 sources: their ds64 sizes, their length, and pieces that become plain WAV files or
// stay RF64. Large sources are sparse files, so nothing but their headers and marks is on disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <ostream>
#include <string>

#include "engine/ByteIo.h"
#include "engine/Executor.h"
#include "engine/Mapping.h"
#include "engine/Messages.h"
#include "engine/PieceWriter.h"
#include "engine/PlanBuilders.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/engine/RecordingReporter.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadLe32;
using test::ReadLe64;
using test::WavBuilder;

constexpr std::int64_t kGiB = std::int64_t{1} << 30;
constexpr std::size_t kDs64Body = 20;  // ds64 is the first chunk
const Bytes kTrailer{'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};

WavLayout Probe(const fs::path& path) {
    test::RecordingReporter reporter;
    WavLayout layout;
    EXPECT_TRUE(test::ReadWavLayout(path.string(), layout, reporter));
    EXPECT_TRUE(reporter.calls.empty());
    layout.nFileSize = static_cast<std::int64_t>(fs::file_size(path));
    return layout;
}

class Rf64ProbeTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Rf64ProbeTest, TheDs64SizesTellWhereTheSamplesEnd) {
    WavBuilder builder;
    builder.Rf64(GetParam()).Fmt(test::PcmFormat{}).Data(441'000).Chunk("LIST", Bytes(4, 'x'));
    test::TempFolder folder;
    test::WriteFile(folder / "s.wav", builder.Build());
    const WavLayout layout = Probe(folder / "s.wav");
    EXPECT_EQ(layout.nDs64Offset, 12);
    EXPECT_EQ(layout.nHeaderSize, static_cast<std::int64_t>(builder.DataOffset()));
    EXPECT_EQ(SampleDataEnd(layout, layout.nFileSize),
              static_cast<std::int64_t>(builder.DataEnd()));
    EXPECT_EQ(LengthInWholeSeconds(layout, layout.nFileSize), 10);
}

INSTANTIATE_TEST_SUITE_P(Forms, Rf64ProbeTest, ::testing::Values("RF64", "BW64"));

TEST(Rf64ProbeTest, WithoutItsDs64ChunkAnRf64FileIsRefused) {
    Bytes wav = WavBuilder().Fmt(test::PcmFormat{}).Data(100).Build();
    std::memcpy(wav.data(), "RF64", 4);
    test::TempFolder folder;
    test::WriteFile(folder / "s.wav", wav);
    test::RecordingReporter reporter;
    WavLayout layout;
    EXPECT_FALSE(test::ReadWavLayout((folder / "s.wav").string(), layout, reporter));
    EXPECT_EQ(reporter.calls,
              std::vector<std::string>{std::string("dialog|Error|") + msg::kChunkListBroken});
}

// A sparse RF64 file of dataBytes sample bytes (16-bit stereo at 44.1 kHz) and its layout.
struct SparseRf64 {
    test::TempFolder folder;
    fs::path path = folder / "long.wav";
    WavBuilder builder;
    WavLayout layout;

    explicit SparseRf64(std::int64_t dataBytes) {
        builder.Rf64().Fmt(test::PcmFormat{}).DataHeaderOnly(static_cast<std::uint64_t>(dataBytes));
        test::WriteSparseFile(path, builder.Build(), builder.FullSize());
        layout = Probe(path);
    }
    std::int64_t DataOffset() const { return static_cast<std::int64_t>(builder.DataOffset()); }
};

TEST(Rf64LengthTest, EightGibibytesOfSamplesMeasureFromTheDs64Size) {
    const std::int64_t frames = 8 * kGiB / 4;
    const SparseRf64 source(frames * 4);
    EXPECT_EQ(SampleDataEnd(source.layout, source.layout.nFileSize),
              source.DataOffset() + 8 * kGiB);
    EXPECT_EQ(LengthInWholeSeconds(source.layout, source.layout.nFileSize), frames / 44'100);
    // In 100 ns units, as the window shows it.
    EXPECT_EQ(SampleDataDuration(source.layout, source.layout.nFileSize, 10'000'000),
              frames * 10'000'000 / 44'100);
}

// Keeps a piece's header and every non-zero byte after it: a piece of a sparse source written
// without its gigabytes of zeros being kept.
class SparseSink final : public ByteSink {
  public:
    explicit SparseSink(std::int64_t headerSize) : header_(static_cast<std::size_t>(headerSize)) {}

    bool Write(const void* buffer, std::size_t size) override {
        const auto* bytes = static_cast<const char*>(buffer);
        static const char kZeros[4096] = {};
        for (std::size_t at = 0; at < size; at += sizeof kZeros) {
            const std::size_t n = std::min(sizeof kZeros, size - at);
            if (std::memcmp(bytes + at, kZeros, n) == 0) {
                continue;
            }
            for (std::size_t i = at; i < at + n; ++i) {
                Put(size_ + static_cast<std::int64_t>(i), bytes[i]);
            }
        }
        size_ += static_cast<std::int64_t>(size);
        return true;
    }
    bool WriteAt(std::int64_t offset, const void* buffer, std::size_t size) override {
        for (std::size_t i = 0; i < size; ++i) {
            Put(offset + static_cast<std::int64_t>(i), static_cast<const char*>(buffer)[i]);
        }
        return true;
    }
    // Takes shared blocks as a file system that shares extents does: at once, nothing copied.
    std::int64_t AppendShared(ByteSource& /*source*/, std::int64_t /*offset*/,
                              std::int64_t size) override {
        size_ += size;
        sharedBytes_ += size;
        return size;
    }
    std::int64_t Size() override { return size_; }
    bool Close() override { return true; }

    std::int64_t SharedBytes() const { return sharedBytes_; }
    Bytes Header() const { return {header_.begin(), header_.end()}; }
    const std::map<std::int64_t, char>& Marks() const { return marks_; }

  private:
    void Put(std::int64_t offset, char byte) {
        if (offset < static_cast<std::int64_t>(header_.size())) {
            header_[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(byte);
        } else if (byte != 0) {
            marks_[offset] = byte;
        }
    }
    Bytes header_;
    std::map<std::int64_t, char> marks_;
    std::int64_t size_ = 0;
    std::int64_t sharedBytes_ = 0;
};

TEST(Rf64PieceTest, APieceThatFitsBecomesAPlainWavFileOfTheSameHeaderLength) {
    const SparseRf64 source(6 * kGiB);
    const std::int64_t from = source.DataOffset() + 5 * kGiB;  // past 4 GiB of the source
    test::WriteAt(source.path, static_cast<std::uint64_t>(from), Bytes{'m', 'a', 'r', 'k'});
    const Bytes sourceHeader = source.builder.Build();

    Failure failure;
    const auto file = FileSource::Open(source.path.string(), failure);
    ASSERT_TRUE(file);
    SparseSink piece(source.DataOffset());
    test::RecordingReporter reporter;
    CutSession session(reporter.Hooks(), 0);
    const CutRange range{from, from + 1'000'000};
    ASSERT_EQ(WritePiece(*file, piece, range, source.layout, session).code, ErrorCode::kNone);

    // The source's header with "RIFF", a JUNK chunk in place of ds64, and 32-bit sizes.
    Bytes expected(sourceHeader.begin(), sourceHeader.begin() + source.DataOffset());
    std::memcpy(expected.data(), "RIFF", 4);
    test::WriteLe32(expected, 4, static_cast<std::uint32_t>(source.DataOffset() + 1'000'000 - 8));
    std::memcpy(expected.data() + 12, "JUNK", 4);
    std::fill(expected.begin() + kDs64Body, expected.begin() + kDs64Body + 24, 0);
    test::WriteLe32(expected, expected.size() - 4, 1'000'000);
    EXPECT_EQ(piece.Header(), expected);
    EXPECT_EQ(piece.Size(), source.DataOffset() + 1'000'000);
    const std::map<std::int64_t, char> marks{{source.DataOffset(), 'm'},
                                             {source.DataOffset() + 1, 'a'},
                                             {source.DataOffset() + 2, 'r'},
                                             {source.DataOffset() + 3, 'k'}};
    EXPECT_EQ(piece.Marks(), marks);
}

// Its gigabytes are shared, not copied: only the partial blocks at either end are read.
TEST(Rf64PieceTest, APiecePastFourGibibytesStaysRf64WithItsDs64SizesRewritten) {
    const SparseRf64 source(6 * kGiB);
    const std::int64_t from = source.DataOffset() + kGiB + 4000;
    const std::int64_t to = source.DataOffset() + 6 * kGiB;
    test::WriteAt(source.path, static_cast<std::uint64_t>(to - 4), Bytes{'e', 'n', 'd', '!'});
    Failure failure;
    const auto file = FileSource::Open(source.path.string(), failure);
    ASSERT_TRUE(file);
    const CutRange range{from, to};
    const PieceShape shape = SharingShape(range, source.layout, 4096);
    const std::int64_t headerSize = source.DataOffset() + shape.junkBytes;
    SparseSink piece(headerSize);
    test::RecordingReporter reporter;
    CutSession session(reporter.Hooks(), 0);
    ASSERT_EQ(WritePiece(*file, piece, range, source.layout, session, shape).code,
              ErrorCode::kNone);
    EXPECT_GT(piece.SharedBytes(), 4 * kGiB);

    const Bytes header = piece.Header();
    const auto dataBytes = static_cast<std::uint64_t>(to - from);
    EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RF64");
    EXPECT_EQ(ReadLe32(header, 4), 0xFFFFFFFFU);
    EXPECT_EQ(std::string(header.begin() + 12, header.begin() + 16), "ds64");
    EXPECT_EQ(ReadLe64(header, kDs64Body), static_cast<std::uint64_t>(headerSize) + dataBytes - 8);
    EXPECT_EQ(ReadLe64(header, kDs64Body + 8), dataBytes);
    EXPECT_EQ(ReadLe64(header, kDs64Body + 16), dataBytes / 4) << "sample frames";
    EXPECT_EQ(ReadLe32(header, header.size() - 4), 0xFFFFFFFFU);
    EXPECT_EQ(piece.Size(), headerSize + static_cast<std::int64_t>(dataBytes));
    ASSERT_EQ(piece.Marks().size(), 4U);
    EXPECT_EQ(piece.Marks().begin()->first, piece.Size() - 4);
}

// A compressed RF64 source in memory whose ds64 frame count needs more than 32 bits: 200 bytes of
// a format that packs many frames into a byte, its fact chunk deferring to the ds64 count.
struct ManyFramesSource {
    static constexpr std::uint64_t kFrames = (std::uint64_t{1} << 33) + 200;
    WavBuilder builder;
    Bytes bytes;
    WavLayout layout;

    ManyFramesSource() {
        builder.Rf64()
            .Fmt(test::PcmFormat{1, 8000, 8, 0x22}, 18)
            .Chunk("fact", Bytes(4, 0xFF))
            .Data(200);
        bytes = builder.Build();
        test::WriteLe32(bytes, kDs64Body + 16, static_cast<std::uint32_t>(kFrames));
        test::WriteLe32(bytes, kDs64Body + 20, static_cast<std::uint32_t>(kFrames >> 32));
        MemorySource probe(bytes);
        EXPECT_EQ(ProbeLayout(probe, static_cast<std::int64_t>(bytes.size()), layout).code,
                  ErrorCode::kNone);
    }
};

// A piece whose frame count fits 32 bits is plain WAV with the count in its fact chunk; one whose
// count does not (a small piece can hold billions of frames of a compressed format) stays RF64, as
// a plain WAV file's fact chunk can not hold its count.
TEST(Rf64PieceTest, APieceWhoseFrameCountDoesNotFit32BitsStaysRf64) {
    const ManyFramesSource source;
    const auto dataOffset = static_cast<std::int64_t>(source.builder.DataOffset());
    const std::int64_t factOffset = source.layout.nFactOffset;
    struct Case {
        std::int64_t bytes;  // from the start of the samples
        std::uint64_t frames;
    };
    for (const Case c :
         {Case{50, ManyFramesSource::kFrames / 4}, Case{200, ManyFramesSource::kFrames}}) {
        SCOPED_TRACE(c.bytes);
        MemorySource file(source.bytes);
        MemorySink piece;
        test::RecordingReporter reporter;
        CutSession session(reporter.Hooks(), 0);
        ASSERT_EQ(
            WritePiece(file, piece, {dataOffset, dataOffset + c.bytes}, source.layout, session)
                .code,
            ErrorCode::kNone);
        const Bytes& header = piece.Bytes();
        const auto length = static_cast<std::uint64_t>(header.size());
        if (c.frames <= 0xFFFFFFFFU) {
            EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RIFF");
            EXPECT_EQ(std::string(header.begin() + 12, header.begin() + 16), "JUNK");
            EXPECT_EQ(ReadLe32(header, 4), length - 8);
            EXPECT_EQ(ReadLe32(header, static_cast<std::size_t>(factOffset)), c.frames);
        } else {
            EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RF64");
            EXPECT_EQ(std::string(header.begin() + 12, header.begin() + 16), "ds64");
            EXPECT_EQ(ReadLe32(header, 4), 0xFFFFFFFFU);
            EXPECT_EQ(ReadLe32(header, static_cast<std::size_t>(dataOffset - 4)), 0xFFFFFFFFU);
            EXPECT_EQ(ReadLe32(header, static_cast<std::size_t>(factOffset)), 0xFFFFFFFFU);
            EXPECT_EQ(ReadLe64(header, kDs64Body), length - 8);
            EXPECT_EQ(ReadLe64(header, kDs64Body + 8), static_cast<std::uint64_t>(c.bytes));
            EXPECT_EQ(ReadLe64(header, kDs64Body + 16), c.frames);
        }
    }
}

TEST(Rf64PieceTest, APlainRiffPiecePastFourGibibytesIsRefused) {
    // A RIFF file whose writer never set its data size: its samples run to the end of the file.
    test::TempFolder folder;
    const fs::path path = folder / "raw.wav";
    WavBuilder builder;
    builder.Fmt(test::PcmFormat{}).DataHeaderOnly(0);
    test::WriteSparseFile(path, builder.Build(), 4 * kGiB + 1'000'044);
    const WavLayout layout = Probe(path);
    const std::int32_t total = *LengthInWholeSeconds(layout, layout.nFileSize);

    const fs::path output = folder / "all.wav";
    OpenWavResult opened = OpenWav(path.string());
    ASSERT_FALSE(opened.failure);
    const BuiltPlan built = BuildRangePlan(opened.wav, total, 0, total, output.string());
    const Failure failure =
        built.failure ? built.failure : ExecutePlan(opened.wav, built.plan, {}).failure;
    EXPECT_EQ(failure.code, ErrorCode::kPieceTooLarge);
    EXPECT_FALSE(fs::exists(output));
}

}  // namespace
}  // namespace korvane
