// Reading a source's layout from files made in code: the canonical form, the chunk layouts other
// tools write, and the files that are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>

#include "engine/Messages.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/engine/RecordingReporter.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using test::Bytes;
using test::PcmFormat;
using test::WavBuilder;

// Fields are channels, sample rate and bits per sample. The expected values in the tables below
// follow from them: 2 channels of 2 bytes make a 4-byte frame, and 4 * 44100 gives the byte rate
// of 176400.
constexpr PcmFormat kStereo16{2, 44100, 16};
constexpr PcmFormat kMono24{1, 48000, 24};
constexpr PcmFormat kEightChannel32{8, 48000, 32};

// One source form and the fmt values its layout must show. build hands back the builder, not
// finished bytes, because the test also asks it where the samples start and end.
struct ProbeCase {
    // Also becomes the test's name through the generator lambda at the end of the suite, so it
    // must be unique in its table and hold only letters, digits and underscores.
    const char* name;
    std::function<WavBuilder()> build;
    std::int32_t fmtSize;
    std::int32_t blockAlign;
    std::uint32_t byteRate;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
    // failure would show the struct as raw bytes.
    friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
};

class ProbeLayoutTest : public ::testing::TestWithParam<ProbeCase> {};

// Writes the built form to a real file and reads it back through OpenWav. Offsets are compared
// with the builder's own, so a case can gain or lose chunks without any hand-counted number
// changing.
TEST_P(ProbeLayoutTest, FindsTheSampleDataAmongTheChunks) {
    const ProbeCase& c = GetParam();
    const WavBuilder builder = c.build();
    const Bytes wav = builder.Build();
    test::TempFolder folder;
    test::WriteFile(folder / "source.wav", wav);

    test::RecordingReporter reporter;
    WavLayout layout;
    ASSERT_TRUE(test::ReadWavLayout((folder / "source.wav").string(), layout, reporter));
    EXPECT_TRUE(reporter.calls.empty());
    EXPECT_EQ(layout.nFmtSize, c.fmtSize);
    EXPECT_EQ(layout.nHeaderSize, static_cast<std::int64_t>(builder.DataOffset()));
    EXPECT_EQ(layout.nBlockAlign, c.blockAlign);
    EXPECT_EQ(layout.nByteRate, c.byteRate);
    const auto size = static_cast<std::int64_t>(wav.size());
    // The end is checked against the builder, not the file size, as the two differ when chunks
    // follow the samples.
    EXPECT_EQ(SampleDataEnd(layout, size), static_cast<std::int64_t>(builder.DataEnd()));
}

// An INFO list with one INAM entry: 4 bytes of list type, 8 of entry header and 4 of text make 16,
// an even size that needs no pad byte.
const Bytes kListBody{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 4, 0, 0, 0, 'S', 'o', 'n', 'g'};
// A 10-byte tag header whose last byte gives the size of the 4 bytes after it.
const Bytes kId3Tag{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 'a', 'b', 'c', 'd'};

// Each row ends with the fmt chunk size, the frame size and the byte rate. For eight channels of
// 32 bits that is 8 * 4 = 32 bytes a frame and 32 * 48000 = 1536000 bytes a second. Data counts
// frames, so the mono 24-bit row holds 1001 * 3 = 3003 bytes, an odd data size.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProbeLayoutTest,
    ::testing::Values(
        ProbeCase{"Canonical", [] { return WavBuilder().Fmt(kStereo16).Data(1000); }, 16, 4,
                  176'400},
        ProbeCase{"Fmt18", [] { return WavBuilder().Fmt(kStereo16, 18).Data(1000); }, 18, 4,
                  176'400},
        ProbeCase{"Fmt40", [] { return WavBuilder().Fmt(kStereo16, 40).Data(1000); }, 40, 4,
                  176'400},
        ProbeCase{"ListAndJunkBeforeData",
                  [] {
                      // A chunk ahead of fmt as well as one after it, so neither fmt nor data can
                      // be looked for at a fixed offset.
                      return WavBuilder()
                          .Chunk("JUNK", Bytes(28, 0))
                          .Fmt(kStereo16)
                          .Chunk("LIST", kListBody)
                          .Data(1000);
                  },
                  16, 4, 176'400},
        ProbeCase{"Id3AfterData",
                  [] {
                      return WavBuilder()
                          .Fmt(kStereo16)
                          .Data(1000)
                          .Chunk("id3 ", kId3Tag)
                          .Trailer(kId3Tag);
                  },
                  16, 4, 176'400},
        ProbeCase{
            "OddSizedChunkIsPadded",
            [] { return WavBuilder().Fmt(kStereo16).Chunk("note", Bytes(5, 'x')).Data(1000); }, 16,
            4, 176'400},
        ProbeCase{
            "OddSizedChunkWithoutItsPadByte",
            [] {
                // RIFF pads an odd-sized chunk to an even length, but here the next header follows
                // at once: 12 + 24 + 8 + 5 puts the data chunk at 49, where a reader that insists
                // on the pad byte would look at 50.
                return WavBuilder().Fmt(kStereo16).UnpaddedChunk("note", Bytes(5, 'x')).Data(1000);
            },
            16, 4, 176'400},
        ProbeCase{"Mono24", [] { return WavBuilder().Fmt(kMono24).Data(1001); }, 16, 3, 144'000},
        ProbeCase{"EightChannel32", [] { return WavBuilder().Fmt(kEightChannel32, 40).Data(100); },
                  40, 32, 1'536'000}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProbeTest, AnUnknownDataSizeMeansTheSamplesRunToTheEnd) {
    // Zero, all bits set, and a size far beyond the 400 sample bytes present: for each the end of
    // the file is taken as the end of the samples.
    for (const std::uint32_t field : {0U, 0xFFFFFFFFU, 1'000'000'000U}) {
        const Bytes wav = WavBuilder().Fmt(kStereo16).Data(100).DataSizeField(field).Build();
        test::TempFolder folder;
        test::WriteFile(folder / "s.wav", wav);
        test::RecordingReporter reporter;
        WavLayout layout;
        ASSERT_TRUE(test::ReadWavLayout((folder / "s.wav").string(), layout, reporter));
        EXPECT_EQ(SampleDataEnd(layout, static_cast<std::int64_t>(wav.size())),
                  static_cast<std::int64_t>(wav.size()))
            << field;
    }
}

// One source that must be refused and the exact text its error box must carry.
struct RefusalCase {
    const char* name;
    std::function<Bytes()> contents;  // nullptr: no file at all, unless place makes something
    const char* box;
    // Runs after contents, on the path itself, to make things that are not regular files. The
    // default lets the other rows leave it out.
    std::function<void(const std::filesystem::path&)> place = nullptr;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class ProbeRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The whole list of calls is compared, so a second box fails the test just as a wrong text does.
TEST_P(ProbeRefusalTest, ShowsOneErrorBoxAndKeepsTheLayout) {
    const RefusalCase& c = GetParam();
    test::TempFolder folder;
    // An empty std::function tests false, which leaves the path without a file.
    if (c.contents) {
        test::WriteFile(folder / "s.wav", c.contents());
    }
    if (c.place) {
        c.place(folder / "s.wav");
    }
    test::RecordingReporter reporter;
    WavLayout layout;
    // A marker no probe of these sources would give; finding it afterwards shows that a failed
    // read left the caller's layout alone.
    layout.nHeaderSize = 1234;
    EXPECT_FALSE(test::ReadWavLayout((folder / "s.wav").string(), layout, reporter));
    EXPECT_EQ(reporter.calls, std::vector<std::string>{std::string("dialog|Error|") + c.box});
    EXPECT_EQ(layout.nHeaderSize, 1234);
}

// The sizes sit at the edges: 11 bytes are one short of the 12-byte RIFF header, and 3 data bytes
// are one short of a 4-byte stereo frame, which counts as no samples at all. A FIFO has no writer
// here, so a reader that opened it in blocking mode would hang the test.
INSTANTIATE_TEST_SUITE_P(
    Files, ProbeRefusalTest,
    ::testing::Values(
        RefusalCase{"Missing", nullptr, msg::kCanNotOpenWav},
        RefusalCase{"ElevenBytes", [] { return Bytes(11, 0); }, msg::kWavSizeNotRight},
        RefusalCase{"NoSamples", [] { return test::MakeCanonicalWav(kStereo16, 0); },
                    msg::kNoSamples},
        RefusalCase{"LessThanAFrame",
                    [] { return WavBuilder().Fmt(kStereo16).Chunk("data", Bytes(3, 1)).Build(); },
                    msg::kNoSamples},
        RefusalCase{"Mp3",
                    [] {
                        // An ID3 tag's head, then frame bytes.
                        Bytes mp3(400, 0xFF);
                        const Bytes head{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
                        std::copy(head.begin(), head.end(), mp3.begin());
                        return mp3;
                    },
                    msg::kNotWav},
        RefusalCase{"Text", [] { return Bytes(64, 'a'); }, msg::kNotWav},
        RefusalCase{"RiffButNotWave",
                    [] {
                        Bytes avi = test::MakeTenSecondWav();
                        avi.resize(400);
                        // Bytes 8 to 11 hold the form type. The RIFF mark at the start stays, so
                        // only this field tells the file from a WAV.
                        avi[8] = 'A';
                        avi[9] = 'V';
                        avi[10] = 'I';
                        avi[11] = ' ';
                        return avi;
                    },
                    msg::kNotWav},
        RefusalCase{"Rifx",
                    [] {
                        Bytes rifx = test::MakeTenSecondWav();
                        // Turns "RIFF" into "RIFX", the mark of the big-endian form, which has a
                        // message of its own.
                        rifx[3] = 'X';
                        return rifx;
                    },
                    msg::kNotWavRifx},
        RefusalCase{"Wave64",
                    [] {
                        // Wave64's RIFF GUID, then zeros.
                        Bytes w64(200, 0);
                        const Bytes guid{'r',  'i',  'f',  'f',  0x2E, 0x91, 0xCF, 0x11,
                                         0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00};
                        std::copy(guid.begin(), guid.end(), w64.begin());
                        return w64;
                    },
                    msg::kNotWavWave64},
        RefusalCase{
            "BlockAlignZero",
            [] {
                // Zero channels make a zero frame size. The data chunk is added by hand with 8
                // bytes, so the refusal can not come from a lack of samples.
                return WavBuilder().Fmt(PcmFormat{0, 44100, 16}).Chunk("data", Bytes(8, 0)).Build();
            },
            msg::kBlockAlignZero},
        RefusalCase{"NoDataChunk",
                    [] { return WavBuilder().Fmt(kStereo16).Chunk("LIST", Bytes(100, 0)).Build(); },
                    msg::kChunkListBroken},
        RefusalCase{"FmtAfterData",
                    [] { return WavBuilder().Chunk("data", Bytes(64, 1)).Fmt(kStereo16).Build(); },
                    msg::kChunkListBroken},
        RefusalCase{"ChunkRunsPastTheEnd",
                    [] {
                        Bytes wav = WavBuilder().Fmt(kStereo16).Chunk("LIST", Bytes(40, 0)).Build();
                        // The RIFF header takes 12 bytes and the fmt chunk 24, so LIST starts at
                        // 36 and its size field at 40. The file ends at 84, far short of the
                        // claimed 4000 bytes.
                        test::WriteLe32(wav, 40, 4000);  // the LIST chunk's size
                        return wav;
                    },
                    msg::kChunkListBroken},
        RefusalCase{
            "Folder", nullptr, msg::kSourceIsFolder,
            [](const std::filesystem::path& path) { std::filesystem::create_directory(path); }},
        RefusalCase{"Fifo", nullptr, msg::kSourceNotRegular,
                    [](const std::filesystem::path& path) { ::mkfifo(path.c_str(), 0600); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ProbeTest, ReadsTheFormatAndTheFactChunk) {
    Bytes fact(4);
    test::WriteLe32(fact, 0, 1000);
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{6, 96000, 24, kFormatFloat}, 40)
                          .Chunk("fact", fact)
                          .Data(1000)
                          .Build();
    // Probes the bytes in memory with ProbeLayout itself, so the error code is seen directly and
    // no file is needed.
    MemorySource source(wav);
    WavLayout layout;
    ASSERT_EQ(ProbeLayout(source, static_cast<std::int64_t>(wav.size()), layout).code,
              ErrorCode::kNone);
    EXPECT_EQ(layout.nFormatTag, kFormatFloat) << "the extensible format's sub-format";
    EXPECT_EQ(layout.nChannels, 6);
    EXPECT_EQ(layout.nSampleRate, 96000U);
    EXPECT_EQ(layout.nBitsPerSample, 24);
    // RIFF header, then the fmt chunk with its 8-byte header and 40-byte body, then the fact
    // chunk's own header: the offset, 68, is that of the frame count, not of the chunk.
    EXPECT_EQ(layout.nFactOffset, 12 + 48 + 8);
    EXPECT_EQ(layout.nFactFrames, 1000U);
    // Float samples count as PCM here, not just integer ones.
    EXPECT_TRUE(IsPcmLayout(layout));
}

TEST(LengthTest, PcmDurationIsTheSampleBytesOverTheByteRate) {
    WavLayout layout;
    layout.nHeaderSize = 44;
    layout.nByteRate = 176'400;
    layout.nFormatTag = kFormatPcm;
    // Three and a half hours of 16-bit stereo: past what 32-bit byte counts hold.
    const std::int64_t bytes = std::int64_t{176'400} * 12'600 + 88'200;
    // The extra 88200 bytes are half a second, so the result is 12600.5 seconds in units of 100
    // ns; a duration cut to whole seconds would fail. The 44 is the header, which must not be
    // counted.
    EXPECT_EQ(SampleDataDuration(layout, 44 + bytes, 10'000'000), 126'005'000'000);
    layout.nFormatTag = 0x11;  // compressed: the media graph measures it
    EXPECT_EQ(SampleDataDuration(layout, 44 + bytes, 10'000'000), std::nullopt);
}

TEST(LengthTest, WholeSecondsOfTheSampleDataTruncated) {
    WavLayout layout;
    layout.nHeaderSize = 44;
    layout.nByteRate = 176'400;
    // 1764044 - 44 is exactly ten seconds of bytes; one byte less must give 9, as the result is
    // never rounded up.
    EXPECT_EQ(LengthInWholeSeconds(layout, 1'764'044), 10);
    EXPECT_EQ(LengthInWholeSeconds(layout, 1'764'043), 9);
    EXPECT_EQ(LengthInWholeSeconds(layout, 100), 0);
    // nDataEnd is an offset in the file, not a length: 176444 - 44 leaves one second, though the
    // file is still ten seconds long. Until it is set, the file size bounds the samples.
    layout.nDataEnd = 176'444;  // trailing chunks do not count
    EXPECT_EQ(LengthInWholeSeconds(layout, 1'764'044), 1);
}

}  // namespace
}  // namespace korvane
