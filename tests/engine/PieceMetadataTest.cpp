// The header each piece gets: the source's bext and iXML time reference moved to the piece's start,
// its INFO fields (from before or after the data) with the piece's tags, its cue markers on the
// piece's timeline, and everything else as the source has it.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/PieceMetadata.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/support/MarkerFixtures.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

using test::Bytes;
using test::PcmFormat;
using test::WavBuilder;
using namespace std::string_literals;

constexpr std::size_t kBextBody = 602;  // a version 1 bext chunk without coding history

// Copies the string at its own length. A plain literal therefore brings no NUL, while \0 inside an
// s literal is kept, so each test decides whether its text is terminated.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Le32(std::uint32_t value) {
    Bytes bytes;
    test::AppendLe32(bytes, value);
    return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Subchunks of a LIST body, each padded to an even size.
Bytes List(const std::string& type, const std::vector<std::pair<std::string, Bytes>>& entries) {
    Bytes body = Text(type);
    for (const auto& [id, data] : entries) {
        // The size field counts the data without its pad byte: seven bytes are written as size 7
        // and take up eight. The LIST id and the size of the whole list are not part of the
        // result; the builder's Chunk call adds them.
        body = Cat({body, Text(id), Le32(static_cast<std::uint32_t>(data.size())), data});
        if (data.size() % 2 != 0) {
            body.push_back(0);
        }
    }
    return body;
}

Bytes Bext(std::uint64_t timeReference) {
    Bytes body(kBextBody, 0);
    const std::string description = "Take 3, scene 12";
    std::copy(description.begin(), description.end(), body.begin());
    // The reference is little-endian: its low 32 bits stand at 338, the high ones at 342.
    // 0x1'0000'0000 thus leaves bytes 338 to 341 at zero and sets byte 342 to 1.
    for (std::size_t i = 0; i < 8; ++i) {
        body[338 + i] = static_cast<std::uint8_t>(timeReference >> (8 * i));
    }
    body[346] = 1;     // version
    body[400] = 0x5A;  // something in the UMID, to see it kept
    return body;
}

// A cue chunk of (id, frame) points, each in the data chunk.
Bytes Cue(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& points) {
    Bytes body = Le32(static_cast<std::uint32_t>(points.size()));
    for (const auto& [id, frame] : points) {
        // Each point takes 24 bytes and holds its frame twice, as the play position and as the
        // sample offset. A composed point that moved only one of the two would not equal the
        // expected chunk.
        body = Cat({body, Le32(id), Le32(frame), Text("data"), Le32(0), Le32(0), Le32(frame)});
    }
    return body;
}

Bytes Label(std::uint32_t id, const std::string& text) {
    return Cat({Le32(id), Text(text), Bytes{0}});
}

// An ltxt entry: a region of length frames from point id.
Bytes Region(std::uint32_t id, std::uint32_t length) {
    // Everything but id and length is fixed, so a region cut by a piece is expected as the same
    // call with a smaller length.
    return Cat({Le32(id), Le32(length), Text("rgn "), Bytes(8, 0), Text("verse"), Bytes{0}});
}

struct Chunk {
    std::string id;
    Bytes body;
};

// The chunks of a piece's header, the data chunk's header last (its body left empty); every chunk
// on an even offset and the walk ending exactly at the header's end.
std::vector<Chunk> ChunksOf(const std::vector<char>& header) {
    const Bytes bytes(header.begin(), header.end());
    std::vector<Chunk> chunks;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        EXPECT_EQ(at % 2, 0U) << "a chunk on an odd offset";
        Chunk chunk{std::string(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)),
                    {}};
        const std::uint32_t size = test::ReadLe32(bytes, at + 4);
        // data must be handled before its size is used: that size counts sample bytes, which the
        // image does not contain.
        if (chunk.id == "data") {
            EXPECT_EQ(at + 8, bytes.size()) << "the data chunk's header is not last";
            chunks.push_back(chunk);
            return chunks;
        }
        const auto body = bytes.begin() + static_cast<std::ptrdiff_t>(at + 8);
        EXPECT_LE(at + 8 + size, bytes.size());
        chunk.body.assign(body, body + size);
        chunks.push_back(chunk);
        // The pad byte is stepped over but not counted in size: a 3-byte body moves the walk by 8
        // + 3 + 1 = 12.
        at += 8 + size + (size & 1U);
    }
    ADD_FAILURE() << "no data chunk";
    return chunks;
}

// A LIST is named with its type, the first four bytes of its body, because INFO and adtl lists
// would otherwise look alike in the order checks.
std::vector<std::string> IdsOf(const std::vector<Chunk>& chunks) {
    std::vector<std::string> ids;
    ids.reserve(chunks.size());
    for (const Chunk& chunk : chunks) {
        ids.push_back(chunk.id == "LIST"
                          ? "LIST/" + std::string(chunk.body.begin(), chunk.body.begin() + 4)
                          : chunk.id);
    }
    return ids;
}

std::optional<Chunk> Find(const std::vector<Chunk>& chunks, const std::string& id) {
    for (const Chunk& chunk : chunks) {
        // An id longer than five characters, such as LIST/INFO, is compared with the list's type
        // as well; plain LIST takes the first list of any type.
        const bool list = chunk.id == "LIST" && id.size() > 5;
        if (list ? "LIST/" + std::string(chunk.body.begin(), chunk.body.begin() + 4) == id
                 : chunk.id == id) {
            return chunk;
        }
    }
    return std::nullopt;
}

// The layout is probed first because ReadSourceMetadata works from it. The checks are EXPECT since
// ASSERT needs a function that returns void.
SourceMetadata Read(const Bytes& wav) {
    MemorySource source(wav);
    WavLayout layout;
    EXPECT_EQ(ProbeLayout(source, static_cast<std::int64_t>(wav.size()), layout).code,
              ErrorCode::kNone);
    layout.nFileSize = static_cast<std::int64_t>(wav.size());
    SourceMetadata metadata;
    EXPECT_TRUE(ReadSourceMetadata(source, layout, metadata));
    return metadata;
}

// Fills in only what these tests vary: the half-open frame range and the tags. Each image made
// here is also checked for an nHeaderSize that matches its length.
HeaderImage Compose(const SourceMetadata& metadata, std::int64_t firstFrame, std::int64_t endFrame,
                    const PieceTags& tags = {}) {
    PlannedPiece piece;
    piece.firstFrame = firstFrame;
    piece.endFrame = endFrame;
    piece.tags = tags;
    HeaderImage image = ComposePieceHeader(metadata, piece);
    EXPECT_EQ(image.layout.nHeaderSize, static_cast<std::int64_t>(image.bytes.size()));
    return image;
}

// --- Sources that say nothing more than their format --------------------------------------------

struct PlainCase {
    const char* name;
    Bytes wav;
    friend void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.name; }
};

class PlainSourceTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainSourceTest, EveryPieceGetsTheSourceHeaderAsItIs) {
    const Bytes& wav = GetParam().wav;
    const SourceMetadata metadata = Read(wav);
    // The start frame must leave no trace: without a time reference, markers, INFO or tags there
    // is nothing to move.
    for (const std::int64_t first : {0, 1, 1000}) {
        const HeaderImage image = Compose(metadata, first, first + 500);
        EXPECT_EQ(image.bytes, metadata.header) << first;
        EXPECT_EQ(image.layout.nFactOffset, metadata.layout.nFactOffset);
        EXPECT_EQ(image.layout.nDs64Offset, metadata.layout.nDs64Offset);
    }
}

// None of these sources gives the composer anything to rewrite. The LIST of seven 'L' bytes is of
// neither the INFO nor the adtl type, and the 'T' bytes after the data do not begin with ID3. The
// 8192 sample bytes of the second case are 0x2000, whose low byte, written first, is zero.
INSTANTIATE_TEST_SUITE_P(
    Sources, PlainSourceTest,
    ::testing::Values(PlainCase{"canonical", test::MakeCanonicalWav(PcmFormat{}, 2000)},
                      PlainCase{"otherChunks", WavBuilder()
                                                   .Chunk("LIST", Bytes(7, 'L'))
                                                   .Fmt(PcmFormat{}, 18)
                                                   // 8192 sample bytes: the data chunk's size field
                                                   // starts with a byte no id holds, so the missing
                                                   // pad byte shows
                                                   .UnpaddedChunk("odd ", Bytes(3, 'o'))
                                                   .Data(2048)
                                                   .Chunk("id3 ", Bytes(30, 'T'))
                                                   .Build()},
                      PlainCase{"floatWithFact", WavBuilder()
                                                     .Fmt(PcmFormat{1, 48000, 32, 3}, 18)
                                                     .Chunk("fact", Le32(2000))
                                                     .Data(2000)
                                                     .Build()},
                      PlainCase{"rf64",
                                WavBuilder().Rf64("BW64").Fmt(PcmFormat{}).Data(2000).Build()}),
    [](const auto& param) { return std::string(param.param.name); });

// --- bext and iXML
// --------------------------------------------------------------------------------

struct BextCase {
    const char* name;
    std::uint64_t sourceReference;
    std::int64_t firstFrame;
    std::uint64_t pieceReference;
    friend void PrintTo(const BextCase& c, std::ostream* os) { *os << c.name; }
};

class BextTest : public ::testing::TestWithParam<BextCase> {};

TEST_P(BextTest, ThePieceStartsWhereItsFirstFrameStoodInTheSource) {
    const BextCase& c = GetParam();
    const Bytes source = Bext(c.sourceReference);
    const Bytes wav = WavBuilder().Chunk("bext", source).Fmt(PcmFormat{}).Data(3000).Build();
    const HeaderImage image = Compose(Read(wav), c.firstFrame, 3000);
    const std::vector<Chunk> chunks = ChunksOf(image.bytes);
    ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"bext", "fmt ", "data"}));
    // Starting from the source's own body makes the comparison cover the description, version and
    // UMID too: only the eight bytes at 338 may differ.
    Bytes expected = source;
    for (std::size_t i = 0; i < 8; ++i) {
        expected[338 + i] = static_cast<std::uint8_t>(c.pieceReference >> (8 * i));
    }
    EXPECT_EQ(chunks[0].body, expected);
    // Taking the 3000 frames of 4 bytes off the file leaves its header, whose length must not
    // change: the new reference is as wide as the old.
    EXPECT_EQ(image.bytes.size(), wav.size() - std::size_t{3000} * 4);
}

// The sums cross the 32-bit border: 0xFFFFFF00 + 0x100 leaves a low word of 0 and a high word of
// 1, and a reference that is already past it, 0x5'FFFF'FFFF, becomes 0x6'0000'0001 when 2 is
// added.
INSTANTIATE_TEST_SUITE_P(
    References, BextTest,
    ::testing::Values(BextCase{"firstPiece", 1'000'000, 0, 1'000'000},
                      BextCase{"later", 1'000'000, 2205, 1'002'205},
                      BextCase{"carriesIntoTheHighWord", 0xFFFFFF00U, 0x100, 0x1'0000'0000U},
                      BextCase{"highWordKept", 0x5'FFFF'FFFFU, 2, 0x6'0000'0001U},
                      BextCase{"fromMidnight", 0, 1234, 1234}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BextTest, ABlockFormatStartsAtTheBlockThatHoldsTheFirstFrame) {
    // IMA ADPCM mono, 256-byte blocks of 505 frames.
    Bytes fmt = Cat({Bytes{0x11, 0}, Bytes{1, 0}, Le32(22050), Le32(11100), Bytes{0, 1},
                     Bytes{4, 0}, Bytes{2, 0}, Bytes{0xF9, 0x01}});
    const Bytes wav = WavBuilder()
                          .Chunk("fmt ", fmt)
                          .Chunk("fact", Le32(505 * 4))
                          .Chunk("bext", Bext(100))
                          .Chunk("data", Bytes(std::size_t{256} * 4, 0))
                          .Build();
    // Frame 1000 lies in the second block, which starts at frame 505. A block can not be cut, so
    // the piece begins there and the reference grows by 505, not by 1000.
    const HeaderImage image = Compose(Read(wav), 1000, 2020);
    const std::optional<Chunk> bext = Find(ChunksOf(image.bytes), "bext");
    ASSERT_TRUE(bext.has_value());
    EXPECT_EQ(test::ReadLe64(bext->body, 338), 100U + 505);
}

TEST(IxmlTest, ItsCopiesOfTheTimeReferenceMoveWithTheBextOne) {
    // 4294967000 + 1000 = 4294968000, which is 704 above 2^32: the low fields become 704 and the
    // high ones 1. The sample rate and the description show that other elements stay, and the
    // spaces around the second number go with the old digits.
    const std::string before =
        "<?xml version=\"1.0\"?><BWFXML><SPEED><TIMESTAMP_SAMPLE_RATE>48000"
        "</TIMESTAMP_SAMPLE_RATE><TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0"
        "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI><TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>4294967000"
        "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO></SPEED><BEXT><BWF_TIME_REFERENCE_LOW> 4294967000 "
        "</BWF_TIME_REFERENCE_LOW><BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH>"
        "<BWF_DESCRIPTION>abc</BWF_DESCRIPTION></BEXT></BWFXML>";
    const std::string after =
        "<?xml version=\"1.0\"?><BWFXML><SPEED><TIMESTAMP_SAMPLE_RATE>48000"
        "</TIMESTAMP_SAMPLE_RATE><TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>1"
        "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI><TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>704"
        "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO></SPEED><BEXT><BWF_TIME_REFERENCE_LOW>704"
        "</BWF_TIME_REFERENCE_LOW><BWF_TIME_REFERENCE_HIGH>1</BWF_TIME_REFERENCE_HIGH>"
        "<BWF_DESCRIPTION>abc</BWF_DESCRIPTION></BEXT></BWFXML>";
    // An odd-sized text: the new chunk is padded afresh.
    ASSERT_EQ((after.size() + 1) % 2, 1U);
    // The digits shrink from ten to three, so the chunk gets shorter and everything behind it
    // moves. The JUNK chunk after it shows whether the new size and pad byte are right: a wrong
    // one would lead the walk astray.
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{2, 48000, 24})
                          .Chunk("bext", Bext(4294967000U))
                          .Chunk("iXML", Cat({Text(before), Bytes{0}}))
                          .Chunk("JUNK", Bytes(6, 0))
                          .Data(2000)
                          .Build();
    const std::vector<Chunk> chunks = ChunksOf(Compose(Read(wav), 1000, 2000).bytes);
    ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"fmt ", "bext", "iXML", "JUNK", "data"}));
    EXPECT_EQ(chunks[2].body, Cat({Text(after), Bytes{0}}));
    EXPECT_EQ(test::ReadLe64(chunks[1].body, 338), std::uint64_t{4294967000U} + 1000);
}

struct IxmlCase {
    const char* name;
    std::string source;
    std::string piece;  // of the piece that starts at frame 1000 of a 48 kHz source
    friend void PrintTo(const IxmlCase& c, std::ostream* os) { *os << c.name; }
};

class IxmlFieldTest : public ::testing::TestWithParam<IxmlCase> {};

TEST_P(IxmlFieldTest, EachSpellingOfTheTimeStampMoves) {
    // There is no bext chunk here, so the iXML fields must move on their own.
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{2, 48000, 16})
                          .Chunk("iXML", Text(GetParam().source))
                          .Data(2000)
                          .Build();
    const std::optional<Chunk> ixml = Find(ChunksOf(Compose(Read(wav), 1000, 2000).bytes), "iXML");
    ASSERT_TRUE(ixml.has_value());
    EXPECT_EQ(std::string(ixml->body.begin(), ixml->body.end()), GetParam().piece);
}

// In highWordAddedWhenNeeded, 4294966296 + 1000 is exactly 2^32: the low field becomes 0 and a
// high field is added right behind it to carry the 1. ownRate scales the time stamp by 48048 /
// 48000, while the BWF field counts the file's own frames. Text that is no number, or an element
// without its end tag, is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Fields, IxmlFieldTest,
    ::testing::Values(
        IxmlCase{"wholeCount",
                 "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT>5</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT>",
                 "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT>1005</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT>"},
        // A time stamp counted at 48048 Hz (a pulled-up rate): 1000 frames are 1001 of its.
        IxmlCase{"ownRate",
                 "<TIMESTAMP_SAMPLE_RATE>48048</TIMESTAMP_SAMPLE_RATE>"
                 "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>"
                 "<BWF_TIME_REFERENCE_LOW>0</BWF_TIME_REFERENCE_LOW>",
                 "<TIMESTAMP_SAMPLE_RATE>48048</TIMESTAMP_SAMPLE_RATE>"
                 "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>1001</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>"
                 "<BWF_TIME_REFERENCE_LOW>1000</BWF_TIME_REFERENCE_LOW>"},
        IxmlCase{"highWordAddedWhenNeeded",
                 "<BWF_TIME_REFERENCE_LOW>4294966296</BWF_TIME_REFERENCE_LOW>",
                 "<BWF_TIME_REFERENCE_LOW>0</BWF_TIME_REFERENCE_LOW>"
                 "<BWF_TIME_REFERENCE_HIGH>1</BWF_TIME_REFERENCE_HIGH>"},
        IxmlCase{"notANumber", "<BWF_TIME_REFERENCE_LOW>soon</BWF_TIME_REFERENCE_LOW>",
                 "<BWF_TIME_REFERENCE_LOW>soon</BWF_TIME_REFERENCE_LOW>"},
        IxmlCase{"unclosed", "<BWF_TIME_REFERENCE_LOW>12", "<BWF_TIME_REFERENCE_LOW>12"}),
    [](const auto& param) { return std::string(param.param.name); });

// --- LIST/INFO
// --------------------------------------------------------------------------------------

const Bytes kSourceInfo = List("INFO", {{"INAM", Text("Whole Tape\0"s)},
                                        {"ICMT", Text("side A")},  // no NUL: one is added
                                        {"ISFT", Text("Rec\0"s)}});
// The added NUL turns side A from 6 bytes into 7 and brings a pad byte, so this body is two bytes
// longer than kSourceInfo.
const Bytes kSourceInfoKept = List("INFO", {{"INAM", Text("Whole Tape\0"s)},
                                            {"ICMT", Cat({Text("side A"), Bytes{0}})},
                                            {"ISFT", Text("Rec\0"s)}});

class InfoPlaceTest : public ::testing::TestWithParam<bool> {};

TEST_P(InfoPlaceTest, TheSourceInfoIsKeptInEveryPieceBeforeItsData) {
    const bool afterData = GetParam();
    WavBuilder builder;
    builder.Fmt(PcmFormat{});
    if (!afterData) {
        builder.Chunk("LIST", kSourceInfo);
    }
    builder.Data(1001);
    if (afterData) {
        builder.Chunk("LIST", kSourceInfo);
    }
    builder.Chunk("id3 ", Bytes(20, 'T'));
    const SourceMetadata metadata = Read(builder.Build());
    // A start at 500 would move a time reference or a marker; INFO describes the whole source, so
    // both pieces get the same fields.
    for (const std::int64_t first : {0, 500}) {
        const std::vector<Chunk> chunks = ChunksOf(Compose(metadata, first, 1001).bytes);
        EXPECT_EQ(IdsOf(chunks), (std::vector<std::string>{"fmt ", "LIST/INFO", "data"}));
        ASSERT_EQ(chunks.size(), 3U);
        EXPECT_EQ(chunks[1].body, kSourceInfoKept);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, InfoPlaceTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "AfterTheData" : "Before"; });

TEST(InfoTagsTest, ThePieceTagsReplaceTheSourceFieldsAndAddTheMissingOnes) {
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{})
                          .Chunk("LIST", kSourceInfo)
                          .Chunk("JUNK", Bytes(4, 0))
                          .Data(1000)
                          .Build();
    // The members are title, artist, album and track; they end up as INAM, IART, IPRD and ITRK. An
    // empty string counts as not given.
    const PieceTags tags{"Intro", "The Band", "", 7};
    const std::vector<Chunk> chunks = ChunksOf(Compose(Read(wav), 0, 100, tags).bytes);
    ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"fmt ", "LIST/INFO", "JUNK", "data"}));
    // Replaced in place, added after (each NUL-terminated, padded to an even size); no album
    // given: no IPRD.
    EXPECT_EQ(chunks[1].body, List("INFO", {{"INAM", Text("Intro\0"s)},
                                            {"ICMT", Cat({Text("side A"), Bytes{0}})},
                                            {"ISFT", Text("Rec\0"s)},
                                            {"IART", Cat({Text("The Band"), Bytes{0}})},
                                            {"ITRK", Cat({Text("7"), Bytes{0}})}}));
}

TEST(InfoTagsTest, TagsAloneMakeAnInfoChunkBeforeTheData) {
    const Bytes wav = WavBuilder().Fmt(PcmFormat{}).Data(1000).Build();
    // The source has no list at all, so the composer makes one, with just the three fields that
    // are given and none for the empty artist.
    const HeaderImage image = Compose(Read(wav), 0, 100, PieceTags{"Song", "", "Album", 12});
    const std::vector<Chunk> chunks = ChunksOf(image.bytes);
    ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"fmt ", "LIST/INFO", "data"}));
    EXPECT_EQ(chunks[1].body, List("INFO", {{"INAM", Cat({Text("Song"), Bytes{0}})},
                                            {"IPRD", Cat({Text("Album"), Bytes{0}})},
                                            {"ITRK", Cat({Text("12"), Bytes{0}})}}));
    // The fmt chunk and the data chunk's header are the source's own.
    const Bytes piece(image.bytes.begin(), image.bytes.end());
    // 36 bytes are the 12-byte file head and the 24-byte fmt chunk. The RIFF size among them is
    // still the source's, as composing leaves the sizes to PatchFields.
    EXPECT_EQ(Bytes(piece.begin(), piece.begin() + 36), Bytes(wav.begin(), wav.begin() + 36));
    EXPECT_EQ(Bytes(piece.end() - 8, piece.end()), Bytes(wav.begin() + 36, wav.begin() + 44));
}

// --- Cue markers --------------------------------------------------------------------------------

class MarkerPlaceTest : public ::testing::TestWithParam<bool> {};

TEST_P(MarkerPlaceTest, APieceKeepsTheMarkersInsideItOnItsOwnTimeline) {
    // The points sit on both borders of the piece from 100 to 200: 100 is its first frame and 199
    // its last, while 200 already belongs to the next one.
    const Bytes cue = Cue({{1, 10}, {2, 100}, {3, 199}, {4, 200}});
    // Label 9 has no cue point, so it appears in no piece. Region 2 runs from frame 100 to 600,
    // across the border at 200.
    const Bytes adtl = List("adtl", {{"labl", Label(1, "count-in")},
                                     {"labl", Label(2, "verse")},
                                     {"ltxt", Region(2, 500)},
                                     {"note", Label(3, "breath")},
                                     {"labl", Label(4, "chorus")},
                                     {"labl", Label(9, "nobody's")}});
    WavBuilder builder;
    builder.Fmt(PcmFormat{1, 8000, 16});
    if (!GetParam()) {
        builder.Chunk("cue ", cue).Chunk("LIST", adtl);
    }
    builder.Data(1000);
    if (GetParam()) {
        builder.Chunk("cue ", cue).Chunk("LIST", adtl);
    }
    const SourceMetadata metadata = Read(builder.Build());

    const std::vector<Chunk> middle = ChunksOf(Compose(metadata, 100, 200).bytes);
    ASSERT_EQ(IdsOf(middle), (std::vector<std::string>{"fmt ", "cue ", "LIST/adtl", "data"}));
    EXPECT_EQ(middle[1].body, Cue({{2, 0}, {3, 99}}));
    // The region of 500 frames from frame 100 ends with the piece, 100 frames later.
    EXPECT_EQ(middle[2].body, List("adtl", {{"labl", Label(2, "verse")},
                                            {"ltxt", Region(2, 100)},
                                            {"note", Label(3, "breath")}}));

    // The region that started before the piece starts with it, with its label.
    const std::vector<Chunk> last = ChunksOf(Compose(metadata, 200, 1000).bytes);
    ASSERT_EQ(IdsOf(last), (std::vector<std::string>{"fmt ", "cue ", "LIST/adtl", "data"}));
    // Point 2 itself lies before this piece but is set at frame 0 for the rest of its region, 600
    // - 200 = 400 frames. Point 4 also lands on 0, as it stood on the piece's first frame. By
    // frame 700 the region is over, so the piece checked last has neither.
    EXPECT_EQ(last[1].body, Cue({{2, 0}, {4, 0}}));
    EXPECT_EQ(last[2].body, List("adtl", {{"labl", Label(2, "verse")},
                                          {"ltxt", Region(2, 400)},
                                          {"labl", Label(4, "chorus")}}));

    // No marker inside: no empty cue or adtl chunk.
    EXPECT_EQ(IdsOf(ChunksOf(Compose(metadata, 700, 800).bytes)),
              (std::vector<std::string>{"fmt ", "data"}));
}

INSTANTIATE_TEST_SUITE_P(Places, MarkerPlaceTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "AfterTheData" : "Before"; });

TEST(MarkerPlaceTest, ABlockFormatsPieceEndsWhereTheBlockOfItsEndStarts) {
    // IMA ADPCM, 505 frames a block: a piece cut at frame 4000 holds 7 blocks, 3535 frames.
    const Bytes wav = WavBuilder()
                          .Chunk("fmt ", test::ImaAdpcmFmt())
                          .Chunk("fact", Le32(505 * 20))
                          .Chunk("data", Bytes(std::size_t{256} * 20, 0x11))
                          .Chunk("cue ", Cue({{1, 3600}}))
                          .Build();
    const SourceMetadata metadata = Read(wav);
    // Frame 3600 is below 4000 but in the block that starts at 7 x 505 = 3535, which goes to the
    // second piece whole. The marker goes with it, to frame 65, so the first piece must not hold
    // it.
    EXPECT_EQ(IdsOf(ChunksOf(Compose(metadata, 0, 4000).bytes)),
              (std::vector<std::string>{"fmt ", "fact", "data"}));
    const std::optional<Chunk> second = Find(ChunksOf(Compose(metadata, 4000, 8000).bytes), "cue ");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->body, Cue({{1, 3600 - 3535}}));
}

TEST(MarkerPlaceTest, SmplLoopsMoveToThePieceAndOnlyThoseInsideItStay) {
    // Unlike a region, a loop is not shortened. The first, 960 to 3840, runs past an end of both
    // pieces and is dropped from both; the second lies inside 1600 to 3200 and moves to 100 and
    // 1400.
    const Bytes smpl = test::SmplBody({{0, 960, 3840}, {0, 1700, 3000}});
    const SourceMetadata metadata =
        Read(WavBuilder().Fmt(PcmFormat{1, 8000, 16}).Chunk("smpl", smpl).Data(4800).Build());
    const std::optional<Chunk> first = Find(ChunksOf(Compose(metadata, 0, 1600).bytes), "smpl");
    ASSERT_TRUE(first.has_value());
    // With no loop left the smpl chunk itself stays, unlike an empty cue chunk.
    EXPECT_EQ(first->body, test::SmplBody({}));
    const std::optional<Chunk> second = Find(ChunksOf(Compose(metadata, 1600, 3200).bytes), "smpl");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->body, test::SmplBody({{0, 100, 1400}}));
}

// An ID3v2.3 tag of a title, an artist and an album.
Bytes Id3Tag() {
    Bytes frames;
    for (const auto& [id, text] : std::vector<std::pair<std::string, std::string>>{
             {"TIT2", "Whole Side"}, {"TPE1", "The Band"}, {"TALB", "Live"}}) {
        // Each frame has 10 header bytes, in which the last size byte is enough here, then an
        // encoding byte and the text. The size counts that encoding byte, hence the + 1.
        frames = Cat({frames, Text(id), Bytes{0, 0, 0, static_cast<std::uint8_t>(text.size() + 1)},
                      Bytes{0, 0, 0}, Text(text)});
    }
    // The tag size stores seven bits to a byte, so one byte does only below 128; the three frames
    // take 21 + 19 + 15 = 55 bytes.
    return Cat(
        {Text("ID3"), Bytes{3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(frames.size())}, frames});
}

class Id3PlaceTest : public ::testing::TestWithParam<bool> {};

TEST_P(Id3PlaceTest, TheTagsArtistAndAlbumGoIntoInfoAndTheTagStaysOut) {
    WavBuilder builder;
    builder.Fmt(PcmFormat{1, 8000, 16});
    if (!GetParam()) {
        builder.Chunk("id3 ", Id3Tag());
    }
    builder.Data(1000);
    if (GetParam()) {
        builder.Chunk("id3 ", Id3Tag());
    }
    PieceTags tags;
    // The piece's own title is the one written: Whole Side from the tag appears in no field.
    // Artist and album are not given here, so the tag fills them in, ahead of the title.
    tags.title = "Song";
    const std::vector<Chunk> chunks = ChunksOf(Compose(Read(builder.Build()), 0, 500, tags).bytes);
    ASSERT_EQ(IdsOf(chunks), (std::vector<std::string>{"fmt ", "LIST/INFO", "data"}));
    EXPECT_EQ(chunks[1].body, List("INFO", {{"IART", Cat({Text("The Band"), Bytes{0}})},
                                            {"IPRD", Cat({Text("Live"), Bytes{0}})},
                                            {"INAM", Cat({Text("Song"), Bytes{0}})}}));
}

INSTANTIATE_TEST_SUITE_P(Places, Id3PlaceTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "AfterTheData" : "Before"; });

// --- Trailing chunks that can not be trusted ----------------------------------------------------

TEST(TrailingChunkTest, TheWalkAfterTheDataStopsWhereAChunkCanNotBeFollowed) {
    const Bytes info = List("INFO", {{"INAM", Text("Kept\0"s)}});
    // An odd number of sample bytes, the pad byte left out; INFO; then a chunk that claims more
    // than the file holds, and an INFO chunk that is never reached.
    Bytes wav = WavBuilder()
                    .Fmt(PcmFormat{1, 8000, 8})
                    .UnpaddedChunk("data", Bytes(1001, 0x80))
                    .Chunk("LIST", info)
                    .Chunk("LIST", List("INFO", {{"IART", Text("Lost\0"s)}}))
                    .Build();
    // Offset of the second LIST: file head, fmt chunk, data header, 1001 samples without a pad
    // byte, list header and the 18-byte INFO body, 1071 in all. It is odd because the missing pad
    // byte shifts all that follows, so the walk can not count on even offsets after the data.
    const std::size_t broken = 12 + 24 + 8 + 1001 + 8 + info.size();
    test::WriteLe32(wav, broken + 4, 0x7FFFFFFF);
    const SourceMetadata metadata = Read(wav);
    EXPECT_EQ(metadata.info.size(), 1U);
    const std::optional<Chunk> kept = Find(ChunksOf(Compose(metadata, 0, 10).bytes), "LIST/INFO");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->body, info);

    // Bytes that are no chunk at all right after the data: nothing is kept, nothing fails.
    Bytes garbage = WavBuilder().Fmt(PcmFormat{}).Data(100).Trailer(Bytes(40, 0x01)).Build();
    // Read itself expects ReadSourceMetadata to return true, so this also shows that such bytes
    // are not an error.
    EXPECT_FALSE(Read(garbage).hasInfo);
}

TEST(TrailingChunkTest, AnOversizedTrailingChunkIsPassedOverUnread) {
    const Bytes info = List("INFO", {{"INAM", Text("After\0"s)}});
    // The four bytes of adtl put the first list over kLargestTrailingChunk. It is counted as
    // skipped and gives no markers, but its size field is still followed, or the INFO list behind
    // it would not be found.
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{1, 8000, 8})
                          .Data(100)
                          .Chunk("LIST", Cat({Text("adtl"), Bytes(kLargestTrailingChunk, 0)}))
                          .Chunk("LIST", info)
                          .Build();
    const SourceMetadata metadata = Read(wav);
    EXPECT_EQ(metadata.trailingChunksSkipped, 1);
    EXPECT_FALSE(metadata.hasMarkers);
    EXPECT_TRUE(metadata.hasInfo);
}

TEST(TrailingChunkTest, AReadErrorAfterTheDataIsReported) {
    // A source that fails every read past its header.
    class FailingTail final : public ByteSource {
      public:
        explicit FailingTail(Bytes bytes) : source_(std::move(bytes)) {}
        std::int64_t ReadAt(std::int64_t offset, void* buffer, std::size_t size) override {
            // Only the start of a read is checked. The 400 sample bytes end at 444, so a read of
            // the LIST after them fails, while reads that begin in the 44-byte header succeed.
            return offset >= 100 ? -1 : source_.ReadAt(offset, buffer, size);
        }
        std::int64_t Size() override { return source_.Size(); }
        int SystemError() const override { return 5; }

      private:
        MemorySource source_;
    };
    const Bytes wav = WavBuilder().Fmt(PcmFormat{}).Data(100).Chunk("LIST", kSourceInfo).Build();
    // The layout is taken from the intact bytes, so that the failure comes from ReadSourceMetadata
    // and not from the probe before it.
    const SourceMetadata plain = Read(wav);
    FailingTail source(wav);
    SourceMetadata metadata;
    EXPECT_FALSE(ReadSourceMetadata(source, plain.layout, metadata));
    EXPECT_EQ(source.SystemError(), 5);
}

// --- Layout of the image: where the writer sets the sizes ---------------------------------------

TEST(ImageLayoutTest, AFloatPieceCountsItsFramesInTheFactChunkItMoved) {
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{2, 48000, 32, 3}, 18)
                          .Chunk("fact", Le32(4000))
                          .Chunk("bext", Bext(0))
                          .Data(4000)
                          .Chunk("LIST", kSourceInfo)
                          .Build();
    const SourceMetadata metadata = Read(wav);
    ASSERT_GE(metadata.layout.nFactOffset, 0);
    const HeaderImage image = Compose(metadata, 0, 2000);
    const std::vector<Chunk> chunks = ChunksOf(image.bytes);
    ASSERT_EQ(IdsOf(chunks),
              (std::vector<std::string>{"fmt ", "fact", "bext", "LIST/INFO", "data"}));
    // The count follows the 12-byte file head, the fmt chunk of 8 + 18 bytes and the fact chunk's
    // own 8-byte header, at offset 46.
    ASSERT_EQ(image.layout.nFactOffset, 12 + 8 + 18 + 8);

    // The writer's fields over the image: the frames of the first 16000 sample bytes, counted
    // from the source's data start although the image is longer than the source's header.
    const std::int64_t dataFrom = metadata.layout.nHeaderSize;
    const HeaderFields fields = PieceImageFields(image, metadata, 0, dataFrom,
                                                 std::int64_t{2000} * 8, metadata.layout.nDataEnd);
    Bytes piece(image.bytes.begin(), image.bytes.end());
    // The whole image is patched at once, from offset 0 of the piece. nFactOffset must therefore
    // be an offset in the new image, where the check below reads the count.
    PatchFields(fields, 0, reinterpret_cast<char*>(piece.data()),
                static_cast<std::int64_t>(piece.size()));
    EXPECT_EQ(test::ReadLe32(piece, static_cast<std::size_t>(image.layout.nFactOffset)), 2000U);
    // The image ends with the data chunk's header, so its last four bytes are the data size: 2000
    // frames of 8 bytes. The RIFF size covers image and samples less the first 8 bytes.
    EXPECT_EQ(test::ReadLe32(piece, piece.size() - 4), 16000U);
    EXPECT_EQ(test::ReadLe32(piece, 4), piece.size() + 16000 - 8);
}

TEST(ImageLayoutTest, AnRf64SourceKeepsItsDs64ChunkFirst) {
    // One table entry takes 12 bytes after the 28 fixed ones, which makes the ds64 body 40 bytes
    // long.
    const std::vector<test::Ds64TableEntry> table{{"LIST", 12}};
    const Bytes wav = WavBuilder()
                          .Rf64("RF64", table)
                          .Chunk("bext", Bext(7))
                          .Fmt(PcmFormat{})
                          .Data(2000)
                          .Chunk("cue ", Cue({{1, 1500}}))
                          .Build();
    const SourceMetadata metadata = Read(wav);
    // From frame 1000 the time reference 7 becomes 1007 and the marker at 1500 goes to 500. The
    // title and track number make a new INFO list, and the cue chunk that stood after the data now
    // comes before it.
    const HeaderImage image = Compose(metadata, 1000, 2000, PieceTags{"B", "", "", 2});
    const std::vector<Chunk> chunks = ChunksOf(image.bytes);
    ASSERT_EQ(IdsOf(chunks),
              (std::vector<std::string>{"ds64", "bext", "fmt ", "LIST/INFO", "cue ", "data"}));
    EXPECT_EQ(image.layout.nDs64Offset, 12);
    // The ds64 chunk, its table included, is the source's.
    EXPECT_EQ(Bytes(image.bytes.begin(), image.bytes.begin() + 12 + 8 + 40),
              Bytes(wav.begin(), wav.begin() + 12 + 8 + 40));
    EXPECT_EQ(test::ReadLe64(chunks[1].body, 338), 1007U);
    EXPECT_EQ(chunks[4].body, Cue({{1, 500}}));

    // A piece that fits 32 bits becomes plain RIFF, its ds64 chunk JUNK.
    const HeaderFields fields = PieceImageFields(
        image, metadata, 0, metadata.layout.nHeaderSize + 4000, 4000, metadata.layout.nDataEnd);
    Bytes piece(image.bytes.begin(), image.bytes.end());
    PatchFields(fields, 0, reinterpret_cast<char*>(piece.data()),
                static_cast<std::int64_t>(piece.size()));
    EXPECT_EQ(std::string(piece.begin(), piece.begin() + 4), "RIFF");
    // The chunk is renamed and not taken out, so the offsets of the chunks after it stay as
    // composed.
    EXPECT_EQ(std::string(piece.begin() + 12, piece.begin() + 16), "JUNK");
    EXPECT_EQ(test::ReadLe32(piece, piece.size() - 4), 4000U);
}

TEST(ImageLayoutTest, AnOddChunkWithoutItsPadByteIsPaddedWhenTheHeaderIsComposed) {
    const Bytes wav = WavBuilder()
                          .Fmt(PcmFormat{})
                          .Chunk("bext", Bext(0))
                          .UnpaddedChunk("odd ", Bytes(3, 'o'))
                          .Data(100)
                          .Build();
    // The start at frame 10 moves the bext reference, so the header is put together anew. The odd
    // chunk ends at 12 + 24 + 610 + 8 + 3 = 657 and needs one pad byte to bring data to 658;
    // ChunksOf checks that offset. A source with nothing to change keeps the gap, as
    // PlainSourceTest expects.
    const std::vector<Chunk> chunks = ChunksOf(Compose(Read(wav), 10, 100).bytes);
    EXPECT_EQ(IdsOf(chunks), (std::vector<std::string>{"fmt ", "bext", "odd ", "data"}));
    EXPECT_EQ(chunks[2].body, Bytes(3, 'o'));
}

}  // namespace
}  // namespace korvane
