// Pieces whose sample data shares the source's disk blocks: the JUNK chunk that lines the samples
// up with the blocks, the same bytes wherever sharing is refused, and real sharing on XFS and
// btrfs images mounted on loop devices.

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Executor.h"
#include "engine/Mapping.h"
#include "engine/Messages.h"
#include "engine/PieceHeader.h"
#include "engine/PieceWriter.h"
#include "engine/PlanBuilders.h"
#include "engine/WavLayout.h"
#include "tests/engine/RecordingReporter.h"
#include "tests/support/LoopMount.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

struct AlignCase {
    std::int64_t headerSize;
    std::int64_t dataFrom;
    std::int64_t junkBytes;
    friend void PrintTo(const AlignCase& c, std::ostream* os) {
        *os << c.headerSize << "->" << c.dataFrom;
    }
};

class JunkAlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(JunkAlignTest, TheFirstSampleLandsAtTheSourceOffsetWithinItsBlock) {
    const AlignCase& c = GetParam();
    WavLayout layout;
    layout.nFormId = 0x46464952;  // "RIFF"
    layout.nHeaderSize = c.headerSize;
    EXPECT_EQ(JunkBytesToAlign(layout, c.dataFrom, 4096), c.junkBytes);
    if (c.junkBytes > 0) {
        EXPECT_EQ((c.headerSize + c.junkBytes) % 4096, c.dataFrom % 4096);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, JunkAlignTest,
    ::testing::Values(AlignCase{44, 44, 0},             // already in place
                      AlignCase{44, 44 + 4096 * 7, 0},  // whole blocks further
                      AlignCase{44, 4096, 4052},        // a block boundary
                      AlignCase{44, 44 + 100, 100},     //
                      AlignCase{44, 44 + 4, 4096 + 4},  // too short for a chunk: a block more
                      AlignCase{44, 44 + 3, 0},         // an odd shift: no chunk can do it
                      AlignCase{1000, 1000 + 4096 - 8, 4088}));

TEST(JunkAlignTest, AFileThatIsNotRiffGetsNoChunk) {
    WavLayout layout;  // no form id: the fixed layout of a file that is not RIFF/WAVE
    layout.nHeaderSize = 44;
    EXPECT_EQ(JunkBytesToAlign(layout, 144, 4096), 0);
}

// The piece that sharing must give, made without the writer: the source's header up to its data
// chunk, a JUNK chunk, the data chunk's header with the piece's sizes, the source's samples.
Bytes ExpectedSharedPiece(const Bytes& source, std::int64_t headerSize, std::int64_t from,
                          std::int64_t to, std::int64_t block) {
    WavLayout layout;
    layout.nFormId = 0x46464952;
    layout.nHeaderSize = headerSize;
    const std::int64_t junk = JunkBytesToAlign(layout, from, block);
    Bytes piece(source.begin(), source.begin() + headerSize - 8);
    const std::vector<char> chunk = JunkChunk(junk);
    piece.insert(piece.end(), chunk.begin(), chunk.end());
    piece.insert(piece.end(), source.begin() + headerSize - 8, source.begin() + headerSize);
    piece.insert(piece.end(), source.begin() + from, source.begin() + to);
    test::WriteLe32(piece, 4, static_cast<std::uint32_t>(piece.size() - 8));
    test::WriteLe32(piece, static_cast<std::size_t>(headerSize + junk - 4),
                    static_cast<std::uint32_t>(to - from));
    return piece;
}

// Splits a source of about 6 MiB into three pieces with sharing, in folder; each piece must be
// the expected bytes. Returns the pieces' paths.
std::vector<fs::path> SplitSharing(const fs::path& folder, Bytes& source, WavLayout& layout) {
    test::WavBuilder builder;
    builder.Fmt(test::PcmFormat{}).Chunk("LIST", Bytes(30, 'i')).Data(1'500'001);
    source = builder.Build();
    const fs::path path = folder / "Song.wav";
    test::WriteFile(path, source);
    OpenWavResult opened = OpenWav(path.string());
    EXPECT_FALSE(opened.failure);
    layout = opened.wav.layout;
    const BuiltPlan built = BuildPartsPlan(opened.wav, 3, folder.string());
    EXPECT_FALSE(built.failure);
    EXPECT_TRUE(ExecutePlan(opened.wav, built.plan, {}, {.shareExtents = true}).Done());

    const std::int64_t block = SharingBlockSize((folder / "x").string());
    const auto size = static_cast<std::int64_t>(source.size());
    std::vector<fs::path> pieces;
    for (int i = 0; i < 3; ++i) {
        const CutRange range = MapRange(i / 3.0, i == 2 ? 1.0 : (i + 1) / 3.0, size, layout);
        pieces.push_back(folder / ("Song_" + std::to_string(i) + ".wav"));
        EXPECT_TRUE(test::ReadFile(pieces.back()) == ExpectedSharedPiece(source, layout.nHeaderSize,
                                                                         range.nStart, range.nEnd,
                                                                         block))
            << pieces.back();
    }
    return pieces;
}

TEST(SharingTest, WhereSharingIsRefusedThePiecesAreCopiedWithTheSameBytes) {
    test::TempFolder folder;  // ext4 or tmpfs: no shared extents
    Bytes source;
    WavLayout layout;
    SplitSharing(folder.path(), source, layout);
}

struct FileSystemCase {
    const char* name;
    std::vector<std::string> mkfs;
    std::uint64_t imageBytes;
    friend void PrintTo(const FileSystemCase& c, std::ostream* os) { *os << c.name; }
};

class SharingFileSystemTest : public ::testing::TestWithParam<FileSystemCase> {};

TEST_P(SharingFileSystemTest, PiecesShareTheSourceBlocksBetweenTheirPartialOnes) {
    const FileSystemCase& c = GetParam();
    test::TempFolder folder;
    const test::LoopMount mount(folder.path(), c.mkfs, c.imageBytes);
    if (!mount.Ready()) {
        GTEST_SKIP() << c.name << " image not mounted: " << mount.WhyNotReady();
    }
    Bytes source;
    WavLayout layout;
    const std::vector<fs::path> pieces = SplitSharing(mount.path(), source, layout);
    const std::int64_t block = SharingBlockSize((mount.path() / "x").string());
    for (const fs::path& piece : pieces) {
        // Header and JUNK chunk lie within a block of the data's first whole block.
        const auto unshared = 3 * block + layout.nHeaderSize;
        EXPECT_GE(static_cast<std::int64_t>(test::SharedBytes(piece)),
                  static_cast<std::int64_t>(fs::file_size(piece)) - unshared)
            << piece << ": all but the first and last partial blocks are shared";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileSystems, SharingFileSystemTest,
    ::testing::Values(FileSystemCase{"Xfs", {"mkfs.xfs", "-q", "-m", "reflink=1"}, 320U << 20},
                      FileSystemCase{"Btrfs", {"mkfs.btrfs", "-q"}, 256U << 20}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace korvane
