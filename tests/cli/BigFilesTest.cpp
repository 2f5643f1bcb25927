// korvane-split on sources past 4 GiB: an 8 GiB RF64 file made sparse in code, measured and cut,
// its pieces read back by sox and GStreamer; and on XFS, pieces past 4 GiB that share its blocks.
// (Both tools take minutes over a 4 GiB piece, so the RF64 pieces are checked by their headers.)

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "CliTestSupport.h"
#include "engine/Mapping.h"
#include "engine/Messages.h"
#include "engine/WavLayout.h"
#include "tests/support/LoopMount.h"

namespace korvane::cli::test {
namespace {

namespace fs = std::filesystem;
using ::korvane::CutRange;
using ::korvane::MapRange;
using ::korvane::WavLayout;
using ::korvane::test::LoopMount;
using ::korvane::test::ReadLe64;
using ::korvane::test::WavBuilder;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
constexpr std::uint64_t kByteRate = 176'400;  // 16-bit stereo at 44.1 kHz
constexpr std::uint64_t kDataBytes = 8 * kGiB + std::uint64_t{4} * 1000;
constexpr auto kSeconds = static_cast<std::int64_t>(kDataBytes / kByteRate);

// An 8 GiB RF64 source in folder, sparse but for its header and marks: at the first byte of the
// range of its last two whole seconds (times are laid over the data in proportion) and at its end.
struct EightGibibyteSource {
    fs::path path;
    std::uint64_t dataOffset = 0;
    CutRange lastTwoSeconds;

    explicit EightGibibyteSource(const fs::path& folder) : path(folder / "Long.wav") {
        WavBuilder builder;
        builder.Rf64().Fmt(::korvane::test::PcmFormat{}).DataHeaderOnly(kDataBytes);
        ::korvane::test::WriteSparseFile(path, builder.Build(), builder.FullSize());
        dataOffset = builder.DataOffset();
        WavLayout layout;
        layout.nHeaderSize = static_cast<std::int64_t>(dataOffset);
        layout.nBlockAlign = 4;
        const double total = kSeconds;
        lastTwoSeconds = MapRange((total - 2) / total, 1.0,
                                  static_cast<std::int64_t>(dataOffset + kDataBytes), layout);
        ::korvane::test::WriteAt(path, static_cast<std::uint64_t>(lastTwoSeconds.nStart),
                                 Bytes{'m', 'a', 'r', 'k'});
        ::korvane::test::WriteAt(path, dataOffset + kDataBytes - 4, Bytes{'e', 'n', 'd', '!'});
    }
};

std::string Field(const std::string& info, const std::string& name) {
    const std::size_t at = info.find(name + ": ");
    return at == std::string::npos
               ? ""
               : info.substr(at + name.size() + 2, info.find('\n', at) - at - name.size() - 2);
}

TEST(BigFilesTest, AnEightGibibyteRf64SourceIsMeasuredAndCutFromItsEnd) {
    TempFolder folder;
    const EightGibibyteSource source(folder.path());

    const RunResult info = RunSplitter({"info", source.path.string()});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(Field(info.out, "sample data end"), std::to_string(source.dataOffset + kDataBytes));
    EXPECT_EQ(Field(info.out, "length in seconds"), std::to_string(kSeconds));

    // The last two whole seconds, laid over the data in proportion (so the piece runs to its
    // end): a plain WAV file, its ds64 chunk turned into JUNK.
    const fs::path clip = folder / "clip.wav";
    const RunResult range =
        RunSplitter({"range", source.path.string(), std::to_string(kSeconds - 2),
                     std::to_string(kSeconds), clip.string(), "--proportional"});
    ASSERT_EQ(range.exitCode, 0) << range.err;
    const Bytes piece = ReadFile(clip);
    const auto dataBytes =
        static_cast<std::uint64_t>(source.lastTwoSeconds.nEnd - source.lastTwoSeconds.nStart);
    ASSERT_EQ(piece.size(), source.dataOffset + dataBytes);
    EXPECT_EQ(std::string(piece.begin(), piece.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(piece.begin() + 12, piece.begin() + 16), "JUNK");
    EXPECT_EQ(ReadLe32(piece, 4), piece.size() - 8);
    EXPECT_EQ(ReadLe32(piece, source.dataOffset - 4), dataBytes);
    EXPECT_EQ(std::string(piece.begin() + static_cast<std::ptrdiff_t>(source.dataOffset),
                          piece.begin() + static_cast<std::ptrdiff_t>(source.dataOffset) + 4),
              "mark");

    if (ToolAvailable("sox")) {
        const fs::path raw = folder / "clip.raw";
        EXPECT_EQ(RunTool({"sox", clip.string(), "-t", "raw", raw.string()}), 0);
        EXPECT_EQ(fs::file_size(raw), dataBytes) << "sox decodes the whole piece";
    }
    if (ToolAvailable("gst-launch-1.0")) {
        EXPECT_EQ(RunTool({"gst-launch-1.0", "-q", "filesrc", "location=" + clip.string(), "!",
                           "wavparse", "!", "fakesink"}),
                  0);
    }
    if (ToolAvailable("gst-discoverer-1.0")) {
        std::string out;
        EXPECT_EQ(RunTool({"gst-discoverer-1.0", clip.string()}, &out), 0);
        EXPECT_NE(out.find("Duration: 0:00:02.00"), std::string::npos) << out;
    }
}

TEST(BigFilesTest, OnXfsPiecesPastFourGibibytesStayRf64AndShareTheSourceBlocks) {
    TempFolder folder;
    const LoopMount mount(folder.path(), {"mkfs.xfs", "-q", "-m", "reflink=1"}, 320U << 20);
    if (!mount.Ready()) {
        GTEST_SKIP() << "XFS image not mounted: " << mount.WhyNotReady();
    }
    const EightGibibyteSource source(mount.path());
    const fs::path pieces = mount.path() / "pieces";
    fs::create_directory(pieces);
    const RunResult run =
        RunSplitter({"parts", source.path.string(), "2", pieces.string(), "--reflink"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, std::string(msg::kSplittingDone) + "\n");

    std::uint64_t dataBytes = 0;
    for (const char* name : {"Long_0.wav", "Long_1.wav"}) {
        SCOPED_TRACE(name);
        const fs::path piece = pieces / name;
        Bytes header(8192);
        {
            std::FILE* file = std::fopen(piece.c_str(), "rb");
            ASSERT_NE(file, nullptr);
            header.resize(std::fread(header.data(), 1, header.size(), file));
            (void)std::fclose(file);
        }
        EXPECT_EQ(std::string(header.begin(), header.begin() + 4), "RF64");
        EXPECT_EQ(std::string(header.begin() + 12, header.begin() + 16), "ds64");
        EXPECT_EQ(ReadLe64(header, 20), fs::file_size(piece) - 8);
        const std::uint64_t pieceData = ReadLe64(header, 28);
        EXPECT_GT(pieceData, 4 * kGiB);
        EXPECT_EQ(ReadLe64(header, 36), pieceData / 4);
        dataBytes += pieceData;
    }
    EXPECT_EQ(dataBytes, kDataBytes) << "the pieces hold all samples";
    // The last piece ends with the source's last bytes.
    const fs::path last = pieces / "Long_1.wav";
    Bytes tail(4);
    std::FILE* file = std::fopen(last.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, -4, SEEK_END), 0);
    EXPECT_EQ(std::fread(tail.data(), 1, 4, file), 4U);
    (void)std::fclose(file);
    EXPECT_EQ(std::string(tail.begin(), tail.end()), "end!");
}

}  // namespace
}  // namespace korvane::cli::test
