// Writes the fuzzers' seed inputs into FOLDER/probe, FOLDER/piece, FOLDER/metadata,
// FOLDER/markers and FOLDER/arguments (and the cut-list fuzzers' into FOLDER/times, FOLDER/cuesheet
// and FOLDER/labels): small WAV files of the shapes the engine meets (canonical, extensible, float
// with a fact chunk, ADPCM, chunks before and after the data, an odd chunk without its pad byte,
// unknown data sizes, RF64 and BW64 files with their ds64 chunk, a file that is not RIFF at all)
// and command lines of every kind.
//
//   korvane-fuzz-seeds FOLDER

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/CutListSeeds.h"
#include "tests/support/WavFixtures.h"

namespace {

namespace fs = std::filesystem;
using korvane::test::AppendLe16;
using korvane::test::AppendLe32;
using korvane::test::Bytes;
using korvane::test::PcmFormat;
using korvane::test::WavBuilder;

// A fmt body of another format: tag, channels, rate, byte rate, block alignment, bits, then
// extra (for ADPCM: its size and the frames per block).
Bytes FmtBody(std::uint16_t tag, std::uint16_t blockAlign, std::uint16_t bits, const Bytes& extra) {
    Bytes body;
    AppendLe16(body, tag);
    AppendLe16(body, 1);
    AppendLe32(body, 8000);
    AppendLe32(body, 8000U * blockAlign);
    AppendLe16(body, blockAlign);
    AppendLe16(body, bits);
    body.insert(body.end(), extra.begin(), extra.end());
    return body;
}

Bytes Le32Body(std::uint32_t value) {
    Bytes body;
    AppendLe32(body, value);
    return body;
}

Bytes RawData(std::size_t size) {
    Bytes body(size);
    for (std::size_t i = 0; i < size; ++i) {
        body[i] = static_cast<std::uint8_t>(i * 13 + 1);
    }
    return body;
}

// The ds64 chunk's body, when it is the first chunk: RIFF size, data size, frame count (64 bits).
constexpr std::size_t kDs64DataSize = 20 + 8;
constexpr std::size_t kDs64FrameCount = 20 + 16;

void WriteLe64(Bytes& bytes, std::size_t at, std::uint64_t value) {
    korvane::test::WriteLe32(bytes, at, static_cast<std::uint32_t>(value));
    korvane::test::WriteLe32(bytes, at + 4, static_cast<std::uint32_t>(value >> 32));
}

// RF64 and BW64 files: their sizes in the ds64 chunk (all ones in the 32-bit fields), with and
// without a fact chunk, with a table of chunk sizes, and the odd ones a reader must refuse or
// take as written.
std::vector<Bytes> Rf64Seeds() {
    const PcmFormat stereo16;
    const PcmFormat mono8{1, 8000, 8};
    const PcmFormat float32{2, 8000, 32, 3};
    const PcmFormat compressed{1, 8000, 8, 0x55};
    std::vector<Bytes> seeds;
    seeds.push_back(
        WavBuilder().Rf64().Fmt(stereo16).Data(100).Chunk("LIST", Bytes(4, 'x')).Build());
    seeds.push_back(WavBuilder().Rf64("BW64").Fmt(mono8).Data(301).Trailer(Bytes(5, 0)).Build());
    // Fact chunks that defer to the ds64 count, and one that holds it.
    seeds.push_back(
        WavBuilder().Rf64().Fmt(float32, 18).Chunk("fact", Le32Body(0xFFFFFFFFU)).Data(30).Build());
    seeds.push_back(
        WavBuilder().Rf64("BW64").Fmt(float32, 40).Chunk("fact", Le32Body(30)).Data(30).Build());
    seeds.push_back(WavBuilder()
                        .Rf64("RF64", {{"LIST", 16}, {"bext", std::uint64_t{5} << 32}})
                        .Fmt(stereo16, 40)
                        .Chunk("LIST", Bytes(16, 'i'))
                        .Data(45)
                        .Build());
    // A compressed format whose ds64 frame count needs more than 32 bits.
    Bytes manyFrames = WavBuilder()
                           .Rf64()
                           .Fmt(compressed, 18)
                           .Chunk("fact", Le32Body(0xFFFFFFFFU))
                           .Data(200)
                           .Build();
    WriteLe64(manyFrames, kDs64FrameCount, (std::uint64_t{1} << 33) + 7);
    seeds.push_back(manyFrames);
    // The data size written into the 32-bit field after all, and a ds64 data size of 0 (unknown).
    WavBuilder sized;
    sized.Rf64().Fmt(stereo16).Data(50).Trailer(Bytes(6, 0xEE));
    Bytes sizedBytes = sized.Build();
    korvane::test::WriteLe32(sizedBytes, sized.DataOffset() - 4, 200);
    seeds.push_back(sizedBytes);
    Bytes unknownSize = WavBuilder().Rf64().Fmt(stereo16).Data(50).Build();
    WriteLe64(unknownSize, kDs64DataSize, 0);
    seeds.push_back(unknownSize);
    // RF64 without a ds64 chunk: refused.
    Bytes noDs64 = korvane::test::MakeCanonicalWav(stereo16, 20);
    std::copy_n("RF64", 4, noDs64.begin());
    seeds.push_back(noDs64);
    return seeds;
}

std::vector<Bytes> WavSeeds() {
    const PcmFormat stereo16;
    const PcmFormat mono8{1, 8000, 8};
    const PcmFormat surround24{6, 48000, 24};
    std::vector<Bytes> seeds;
    seeds.push_back(korvane::test::MakeCanonicalWav(stereo16, 100));
    seeds.push_back(korvane::test::MakeCanonicalWav(mono8, 301));
    seeds.push_back(WavBuilder().Fmt(surround24, 40).Data(20).Build());
    seeds.push_back(WavBuilder().Fmt(stereo16, 18).Data(33).Build());
    seeds.push_back(WavBuilder()
                        .Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0,
                                             'a', 'b', 'c', 0})
                        .Fmt(stereo16)
                        .Chunk("JUNK", Bytes(7, 0))
                        .Data(50)
                        .Chunk("id3 ", Bytes(11, 0x20))
                        .Build());
    seeds.push_back(WavBuilder().Fmt(stereo16).Data(40).DataSizeField(0).Build());
    seeds.push_back(WavBuilder().Fmt(stereo16).Data(40).DataSizeField(0xFFFFFFFFU).Build());
    seeds.push_back(WavBuilder().Fmt(stereo16).Data(40).DataSizeField(90).Build());
    seeds.push_back(WavBuilder().Fmt(mono8).Data(61).Trailer(Bytes(9, 0xEE)).Build());

    // Float with a fact chunk, and two ADPCM formats (frames per block in the fmt extra bytes).
    seeds.push_back(WavBuilder()
                        .Chunk("fmt ", FmtBody(3, 4, 32, {0, 0}))
                        .Chunk("fact", Le32Body(30))
                        .Chunk("data", RawData(120))
                        .Build());
    seeds.push_back(WavBuilder()
                        .Chunk("fmt ", FmtBody(0x11, 256, 4, {2, 0, 0xF9, 0x01}))
                        .Chunk("fact", Le32Body(1010))
                        .Chunk("data", RawData(256 * 2 + 40))
                        .Build());
    seeds.push_back(WavBuilder()
                        .Chunk("fmt ", FmtBody(2, 64, 4, {32, 0, 116, 0}))
                        .Chunk("fact", Le32Body(200))
                        .Chunk("data", RawData(200))
                        .Build());

    // An odd chunk whose writer left out the pad byte: the next id follows the body at once.
    Bytes unpadded = WavBuilder().Fmt(stereo16).Chunk("note", Bytes(5, 'x')).Data(40).Build();
    const std::size_t padAt = 12 + 24 + 8 + 5;
    unpadded.erase(unpadded.begin() + static_cast<std::ptrdiff_t>(padAt));
    korvane::test::WriteLe32(unpadded, 4, static_cast<std::uint32_t>(unpadded.size() - 8));
    seeds.push_back(unpadded);

    // A stream writer's file: all ones in the RIFF size as well as the data size.
    Bytes streamed = WavBuilder().Fmt(stereo16).Data(40).DataSizeField(0xFFFFFFFFU).Build();
    korvane::test::WriteLe32(streamed, 4, 0xFFFFFFFFU);
    seeds.push_back(streamed);

    std::vector<Bytes> rf64 = Rf64Seeds();
    seeds.insert(seeds.end(), rf64.begin(), rf64.end());

    // Not RIFF at all: the fixed 44-byte layout.
    Bytes headless = korvane::test::MakeCanonicalWav(stereo16, 30);
    headless[0] = 'X';
    seeds.push_back(headless);
    return seeds;
}

// The piece fuzzer's trailer: command, fault, three numbers and the fault's byte.
Bytes Trailer(std::uint8_t command, std::uint8_t fault, std::uint16_t first, std::uint16_t second,
              std::uint16_t third, std::uint16_t faultAt) {
    Bytes trailer{command, fault};
    AppendLe16(trailer, first);
    AppendLe16(trailer, second);
    AppendLe16(trailer, third);
    AppendLe16(trailer, faultAt);
    return trailer;
}

std::vector<Bytes> PieceTrailers() {
    return {
        Trailer(0, 0, 9, 0, 9, 0),     // range over the whole data (0 s to 10 s of 10)
        Trailer(0, 0, 10, 3, 2, 0),    // range from 3 s to 6 s of 10
        Trailer(1, 0, 2, 0, 0, 0),     // 3 equal parts
        Trailer(1, 0, 6, 0, 0, 0),     // 7 equal parts
        Trailer(2, 0, 9, 2, 0, 0),     // 10 s in pieces of 3 s
        Trailer(2, 0, 4, 6, 0, 0),     // 5 s in pieces of 7 s: one piece
        Trailer(0, 1, 10, 0, 9, 60),   // full disk in the sample data
        Trailer(0, 1, 10, 0, 9, 20),   // full disk in the header
        Trailer(0, 2, 10, 0, 9, 100),  // the source shrinks
        Trailer(0, 3, 10, 0, 9, 100),  // the source fails
    };
}

std::vector<std::vector<std::string>> CommandLines() {
    return {
        {"info", "Song.wav"},
        {"range", "Song.wav", "0:1:30", "200", "Cut.wav"},
        {"range", "--overwrite", "Song.wav", "1:0:0", "1:59:61", "Cut.wav"},
        {"range", "Song.wav", "-5", "10", "--", "-out.wav"},
        {"parts", "Song.wav", "4", "out/"},
        {"every", "Song.wav", "30", "out/"},
        {"every", "Song.wav", "-1", "out/"},
        {"--help"},
        {"parts", "-x", "Song.wav", "99999999999", "out"},
    };
}

// Sources whose chunks a piece's header keeps: bext, iXML, INFO before and after the data, cue
// markers with their labels, and an RF64 file.
std::vector<Bytes> MetadataSeeds() {
    const PcmFormat stereo16;
    Bytes bext(602, 0);
    bext[338] = 0x10;  // TimeReference
    const std::string ixml =
        "<BWFXML><BEXT><BWF_TIME_REFERENCE_LOW>16</BWF_TIME_REFERENCE_LOW>"
        "</BEXT></BWFXML>";
    Bytes cue = Le32Body(2);
    for (std::uint32_t id = 1; id <= 2; ++id) {
        const Bytes point = Le32Body(id);
        cue.insert(cue.end(), point.begin(), point.end());
        const Bytes position = Le32Body(id * 20);
        cue.insert(cue.end(), position.begin(), position.end());
        cue.insert(cue.end(), {'d', 'a', 't', 'a', 0, 0, 0, 0, 0, 0, 0, 0});
        cue.insert(cue.end(), position.begin(), position.end());
    }
    const Bytes adtl{'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 6, 0, 0, 0, 1, 0, 0, 0, 'x', 0};
    const Bytes info{'I', 'N', 'F', 'O', 'I', 'A', 'R', 'T', 2, 0, 0, 0, 'b', 0};
    return {
        WavBuilder()
            .Fmt(stereo16)
            .Chunk("bext", bext)
            .Chunk("iXML", Bytes(ixml.begin(), ixml.end()))
            .Chunk("cue ", cue)
            .Chunk("LIST", adtl)
            .Data(60)
            .Chunk("LIST", info)
            .Build(),
        WavBuilder().Rf64().Fmt(stereo16).Chunk("LIST", info).Data(30).Chunk("cue ", cue).Build(),
    };
}

void Write(const fs::path& path, const Bytes& bytes) {
    korvane::test::WriteFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        (void)std::fprintf(stderr, "usage: korvane-fuzz-seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    for (const char* target : {"probe", "piece", "arguments", "metadata", "markers"}) {
        fs::create_directories(folder / target);
    }
    const std::vector<Bytes> wavs = WavSeeds();
    const std::vector<Bytes> trailers = PieceTrailers();
    for (std::size_t i = 0; i < wavs.size(); ++i) {
        Write(folder / "probe" / ("seed-" + std::to_string(i)), wavs[i]);
        Write(folder / "metadata" / ("seed-" + std::to_string(i)), wavs[i]);
        Write(folder / "markers" / ("seed-" + std::to_string(i)), wavs[i]);
        // Each file with a few of the trailers, so that every command and fault is seeded, and
        // with the first (one piece of all the data), which checks most of what a piece says.
        for (std::size_t t = 0; t < trailers.size(); ++t) {
            if (t % 3 != i % 3 && t != 0) {
                continue;
            }
            Bytes input = wavs[i];
            input.insert(input.end(), trailers[t].begin(), trailers[t].end());
            Write(folder / "piece" / ("seed-" + std::to_string(i) + "-" + std::to_string(t)),
                  input);
        }
    }
    const std::vector<Bytes> withChunks = MetadataSeeds();
    for (std::size_t i = 0; i < withChunks.size(); ++i) {
        Write(folder / "metadata" / ("chunks-" + std::to_string(i)), withChunks[i]);
        Write(folder / "markers" / ("chunks-" + std::to_string(i)), withChunks[i]);
    }
    const auto lines = CommandLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        Bytes input;
        for (const std::string& word : lines[i]) {
            if (!input.empty()) {
                input.push_back(0);
            }
            input.insert(input.end(), word.begin(), word.end());
        }
        Write(folder / "arguments" / ("seed-" + std::to_string(i)), input);
    }
    korvane::fuzz::WriteCutListSeeds(folder);
    return 0;
}
