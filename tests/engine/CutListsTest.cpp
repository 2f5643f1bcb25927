// Cue sheets, label files and plain lists read into pieces, and marks written back as lists.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/CutLists.h"

namespace korvane {
namespace {

// Feeds small in-memory cue sheets, label files and position lists to the readers and compares the
// pieces that come back with frame numbers worked out by hand. ReadCutList tells the kind of list
// from its text, while the refusal tests mostly call one reader directly, so that the expected
// error comes from that reader. Context supplies the rate, length, source name and gap mode, At
// turns a cue time into frames, and Cuts strips the pieces down to what is compared. The writers
// are checked by reading their output back. The tests share only constants, so they can run in any
// order.
constexpr std::uint32_t kRate = 44100;
constexpr std::int64_t kSecond = kRate;                  // frames in a second
// The division leaves no remainder at 44.1 kHz, so expected positions are exact. A kRate that 75
// does not divide would truncate here, while the cue reader rounds to the nearest frame.
constexpr std::int64_t kFramesPerCueFrame = kRate / 75;  // 588
// 26,460,000 frames. Cue time 10:00:00 falls exactly on this end and 10:00:01 lies 588 frames past
// it; the refusal cases rely on both, so changing the length means changing those sheets.
constexpr std::int64_t kTotal = 600LL * kRate;           // ten minutes

// A piece as the tests compare it.
struct Cut {
    // The range is half-open: end is the first frame after the piece, so pieces that touch share a
    // number, as in [0, 100) and [100, 400).
    std::int64_t first;
    std::int64_t end;
    std::string label;
    // Compares range and label together, so a right cut with a wrong name still fails.
    bool operator==(const Cut&) const = default;
    friend void PrintTo(const Cut& c, std::ostream* os) {
        *os << "[" << c.first << ", " << c.end << ") \"" << c.label << "\"";
    }
};

// Drops the tags, which is why tests that care about title, performer, album or track number look
// at list->pieces as well.
std::vector<Cut> Cuts(const std::vector<ListedPiece>& pieces) {
    std::vector<Cut> cuts;
    cuts.reserve(pieces.size());
    for (const ListedPiece& piece : pieces) {
        cuts.push_back({piece.firstFrame, piece.endFrame, piece.label});
    }
    return cuts;
}

// mm:ss:ff at 44.1 kHz.
constexpr std::int64_t At(std::int64_t minutes, std::int64_t seconds, std::int64_t frames) {
    // At(3, 0, 10) is 180 * 44100 + 10 * 588 = 7,943,880. The arguments are 64-bit, so the sum is
    // worked out in 64 bits although kRate has only 32.
    return (minutes * 60 + seconds) * kRate + frames * kFramesPerCueFrame;
}

// The defaults name the file that kAlbum's FILE line names and put gaps at the end of the track
// before. Tests about file matching or gap modes pass their own values.
CutListContext Context(const std::string& sourcePath = "/music/Album.wav",
                       PregapMode pregap = PregapMode::kAppend) {
    return {kRate, kTotal, sourcePath, pregap};
}

// --- Cue sheets ---------------------------------------------------------------------------------

constexpr const char* kAlbum = R"(REM GENRE Rock
PERFORMER "The Band"
TITLE "Greatest"
FILE "Album.wav" WAVE
  TRACK 01 AUDIO
    TITLE "Intro"
    INDEX 01 00:02:00
  TRACK 02 AUDIO
    TITLE "Second / Song"
    PERFORMER "Guest"
    INDEX 01 03:00:10
  track 03 audio
    title Unquoted words
    index 01 05:30:74
)";

// The sheet mixes quoted and bare titles, upper and lower case commands, and a slash inside a
// title that must come through unchanged, since labels are not yet file names here.
TEST(CueSheetTest, CutsFromEachIndexOneToTheNextWithTheAlbumsTags) {
    const Parsed<CutList> list = ReadCutList(kAlbum, Context());
    ASSERT_TRUE(list) << FailureText(list.Error());
    // Track 1's INDEX 01 stands at two seconds, frame 88,200, yet its piece starts at 0, so no
    // audio is lost at the front. The last piece runs to the end of the data, because no later
    // index closes it.
    EXPECT_EQ(list->kind, CutListKind::kCueSheet);
    // The audio before track 1's INDEX 01 is track 1's.
    EXPECT_EQ(Cuts(list->pieces), (std::vector<Cut>{{0, At(3, 0, 10), "Intro"},
                                                    {At(3, 0, 10), At(5, 30, 74), "Second / Song"},
                                                    {At(5, 30, 74), kTotal, "Unquoted words"}}));
    // Track 2 names its own performer, which must win over the album's; the album title comes from
    // the TITLE line above the first TRACK.
    const PieceTags& second = list->pieces[1].tags;
    EXPECT_EQ(second.title, "Second / Song");
    EXPECT_EQ(second.performer, "Guest");
    EXPECT_EQ(second.album, "Greatest");
    EXPECT_EQ(second.trackNumber, 2);
    EXPECT_EQ(list->pieces[2].tags.performer, "The Band");  // the album's, where none is named
    EXPECT_TRUE(list->notes.empty());
}

TEST(CueSheetTest, MapsSeventyFifthsExactlyWhereTheRateAllowsAndToTheNearestFrameElsewhere) {
    // The indexes lie one and two 75ths after 62 seconds. Taking both shows whether an error in a
    // single 75th is carried on to the next.
    const std::string sheet =
        "FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
        "INDEX 01 01:02:01\nTRACK 03 AUDIO\nINDEX 01 01:02:02\n";
    // At 48 kHz a 75th is 640 frames, so the positions are exact. At 8 kHz it is 106.67: the first
    // rounds to 107 and the second to 213, not 214, so the whole time has to be rounded once
    // rather than a rounded 75th multiplied.
    const struct {
        std::uint32_t rate;
        std::int64_t second;
        std::int64_t third;
    } cases[] = {
        {48000, 62 * 48000 + 640, 62 * 48000 + 1280},
        {88200, 62 * 88200 + 1176, 62 * 88200 + 2352},
        {96000, 62 * 96000 + 1280, 62 * 96000 + 2560},
        {192000, 62 * 192000 + 2560, 62 * 192000 + 5120},
        {8000, 62 * 8000 + 107, 62 * 8000 + 213},  // 106.67 and 213.33 samples
    };
    for (const auto& c : cases) {
        // The length is 100 seconds at each rate, which keeps the last index, a little past 62
        // seconds, inside the data.
        const Parsed<CutList> list = ReadCueSheet(sheet, {c.rate, 100LL * c.rate, "a.wav"});
        ASSERT_TRUE(list) << c.rate << ": " << FailureText(list.Error());
        ASSERT_EQ(list->pieces.size(), 3U);
        EXPECT_EQ(list->pieces[1].firstFrame, c.second) << c.rate;
        EXPECT_EQ(list->pieces[2].firstFrame, c.third) << c.rate;
    }
}

// Tracks 1, 2 and 4 have a gap between INDEX 00 and INDEX 01, and track 3 has none. That covers a
// gap at the very start, gaps between tracks and a track that must come out without an extra
// piece.
constexpr const char* kGaps = R"(FILE "Album.wav" WAVE
  TRACK 01 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:00:32
  TRACK 02 AUDIO
    INDEX 00 02:58:00
    INDEX 01 03:00:00
  TRACK 03 AUDIO
    INDEX 01 05:00:00
  TRACK 04 AUDIO
    INDEX 00 07:00:00
    INDEX 01 07:02:00
)";

struct PregapCase {
    PregapMode mode;
    // First frame and end frame of each piece, the end not included.
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    std::vector<std::int32_t> tracks;  // 0: a gap of its own
    friend void PrintTo(const PregapCase& c, std::ostream* os) { *os << static_cast<int>(c.mode); }
};

class PregapTest : public ::testing::TestWithParam<PregapCase> {};

// Ranges and track numbers are collected side by side and compared as whole lists, so a missing or
// additional piece fails as well as a shifted one.
TEST_P(PregapTest, PutsEachGapWhereTheModeSays) {
    const Parsed<CutList> list = ReadCutList(kGaps, Context("Album.wav", GetParam().mode));
    ASSERT_TRUE(list) << FailureText(list.Error());
    std::vector<std::pair<std::int64_t, std::int64_t>> pieces;
    std::vector<std::int32_t> tracks;
    for (const ListedPiece& piece : list->pieces) {
        pieces.emplace_back(piece.firstFrame, piece.endFrame);
        tracks.push_back(piece.tags.trackNumber);
    }
    EXPECT_EQ(pieces, GetParam().pieces);
    EXPECT_EQ(tracks, GetParam().tracks);
}

// The gap before track 2 runs from 2:58 to 3:00. Append cuts at 3:00, so track 1 keeps it; prepend
// cuts at 2:58, so track 2 gets it; split cuts at both. With three gaps, split gives seven pieces
// instead of four. The gap before track 1 has no track ahead of it, so append and prepend both
// leave it in track 1.
INSTANTIATE_TEST_SUITE_P(Modes, PregapTest,
                         ::testing::Values(PregapCase{PregapMode::kAppend,
                                                      {{0, At(3, 0, 0)},
                                                       {At(3, 0, 0), At(5, 0, 0)},
                                                       {At(5, 0, 0), At(7, 2, 0)},
                                                       {At(7, 2, 0), kTotal}},
                                                      {1, 2, 3, 4}},
                                           PregapCase{PregapMode::kPrepend,
                                                      {{0, At(2, 58, 0)},
                                                       {At(2, 58, 0), At(5, 0, 0)},
                                                       {At(5, 0, 0), At(7, 0, 0)},
                                                       {At(7, 0, 0), kTotal}},
                                                      {1, 2, 3, 4}},
                                           PregapCase{PregapMode::kSplit,
                                                      {{0, At(0, 0, 32)},
                                                       {At(0, 0, 32), At(2, 58, 0)},
                                                       {At(2, 58, 0), At(3, 0, 0)},
                                                       {At(3, 0, 0), At(5, 0, 0)},
                                                       {At(5, 0, 0), At(7, 0, 0)},
                                                       {At(7, 0, 0), At(7, 2, 0)},
                                                       {At(7, 2, 0), kTotal}},
                                                      {0, 1, 0, 2, 3, 0, 4}}));

// Track 3 straddles the files: its INDEX 00 is in side A and its INDEX 01 in side B. It counts as
// a track of side B, where its INDEX 01 lies. The numbers at the right are the sheet's lines,
// which the expected notes quote, so adding a line means updating the notes.
constexpr const char* kTwoSides =
    "FILE \"Side A.wav\" WAVE\n"      // 1
    "  TRACK 01 AUDIO\n"              // 2
    "    INDEX 01 00:00:00\n"         // 3
    "  TRACK 02 AUDIO\n"              // 4
    "    INDEX 01 04:00:00\n"         // 5
    "  TRACK 03 AUDIO\n"              // 6
    "    INDEX 00 08:00:00\n"         // 7
    "FILE \"sub/Side B.wav\" WAVE\n"  // 8
    "    INDEX 01 00:00:00\n"         // 9
    "  TRACK 04 AUDIO\n"              // 10
    "    INDEX 01 03:00:00\n";        // 11

// A FILE is matched to the source by its last path component, so "sub/Side B.wav" fits
// "/tapes/Side B.wav". Labels are empty because the sheet has no TITLE. Both sides are given the
// same ten minutes, so the last piece ends at kTotal whichever side is cut.
TEST(CueSheetTest, CutsOnlyTheTracksOfTheFileNamingTheSource) {
    struct Case {
        const char* source;
        PregapMode mode;
        std::vector<Cut> cuts;
        // A piece of text that must occur somewhere in the notes; null leaves the notes unchecked.
        const char* note;
    };
    const Case cases[] = {
        {"/tapes/Side B.wav",
         PregapMode::kAppend,
         {{0, At(3, 0, 0), ""}, {At(3, 0, 0), kTotal, ""}},
         "cut the tracks of FILE \"sub/Side B.wav\" (line 8); left out: FILE \"Side A.wav\" "
         "(line 1, tracks 1, 2)"},
        {"SIDE b.WAV",
         PregapMode::kAppend,  // no exact match: letter case is ignored
         {{0, At(3, 0, 0), ""}, {At(3, 0, 0), kTotal, ""}},
         nullptr},
        {"Side A.wav",
         PregapMode::kAppend,
         {{0, At(4, 0, 0), ""}, {At(4, 0, 0), kTotal, ""}},
         "left out: FILE \"sub/Side B.wav\" (line 8, tracks 3, 4)"},
        // The gap before track 3 lies at the end of side A: split makes it a piece of its own;
        // prepend can not move it into side B.
        {"Side A.wav",
         PregapMode::kSplit,
         {{0, At(4, 0, 0), ""}, {At(4, 0, 0), At(8, 0, 0), ""}, {At(8, 0, 0), kTotal, ""}},
         nullptr},
        {"Side A.wav",
         PregapMode::kPrepend,
         {{0, At(4, 0, 0), ""}, {At(4, 0, 0), kTotal, ""}},
         "the gap before track 3 stays in track 2"},
        {"Other.wav",
         PregapMode::kAppend,  // none named: the first FILE
         {{0, At(4, 0, 0), ""}, {At(4, 0, 0), kTotal, ""}},
         "FILE \"Side A.wav\" (line 1)"},
    };
    for (const Case& c : cases) {
        const Parsed<CutList> list = ReadCutList(kTwoSides, Context(c.source, c.mode));
        ASSERT_TRUE(list) << c.source << ": " << FailureText(list.Error());
        EXPECT_EQ(Cuts(list->pieces), c.cuts) << c.source;
        if (c.note != nullptr) {
            // The notes are joined before the search, so a case depends neither on their order nor
            // on how many there are.
            std::string notes;
            for (const std::string& note : list->notes) {
                notes += note + "\n";
            }
            EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
        }
    }
}

TEST(CueSheetTest, PrefersTheExactSpellingOfTheFileName) {
    // Both FILE names fit once case is ignored, and the wrong one comes first. A reader that took
    // the first loose match would return tracks 1 and 2, two pieces instead of one.
    const std::string sheet =
        "FILE \"song.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
        "INDEX 01 00:10:00\nFILE \"Song.wav\" WAVE\nTRACK 03 AUDIO\nINDEX 01 00:00:00\n";
    const Parsed<CutList> list = ReadCueSheet(sheet, Context("Song.wav"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->pieces.size(), 1U);
    EXPECT_EQ(list->pieces[0].tags.trackNumber, 3);
}

// UTF-8 text (of up to three bytes a character, or a pair for U+1F3B5) as UTF-16 with its byte
// order mark.
std::string Utf16(const std::string& text, bool bigEndian) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            units.push_back(byte);
        } else if (byte < 0xE0) {
            // The bytes C3 A9 give 3 << 6 | 0x29 = 0xE9. Masking with 0x3F also removes the sign
            // bits a negative char brings along when it is widened.
            units.push_back(static_cast<char16_t>((byte & 0x1F) << 6 | (text[++i] & 0x3F)));
        } else if (byte == 0xF0) {
            // Not a general decoder: a lead byte of F0 is taken to be U+1F3B5 whatever follows. A
            // test with another four-byte character needs real decoding here. Skipping three
            // bytes, with the loop's own step, passes all four.
            units += u"\U0001F3B5";
            i += 3;
        } else {
            // E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC. The result fits one unit, so no
            // surrogate pair is needed.
            const int high = (byte & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F);
            units.push_back(static_cast<char16_t>(high));
            i += 2;
        }
    }
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : units) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        // The braces build a string of exactly these two characters; parentheses would mean a
        // count and a fill character. ASCII text yields a zero byte in each unit, so the result
        // has to be handled by its length, never as a C string.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// The same sheet is sent through each encoding and the title must come out as the same kind of
// UTF-8 text. The CR LF line ends must not leave a carriage return in it.
TEST(CueSheetTest, ReadsUtf8WithOrWithoutAByteOrderMarkAndWindows1252Otherwise) {
    const std::string body =
        "FILE \"Album.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"%\"\r\n    INDEX 01 "
        "00:00:00\r\n";
    // Puts the title's raw bytes in place of the one '%' in the sheet, so everything around it
    // stays plain ASCII and only the title can reveal a wrong decoding.
    const auto titled = [&](const std::string& title) {
        std::string text = body;
        text.replace(text.find('%'), 1, title);
        return text;
    };
    // In the third case a lone E9 is not valid UTF-8, so the bytes are read as Windows-1252, where
    // 80 is the euro sign and 96 an en dash. The fourth shows that a UTF-8 mark does not settle
    // the matter: the text must also be valid.
    const struct {
        std::string bytes;
        const char* title;
    } cases[] = {
        {titled("Caf\xC3\xA9 \xE2\x82\xAC"), "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"\xEF\xBB\xBF" + titled("Caf\xC3\xA9"), "Caf\xC3\xA9"},
        {titled("Caf\xE9 \x80 \x96"), "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93"},
        {"\xEF\xBB\xBF" + titled("\xE9"), "\xC3\xA9"},  // a mark, but not UTF-8 after all
        {Utf16(titled("\xC3\xA9 \xF0\x9F\x8E\xB5"), false), "\xC3\xA9 \xF0\x9F\x8E\xB5"},
        {Utf16(titled("\xC3\xA9"), true), "\xC3\xA9"},
    };
    for (const auto& c : cases) {
        const Parsed<CutList> list = ReadCutList(c.bytes, Context());
        ASSERT_TRUE(list) << FailureText(list.Error());
        // at() throws on an empty list, which fails the test instead of reading past the end.
        EXPECT_EQ(list->pieces.at(0).label, c.title);
    }
}

struct RefusalCase {
    const char* text;
    // Counted from 1; 0 means that the list as a whole is refused and no single line is to blame.
    std::int32_t line;
    // Only a part of the message, enough to tell which rule refused the text without fixing the
    // full wording.
    const char* says;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.text; }
};

class CueRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The line is checked as a field of the error, apart from the detail text, since a caller may use
// either.
TEST_P(CueRefusalTest, NamesTheLine) {
    const Parsed<CutList> list = ReadCueSheet(GetParam().text, Context());
    ASSERT_FALSE(list);
    EXPECT_EQ(list.Error().line, GetParam().line) << FailureText(list.Error());
    EXPECT_NE(list.Error().detail.find(GetParam().says), std::string::npos)
        << FailureText(list.Error());
}

// The line reported is the one that breaks the rule, as with the fifth, where 05:00 follows 10:00.
// A track that lacks INDEX 01 is reported at its own TRACK line, not where the next track reveals
// the lack. Equal times are refused like falling ones, because the track between them would be
// empty.
INSTANTIATE_TEST_SUITE_P(
    Sheets, CueRefusalTest,
    ::testing::Values(
        RefusalCase{"FILE a.wav WAVE\nTRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\n"
                    "INDEX 01 00:05:00\n",
                    5, "comes before the INDEX on line 3"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nINDEX 01 00:10:00\n", 4,
                    "repeats"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 00 00:10:00\n"
                    "INDEX 01 00:09:00\n",
                    5, "comes before"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 10:00:01\n", 4,
                    "past the end of the data"},
        // a track starting at the end would be empty
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\nINDEX 01 10:00:00\n", 4,
                    "at the end of the data"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:60:00\n", 2, "seconds run from 00 to 59"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:00:75\n", 2, "00 to 74"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 0:00\n", 2, "mm:ss:ff"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 -1:00:00\n", 2, "mm:ss:ff"},
        RefusalCase{"TRACK 01 AUDIO\nTITLE x\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n", 1,
                    "track 1 has no INDEX 01"},
        RefusalCase{"FILE a.wav WAVE\nINDEX 01 00:00:00\n", 2, "before any TRACK"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:00:00\nINDEX 01 00:01:00\n", 3,
                    "already has INDEX 01 (line 2)"},
        RefusalCase{"TRACK AUDIO\nINDEX 01 00:00:00\n", 1, "TRACK needs its number"},
        RefusalCase{"TRACK 01 AUDIO\nINDEX 01 00:02:00\nINDEX 00 00:00:00\n", 3,
                    "INDEX 00 stands after"}));

TEST(CueSheetTest, NamesItsGapModesInWords) {
    EXPECT_EQ(ParsePregapMode("append"), PregapMode::kAppend);
    EXPECT_EQ(ParsePregapMode("prepend"), PregapMode::kPrepend);
    EXPECT_EQ(ParsePregapMode("split"), PregapMode::kSplit);
    // The mode words are matched exactly, unlike cue commands, whose case is ignored.
    EXPECT_FALSE(ParsePregapMode("Split"));
}

TEST(CueSheetTest, RefusesASheetWithoutTracks) {
    // A FILE line alone gives nothing to cut, and an empty list of pieces would hide that from the
    // caller.
    EXPECT_FALSE(ReadCueSheet("FILE \"a.wav\" WAVE\n", Context()));
    EXPECT_FALSE(ReadCueSheet("FILE \"a.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n",
                              {0, kTotal, "a.wav"}));  // no rate to place it by
}

// --- Label files --------------------------------------------------------------------------------

TEST(LabelFileTest, PointLabelsCutTheWholeFileAtEachPoint) {
    // Comma decimals, CR LF line ends and the spectral lines of an editor are all read.
    const Parsed<CutList> list = ReadCutList(
        "1.5\t1.5\tVerse\r\n\\\t100.0\t2000.0\r\n3,25\t3,25\tChorus\r\n600\t600\t\r\n", Context());
    // At 44.1 kHz, 1.5 s is frame 66,150 and 3.25 s is 143,325. Since each label starts and ends
    // at the same time, the labels act as cuts through the whole file, and the audio before the
    // first becomes a piece without a name.
    ASSERT_TRUE(list) << FailureText(list.Error());
    EXPECT_EQ(list->kind, CutListKind::kLabels);
    // The point at the very end adds no empty piece.
    EXPECT_EQ(
        Cuts(list->pieces),
        (std::vector<Cut>{{0, 66150, ""}, {66150, 143325, "Verse"}, {143325, kTotal, "Chorus"}}));
    EXPECT_EQ(list->pieces[2].tags.title, "Chorus");
    // The number counts pieces, not labels: Chorus is the second label but the third piece, after
    // the unnamed one at the front.
    EXPECT_EQ(list->pieces[2].tags.trackNumber, 3);
}

// One true region is enough to change how the file is read: the audio before 1 s and between 4.5 s
// and 6 s belongs to no piece. Regions may touch, as A and B do at 2 s. The point at 8 s has no
// end of its own, so it runs to the end of the data.
TEST(LabelFileTest, RegionLabelsCutExactlyTheirRegions) {
    const Parsed<CutList> list =
        ReadCutList("1.000000\t2.000000\tA\n2\t4.5\tB\n6\t7\tC\n8\t8\tPoint\n", Context());
    ASSERT_TRUE(list) << FailureText(list.Error());
    EXPECT_EQ(Cuts(list->pieces), (std::vector<Cut>{{kSecond, 2 * kSecond, "A"},
                                                    {2 * kSecond, 198450, "B"},
                                                    {6 * kSecond, 7 * kSecond, "C"},
                                                    {8 * kSecond, kTotal, "Point"}}));
}

TEST(LabelFileTest, ALineOfTwoTimesIsARegion) {
    // The first line has no text field at all, so its piece has an empty label: 10.5 s is frame
    // 463,050 and 20.5 s is 904,050.
    const Parsed<CutList> list = ReadCutList("10.5\t20.5\n30\t40\tB\n", Context());
    ASSERT_TRUE(list) << FailureText(list.Error());
    EXPECT_EQ(list->kind, CutListKind::kLabels);
    EXPECT_EQ(Cuts(list->pieces),
              (std::vector<Cut>{{463050, 904050, ""}, {30 * kSecond, 40 * kSecond, "B"}}));
}

TEST(LabelFileTest, RefusesLabelsOutOfOrderOverlappingOrOutsideTheData) {
    // Sharing a border is allowed but overlapping is not: B at 1.5 s lies inside A, which ends at
    // 2 s. A line with a single time is refused, as it could not be told from a position in a
    // plain list.
    const RefusalCase cases[] = {
        {"1\t2\tA\n1.5\t3\tB\n", 2, "inside the region on line 1"},
        {"3\t4\tA\n1\t2\tB\n", 2, "comes before the label on line 1"},
        {"2\t2\tA\n1\t1\tB\n", 2, "comes before"},
        {"2\t2\tA\n2\t2\tB\n", 2, "repeats"},
        {"1\t600.1\tA\n", 1, "past the end"},
        {"2\t1\tA\n", 1, "ends before it starts"},
        {"1\t2\tA\nx\t3\tB\n", 2, "not seconds"},
        {"1\t2\tA\n5\n", 2, "start TAB end TAB text"},
    };
    for (const RefusalCase& c : cases) {
        // Calls the label reader itself, so that a malformed line meets its rules and is not first
        // taken for another kind of list.
        const Parsed<CutList> list = ReadLabelFile(c.text, Context());
        ASSERT_FALSE(list) << c.text;
        EXPECT_EQ(list.Error().line, c.line) << FailureText(list.Error());
        EXPECT_NE(list.Error().detail.find(c.says), std::string::npos) << FailureText(list.Error());
    }
}

// --- Plain lists and marks ----------------------------------------------------------------------

TEST(PlainListTest, CutsAtEachPositionInAnySpelling) {
    // Covers minutes and seconds, a fraction, a frame count with the suffix s, and the word end.
    // 1:00.5 is 60.5 * 44100 = 2,668,050. Comment lines and blank lines are skipped, blanks around
    // a label are trimmed, and end lies on the end of the data, so it adds no piece.
    const Parsed<CutList> list = ReadCutList(
        "# positions\n\n0:30\tIntro\n  1:00.5 \t Verse one \n13230000s\nend\n", Context());
    ASSERT_TRUE(list) << FailureText(list.Error());
    EXPECT_EQ(list->kind, CutListKind::kPlainList);
    EXPECT_EQ(Cuts(list->pieces), (std::vector<Cut>{{0, 30 * kSecond, ""},
                                                    {30 * kSecond, 2668050, "Intro"},
                                                    {2668050, 13230000, "Verse one"},
                                                    {13230000, kTotal, ""}}));
}

TEST(PlainListTest, RefusesPositionsThatDoNotRiseOrLieOutside) {
    const RefusalCase cases[] = {
        {"10\n5\n", 2, "comes before the position on line 1"},
        {"10\n\n0:10\n", 3, "repeats"},
        {"600.1\n", 1, "outside the data"},
        {"1:75\n", 1, "seconds run from 00 to 59"},
        {"", 0, "holds no position"},
        {"# nothing yet\n\n  \n", 0, "holds no position"},
    };
    for (const RefusalCase& c : cases) {
        const Parsed<CutList> list = ReadPlainList(c.text, Context());
        ASSERT_FALSE(list) << c.text;
        EXPECT_EQ(list.Error().line, c.line) << FailureText(list.Error());
        EXPECT_NE(list.Error().detail.find(c.says), std::string::npos) << FailureText(list.Error());
    }
}

TEST(PiecesOfMarksTest, CutsAtEachMarkAndLeavesOutEmptyEnds) {
    // Returns no pieces after a refusal, so the comparison fails as well and the failed result is
    // never dereferenced.
    const auto cuts = [](const std::vector<Mark>& marks) {
        const auto pieces = PiecesOfMarks(marks, 1000);
        EXPECT_TRUE(pieces) << FailureText(pieces.Error());
        return pieces ? Cuts(*pieces) : std::vector<Cut>{};
    };
    EXPECT_EQ(cuts({}), (std::vector<Cut>{{0, 1000, ""}}));
    EXPECT_EQ(cuts({{100, "a"}, {400, "b"}}),
              (std::vector<Cut>{{0, 100, ""}, {100, 400, "a"}, {400, 1000, "b"}}));
    // A mark at 0 leaves nothing before it and a mark at the end nothing after it. Both are
    // accepted, but the label of the one at the end is lost with its empty piece.
    EXPECT_EQ(cuts({{0, "a"}, {1000, "end"}}), (std::vector<Cut>{{0, 1000, "a"}}));

    // Marks have no text lines, so the error's line holds the mark's place counted from 1: the
    // second of two equal marks is the one refused.
    const auto refusal = PiecesOfMarks({{100, ""}, {100, ""}}, 1000);
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.Error().line, 2);
    // The bounds are inclusive: 1000 is a valid mark in data of 1000 frames, while 1001 and -1 are
    // not.
    EXPECT_EQ(PiecesOfMarks({{1001, ""}}, 1000).Error().line, 1);
    EXPECT_EQ(PiecesOfMarks({{-1, ""}}, 1000).Error().line, 1);
    EXPECT_FALSE(PiecesOfMarks({}, 0));  // no data, no piece
}

// Leading lines that decide nothing, such as REM or a spectral line starting with a backslash, are
// passed over. Two plain numbers in seconds make a label line; 1:30 is not one, so that line makes
// a plain list despite its three fields. Empty text counts as a plain list, whose reader then
// refuses it for holding no position.
TEST(SniffCutListTest, TellsTheKindsApart) {
    EXPECT_EQ(SniffCutList("REM x\n  file \"a.wav\" WAVE\n"), CutListKind::kCueSheet);
    EXPECT_EQ(SniffCutList("\\\t1\t2\n1,5\t2,5\t\n"), CutListKind::kLabels);
    EXPECT_EQ(SniffCutList("1.5\t2.5\n"), CutListKind::kLabels);  // two times: a region
    EXPECT_EQ(SniffCutList("1.5\tIntro\n"), CutListKind::kPlainList);
    EXPECT_EQ(SniffCutList("1:30\t2\tx\n"), CutListKind::kPlainList);
    EXPECT_EQ(SniffCutList(""), CutListKind::kPlainList);
}

TEST(PlanOfPiecesTest, MapsFramesToTheSourceBytes) {
    WavLayout layout;
    layout.nHeaderSize = 44;
    layout.nBlockAlign = 4;
    layout.nFormatTag = kFormatPcm;
    // A frame lies at header size + frame * block align: frame 10 is at 44 + 10 * 4 = 84 and frame
    // 25 at 144, the end of the data. A piece's end byte is the next one's start.
    const CutPlan plan =
        PlanOfPieces({{0, 10, "a", {"a", "p", "al", 1}}, {10, 25, "b", {}}}, layout, 44 + 4 * 25);
    ASSERT_EQ(plan.pieces.size(), 2U);
    EXPECT_EQ(plan.pieces[0].bytes.nStart, 44);
    EXPECT_EQ(plan.pieces[0].bytes.nEnd, 84);
    EXPECT_EQ(plan.pieces[1].bytes.nEnd, 144);
    EXPECT_EQ(plan.pieces[0].tags.album, "al");
    EXPECT_EQ(plan.pieces[1].label, "b");
    // The plan leaves the output paths blank, so the caller has to fill them in before the cut is
    // carried out.
    EXPECT_TRUE(plan.pieces[0].outputPath.empty());
}

// --- Writers ------------------------------------------------------------------------------------

TEST(WriteCutListTest, ALabelFileReadsBackToTheSameFrames) {
    // Six decimals are enough at this rate: frame 1 is 0.0000227 s, written as 0.000023, which
    // reads back as 1.014 frames and rounds to 1. The tab inside a label has to become a space, or
    // it would be read as a field separator.
    const std::vector<Mark> marks = {{1, "first"}, {44101, "tab\tinside"}, {12345678, ""}};
    const std::string text = WriteLabelFile(marks, kRate);
    EXPECT_EQ(text.substr(0, text.find('\n')), "0.000023\t0.000023\tfirst");
    const Parsed<CutList> list = ReadCutList(text, Context());
    ASSERT_TRUE(list) << FailureText(list.Error());
    EXPECT_EQ(Cuts(list->pieces),
              Cuts(*PiecesOfMarks({{1, "first"}, {44101, "tab inside"}, {12345678, ""}}, kTotal)));
}

TEST(WriteCutListTest, ACueSheetReadsBackToTheSamePieces) {
    // Marks on 75ths of a second come back exactly; the piece before the first mark is track 1.
    const std::vector<Mark> marks = {{At(1, 0, 1), "Say \"hi\""}, {At(4, 2, 74), "Two"}};
    // A cue sheet has no way to write a double quote inside a quoted string, so the writer turns
    // it into a single one in titles and file names alike. The folder is dropped from the FILE
    // line, and the sheet is therefore read back under the changed name.
    const std::string text = WriteCueSheet(marks, kRate, kTotal, "/music/My \"Album\".wav", "LP");
    EXPECT_NE(text.find("FILE \"My 'Album'.wav\" WAVE\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TITLE \"Say 'hi'\"\n    INDEX 01 01:00:01\n"), std::string::npos) << text;
    const Parsed<CutList> list = ReadCutList(text, Context("My 'Album'.wav"));
    ASSERT_TRUE(list) << FailureText(list.Error());
    EXPECT_EQ(Cuts(list->pieces), (std::vector<Cut>{{0, At(1, 0, 1), ""},
                                                    {At(1, 0, 1), At(4, 2, 74), "Say 'hi'"},
                                                    {At(4, 2, 74), kTotal, "Two"}}));
    EXPECT_EQ(list->pieces[1].tags.album, "LP");

    // Two marks within one 75th still give two tracks.
    const std::string close = WriteCueSheet({{0, "a"}, {10, "b"}, {20, "c"}}, kRate, kTotal, "x");
    // All three marks fall within the 588 frames of the first 75th, and the reader refuses a
    // repeated index, so the writer has to give each its own 75th. The positions therefore can not
    // come back exactly, and only the number of pieces is checked.
    const Parsed<CutList> closeList = ReadCueSheet(close, Context("x"));
    ASSERT_TRUE(closeList) << FailureText(closeList.Error()) << close;
    EXPECT_EQ(closeList->pieces.size(), 3U);
}

}  // namespace
}  // namespace korvane
