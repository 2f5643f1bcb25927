// Piece names from templates and the dry run's lines.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/PieceNames.h"

namespace korvane {
namespace {

// At this rate the frame counts used below turn into round times: 22050 frames are half a second
// and 66150 are 1.5 seconds.
constexpr std::uint32_t kRate = 44100;

// The label is stored twice, as the piece's own label and as the first tag, so {label} and {title}
// give the same text in these tests. Performer and album are empty unless a test passes them,
// which is how {album} can come out empty below.
PlannedPiece Piece(std::int64_t first, std::int64_t end, const std::string& label,
                   const std::string& performer = {}, const std::string& album = {}) {
    PlannedPiece piece;
    piece.firstFrame = first;
    piece.endFrame = end;
    piece.label = label;
    piece.tags = {label, performer, album, 0};
    return piece;
}

CutPlan Plan(std::vector<PlannedPiece> pieces) {
    CutPlan plan;
    plan.pieces = std::move(pieces);
    return plan;
}

// The source path has dots in both its folder and its file name, so {source} must come out as
// "Song.final": the folder and the last extension go, the earlier dot stays.
NamingContext Context(const std::string& folder = "out") {
    return {"/music/my.dir/Song.final.wav", folder, kRate};
}

// The index counts from zero, as {i} prints it; {n} prints one more.
struct NameCase {
    const char* nameTemplate;
    std::size_t index;
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and shows its text for the parameter in
    // place of raw bytes.
    friend void PrintTo(const NameCase& c, std::ostream* os) {
        *os << c.nameTemplate << " #" << c.index;
    }
};

class PieceFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PieceFileNameTest, FillsTheTokens) {
    // Runs from 90 to 120.5 seconds, which {start} and {end} print as 00-01-30.000 and
    // 00-02-00.500. The slash and the tab in the label must each become a dash, since neither may
    // reach a file name.
    const PlannedPiece piece =
        Piece(90LL * kRate, 120LL * kRate + 22050, "AC/DC\tlive", "The Band", "Greatest");
    const Parsed<NameTemplate> parsed = ParseNameTemplate(GetParam().nameTemplate);
    ASSERT_TRUE(parsed) << FailureText(parsed.Error());
    EXPECT_EQ(PieceFileName(*parsed, piece, GetParam().index, Context()), GetParam().name);
}

// Doubled braces stand for literal ones: "{{n}}{n}}}" reads as "{n}", then the number 1, then "}".
// The extension is added unless the template already ends in it, in either case, so "take.wav.bak"
// still gets one. A width pads with zeros whether or not it is written with a leading zero: {i:3}
// turns 4 into 004.
INSTANTIATE_TEST_SUITE_P(
    Templates, PieceFileNameTest,
    ::testing::Values(NameCase{"{source}_{i}", 0, "Song.final_0.wav"},
                      NameCase{kDefaultNameTemplate.data(), 12, "Song.final_12.wav"},
                      NameCase{"{n:02} {title}", 0, "01 AC-DC-live.wav"},
                      NameCase{"{n:02}", 99, "100.wav"},  // a width is the least
                      NameCase{"{i:3}-{n:1}", 4, "004-5.wav"},
                      NameCase{"{label}.wav", 0, "AC-DC-live.wav"},
                      NameCase{"{label}.WAV", 0, "AC-DC-live.WAV"},
                      NameCase{"{performer} - {album}", 0, "The Band - Greatest.wav"},
                      NameCase{"{start}_{end}", 0, "00-01-30.000_00-02-00.500.wav"},
                      NameCase{"{{n}}{n}}}", 0, "{n}1}.wav"},
                      NameCase{"take.wav.bak", 0, "take.wav.bak.wav"}));

// A filled-in name never makes a hidden file unless its template asks for one, and never keeps
// spaces at its ends.
TEST(PieceFileNameTest, LabelsNeitherHideNorPadTheName) {
    struct Case {
        const char* nameTemplate;
        const char* label;
        const char* name;
    };
    // Trimming applies to the filled-in name, not just to the label: "{n:02} {label}" with an
    // empty label leaves "01 ", whose space goes before the extension is added. Dots go from the
    // front but stay at the end, so ". x ." becomes "x .". A dot written in the template itself is
    // kept.
    for (const Case& c :
         {Case{"{label}", ".hidden", "hidden.wav"}, Case{"{label}", " ..take 2 ", "take 2.wav"},
          Case{"{label}.wav", ". x .", "x ..wav"}, Case{"{n:02} {label}", "", "01.wav"},
          Case{"{label} {n:02}", " ", "01.wav"}, Case{".{label}", "x", ".x.wav"},
          Case{"{label}", "..", ".wav"}}) {
        const Parsed<NameTemplate> parsed = ParseNameTemplate(c.nameTemplate);
        ASSERT_TRUE(parsed) << c.nameTemplate;
        EXPECT_EQ(PieceFileName(*parsed, Piece(0, 10, c.label), 0, Context()), c.name)
            << c.nameTemplate << " / " << c.label;
    }
    // PieceFileName turns ".." into a bare ".wav", as the last case above shows; NamePieces has to
    // treat such a name as empty and refuse it.
    for (const char* label : {".", ".."}) {
        CutPlan plan = Plan({Piece(0, 10, label)});
        const auto error = NamePieces(plan, "{label}", Context());
        ASSERT_TRUE(error) << label;
        EXPECT_NE(error->detail.find("an empty name"), std::string::npos) << error->detail;
    }
}

class RefusedTemplateTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedTemplateTest, SaysWhy) {
    const Parsed<NameTemplate> parsed = ParseNameTemplate(GetParam());
    ASSERT_FALSE(parsed);
    // The message must quote the template it refuses.
    EXPECT_NE(parsed.Error().detail.find(GetParam()), std::string::npos) << parsed.Error().detail;
}

// Refused widths are missing, not a number, zero, negative, too large or written with two leading
// zeros. The rest are unknown or miscased tokens, a width on a text token, unpaired braces, and
// separators or control characters in the template's own text.
INSTANTIATE_TEST_SUITE_P(Templates, RefusedTemplateTest,
                         ::testing::Values("", "{nn}", "{N}", "{n:}", "{n:x}", "{n:0}", "{n:21}",
                                           "{n:-2}", "{n:002}", "{label:02}", "{n", "n}", "a/{n}",
                                           "../{n}", "a\tb", "{}"));

TEST(NamePiecesTest, JoinsTheFolderWithOneSeparator) {
    for (const auto& [folder, path] :
         std::vector<std::pair<std::string, std::string>>{{"out", "out/Song.final_0.wav"},
                                                          {"out/", "out/Song.final_0.wav"},
                                                          {"/", "/Song.final_0.wav"},
                                                          {"", "Song.final_0.wav"}}) {
        CutPlan plan = Plan({Piece(0, 10, "")});
        // NamePieces returns an error or nothing, so a false result is the success.
        ASSERT_FALSE(NamePieces(plan, kDefaultNameTemplate, Context(folder)));
        EXPECT_EQ(plan.pieces[0].outputPath, path);
    }
}

TEST(NamePiecesTest, RefusesDuplicateOrEmptyNamesAndLeavesThePlanAsItWas) {
    // Messages count pieces from one. With {start}, frames 0 and 10 are about 0.23 ms apart at
    // 44100 Hz, so both print as zero milliseconds and the names clash.
    const struct {
        const char* nameTemplate;
        const char* says;
    } cases[] = {
        {"{label}", "pieces 1 and 3 the same name \"Verse.wav\""},
        {"{album}", "gives piece 1 an empty name"},
        {"{start}", "pieces 1 and 2 the same name"},  // a millisecond apart only in frames
        {"{source}{label}", "the same name"},
        {"x{label:2}", "only {i} and {n} take a width"},
    };
    for (const auto& c : cases) {
        CutPlan plan = Plan({Piece(0, 10, "Verse"), Piece(10, 20, "Chorus"), Piece(20, 30, "Verse"),
                             Piece(30, 40, "")});
        const auto error = NamePieces(plan, c.nameTemplate, Context());
        ASSERT_TRUE(error) << c.nameTemplate;
        EXPECT_NE(error->detail.find(c.says), std::string::npos) << error->detail;
        // Pieces 1 and 2 have good names under "{label}", yet they must not keep a path when a
        // later piece makes the call fail.
        for (const PlannedPiece& piece : plan.pieces) {
            EXPECT_TRUE(piece.outputPath.empty());
        }
    }
    // The name would be over 300 characters long. The same plan then takes "{n}", so the refusal
    // concerns the filled-in name and a failed call leaves the plan usable.
    CutPlan plan = Plan({Piece(0, 10, std::string(300, 'x'))});
    ASSERT_TRUE(NamePieces(plan, "{label}", Context()));
    EXPECT_FALSE(NamePieces(plan, "{n}", Context()));
}

TEST(DryRunTest, ListsEachPieceOnALine) {
    CutPlan plan = Plan({Piece(0, 66150, "a"), Piece(66150, 3661LL * kRate, "b")});
    ASSERT_FALSE(NamePieces(plan, "{n:02}", Context("out")));
    // The fields are piece number, first frame, end frame, the same two as times, and the path,
    // parted by tabs. Hours are not padded here, unlike in file names: 161450100 frames are 3661
    // seconds, or 1:01:01.000.
    EXPECT_EQ(DryRunLines(plan, kRate),
              "1\t0\t66150\t0:00:00.000\t0:00:01.500\tout/01.wav\n"
              "2\t66150\t161450100\t0:00:01.500\t1:01:01.000\tout/02.wav\n");
}

TEST(DryRunTest, APathKeepsToItsLineWhateverItHolds) {
    CutPlan plan = Plan({Piece(0, 10, "a"), Piece(10, 20, "b")});
    // A raw newline or tab from the folder would break the line or add a field, so each prints as
    // an escape. The backslash is doubled to keep a real one apart from an escape.
    ASSERT_FALSE(NamePieces(plan, "{label}", Context("new\nline\\tab\there\x01")));
    EXPECT_EQ(DryRunLines(plan, kRate),
              "1\t0\t10\t0:00:00.000\t0:00:00.000\tnew\\nline\\\\tab\\there\\x01/a.wav\n"
              "2\t10\t20\t0:00:00.000\t0:00:00.000\tnew\\nline\\\\tab\\there\\x01/b.wav\n");
}

}  // namespace
}  // namespace korvane
