// The window's three cuts as its Start buttons run them (a plan from the window's rules, written by
// the executor, its result shown by the window's cut report), on files made in code in a temporary
// folder, with every box, question and wait cursor recorded.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/CutJob.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/PieceWriter.h"
#include "engine/PlanBuilders.h"
#include "engine/Probe.h"
#include "engine/WavLayout.h"
#include "tests/engine/RecordingReporter.h"
#include "tests/support/Faults.h"
#include "tests/support/WavFixtures.h"
#include "tests/ui/RecordingReport.h"
#include "ui/CutReport.h"
#include "ui/WindowTexts.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadLe32;
using Calls = std::vector<std::string>;

// Recorded boxes read as kind, title and text joined by bars, and the tests compare whole call
// lists, so this entry must match the recorder's format exactly.
const std::string kDone = std::string("dialog|Message|") + msg::kSplittingDone;
const std::string kCanNotSplit = std::string("dialog|error|") + msg::kCanNotSplit;

// Builds the entry expected when a rule refuses the cut, such as a bad time, an output that is the
// source or too many pieces.
std::string Error(const char* text) {
    return std::string("dialog|Error|") + text;
}
// Builds the entry expected when a file operation fails: opening the source or the output, writing
// a piece, or reading a source that ended early.
std::string App(const char* text) {
    return std::string("app|") + text;
}

// What the window's Start buttons take from it: the source, its length in whole seconds and the
// fields. Each cut opens the source the way the window does when it opens a file.
struct RangeCutRequest {
    std::string sourcePath;
    WavLayout layout;
    std::int32_t totalSeconds = 0;
    std::int64_t startSeconds = 0;
    // The end is exclusive and may equal the total, so 0 to 10 on a ten-second source takes all of
    // it.
    std::int64_t endSeconds = 0;
    std::string outputPath;
    bool shareExtents = false;
};

struct EqualPartsRequest {
    std::string sourcePath;
    WavLayout layout;
    std::int32_t count = 2;
    // A callback rather than a string, so the folder is asked for only once the source has opened.
    std::function<std::string()> outputFolder;
    bool shareExtents = false;
};

struct FixedLengthRequest {
    std::string sourcePath;
    WavLayout layout;
    std::int32_t totalSeconds = 0;
    // Zero and negative lengths may be stored here; RunFixedLengthSplit passes them on so that the
    // plan builder can refuse them with a box.
    std::int32_t pieceSeconds = 60;
    std::function<std::string()> outputFolder;
    bool shareExtents = false;
};

// What the window does with a built plan: one cut job from its open source, shown by the window's
// cut report.
bool RunWindowCut(const OpenedWav& wav, const BuiltPlan& built, bool shareExtents,
                  CutReport& reporter) {
    // The plan is already built, so buildPlan ignores the source it is given and returns the
    // finished one. It holds built by reference, which is valid because the job runs to its end
    // before this function returns.
    CutRequest request;
    // The job gets its own shared copy of the opened source, which leaves the caller's object
    // unchanged.
    request.source = std::make_shared<const OpenedWav>(wav);
    request.buildPlan = [&built](const OpenedWav& /*wav*/) { return built; };
    request.options.shareExtents = shareExtents;
    CutReportObserver observer(reporter);
    CutJob job(std::move(request));
    // Run reports its progress through the observer, and ShowEnding then turns the outcome into a
    // box and into the result: true for a finished cut, false for a refused, failed or stopped
    // one.
    return observer.ShowEnding(job.Run(observer));
}

// Opens the source, or shows why not in an application box.
bool OpenForCut(const std::string& path, OpenedWav& wav, CutReport& reporter) {
    // On failure wav is left as it was and one application box is shown; the caller then only has
    // to return false without reporting again.
    OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        reporter.ApplicationBox(ErrorText(opened.failure.code),
                                {opened.failure.path, opened.failure.systemError});
        return false;
    }
    wav = std::move(opened.wav);
    return true;
}

// Checks the times first, then opens the source, then plans and runs. The order decides which
// single box the user sees when several things are wrong at once.
bool RunRangeCut(const RangeCutRequest& request, CutReport& reporter) {
    const ErrorCode times =
        CheckRangeTimes(request.startSeconds, request.endSeconds, request.totalSeconds);
    if (times != ErrorCode::kNone) {
        // Bad times are found without touching a file, so the failure carries 0 as its system
        // error.
        ShowCutFailure({times, request.sourcePath, 0}, reporter);
        return false;
    }
    OpenedWav wav;
    if (!OpenForCut(request.sourcePath, wav, reporter)) {
        return false;
    }
    return RunWindowCut(wav,
                        BuildRangePlan(wav, request.totalSeconds, request.startSeconds,
                                       request.endSeconds, request.outputPath),
                        request.shareExtents, reporter);
}

bool RunEqualPartsSplit(const EqualPartsRequest& request, CutReport& reporter) {
    if (request.count < 1) {
        return false;  // the window's Start button does nothing for it
    }
    OpenedWav wav;
    if (!OpenForCut(request.sourcePath, wav, reporter)) {
        return false;
    }
    // The folder callback runs here, after the open has succeeded; a missing source is therefore
    // reported without asking for a folder.
    return RunWindowCut(wav, BuildPartsPlan(wav, request.count, request.outputFolder()),
                        request.shareExtents, reporter);
}

// Refuses an empty source path silently. With a source but an unusable total or piece length it
// still goes through the plan builder, so that the refusal and its box come from the same rules as
// a real cut.
bool RunFixedLengthSplit(const FixedLengthRequest& request, CutReport& reporter) {
    if (request.sourcePath.empty()) {
        return false;
    }
    OpenedWav wav;
    // The source is opened only when both numbers are positive. Otherwise wav stays default-built,
    // and the refusal for the numbers is shown even if the file could not be opened.
    if (request.totalSeconds > 0 && request.pieceSeconds > 0 &&
        !OpenForCut(request.sourcePath, wav, reporter)) {
        return false;
    }
    // An unopened wav has no path yet, and the plan needs one to name the source.
    wav.path = request.sourcePath;
    // This condition must stay the same as the one guarding the open: the first branch relies on
    // an opened source, while the second gives a placeholder folder so that the callback is not
    // called for a plan that will be refused.
    const BuiltPlan built =
        request.totalSeconds > 0 && request.pieceSeconds > 0
            ? BuildEveryPlan(wav, request.totalSeconds, request.pieceSeconds,
                             request.outputFolder())
            : BuildEveryPlan(wav, request.totalSeconds, request.pieceSeconds, "unread");
    return RunWindowCut(wav, built, request.shareExtents, reporter);
}

class CutCommandTest : public ::testing::Test {
  protected:
    // The default source is ten seconds of 44.1 kHz 16-bit stereo: a 44-byte header and 10 x
    // 176,400 = 1,764,000 data bytes. The offsets in the tests below follow from these numbers;
    // tests needing another format call UseSource again.
    void SetUp() override { UseSource(test::MakeTenSecondWav()); }

    // Writes the source and probes it as the window would when opening it.
    void UseSource(const Bytes& wav) {
        // The bytes stay in memory as the reference for later comparisons, so damage to the source
        // on disk shows up as a difference.
        source_ = wav;
        test::WriteFile(SourcePath(), source_);
        test::RecordingReporter probeReporter;
        // Starts from an empty layout because a test may call this a second time, and values of
        // the first source must not survive.
        layout_ = WavLayout{};
        // A failed assertion here leaves only UseSource, not the test that called it, but the test
        // is still marked as failed.
        ASSERT_TRUE(test::ReadWavLayout(SourcePath(), layout_, probeReporter));
        layout_.nFileSize = static_cast<std::int64_t>(source_.size());
        // A source shorter than one second counts as 0, which the equal-parts split does not use
        // but the range and fixed-length cuts refuse.
        total_ = LengthInWholeSeconds(layout_, layout_.nFileSize).value_or(0);
    }

    std::string SourcePath() const { return (folder_ / "Song.wav").string(); }
    std::string Folder() const { return folder_.path().string() + "/"; }

    // The initializer stops before shareExtents, which therefore keeps its default of false.
    RangeCutRequest Range(std::int64_t start, std::int64_t end, const std::string& output) const {
        return {SourcePath(), layout_, total_, start, end, output};
    }
    EqualPartsRequest Parts(std::int32_t count) const {
        // The folder is copied into the callback, so the request does not depend on the fixture
        // object when it is called.
        const std::string folder = Folder();
        return {SourcePath(), layout_, count, [folder] { return folder; }};
    }
    FixedLengthRequest Every(std::int32_t seconds) const {
        const std::string folder = Folder();
        return {SourcePath(), layout_, total_, seconds, [folder] { return folder; }};
    }

    // The piece at path must be the source's header with size fields describing it, then the
    // source's bytes [start, end).
    void ExpectPiece(const fs::path& path, std::size_t start, std::size_t end) const {
        SCOPED_TRACE(path.string());
        const auto header = static_cast<std::size_t>(layout_.nHeaderSize);
        const Bytes piece = test::ReadFile(path);
        // Asserts rather than expects, because the size fields and ranges read below need a piece
        // of the right length. The exact size also rules out bytes from chunks that follow the
        // audio.
        ASSERT_EQ(piece.size(), header + (end - start));
        EXPECT_EQ(ReadLe32(piece, 4), piece.size() - 8);
        // The header ends right where the samples begin, so its last four bytes are the data
        // chunk's size, whatever chunks stand before it.
        EXPECT_EQ(ReadLe32(piece, header - 4), end - start);
        // The expected bytes take the source's header with the two size fields, already checked
        // above, copied from the piece. Any other header byte that differs fails the comparison,
        // so a piece whose fact chunk is rewritten needs its own check.
        Bytes expected(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(header));
        test::WriteLe32(expected, 4, ReadLe32(piece, 4));
        test::WriteLe32(expected, header - 4, ReadLe32(piece, header - 4));
        expected.insert(expected.end(), source_.begin() + static_cast<std::ptrdiff_t>(start),
                        source_.begin() + static_cast<std::ptrdiff_t>(end));
        EXPECT_TRUE(piece == expected) << "piece bytes differ from the source's";
    }

    // Pieces Song_0.wav, Song_1.wav, ... hold the source's [b[i], b[i + 1]) each, and no more
    // pieces follow.
    void ExpectPieces(const std::vector<std::size_t>& boundaries) const {
        // N boundaries describe N - 1 pieces: the five of the three-second split give Song_0 to
        // Song_3, and the check after the loop wants Song_4 to be absent. An empty list is not
        // allowed, since its size minus one would wrap.
        for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
            ExpectPiece(folder_ / PieceName(i), boundaries[i], boundaries[i + 1]);
        }
        EXPECT_FALSE(fs::exists(folder_ / PieceName(boundaries.size() - 1)));
    }
    // File names count from 0, while the number given to WritingPiece counts from 1, so piece
    // number 2 is Song_1.wav.
    static std::string PieceName(std::size_t i) { return "Song_" + std::to_string(i) + ".wav"; }

    test::TempFolder folder_;
    Bytes source_;
    WavLayout layout_;
    std::int32_t total_ = 0;
    // With no answers queued, the recorder answers a question with no.
    test::RecordingReport reporter_;
};

TEST_F(CutCommandTest, RangeCutWritesTheThreeToSevenSecondPiece) {
    const fs::path output = folder_ / "clip.wav";
    EXPECT_TRUE(RunRangeCut(Range(3, 7, output.string()), reporter_));
    EXPECT_EQ(reporter_.calls, (Calls{"begin", "end", kDone}));
    // At 176,400 bytes a second, second 3 is at 44 + 529,200 = 529,244 and second 7 at 44 +
    // 1,234,800 = 1,234,844. That leaves 705,600 data bytes, and the size field at offset 4 is the
    // file size less 8.
    ExpectPiece(output, 529'244, 1'234'844);
    const Bytes piece = test::ReadFile(output);
    EXPECT_EQ(piece.size(), 705'644U);
    EXPECT_EQ(ReadLe32(piece, 4), 705'636U);
    EXPECT_EQ(ReadLe32(piece, 40), 705'600U);
}

// An end equal to the total is allowed, and the result equals the source in every byte, because
// the size fields of a full-length piece come out the same as the source's.
TEST_F(CutCommandTest, WholeRangeCopiesEverySampleByte) {
    const fs::path output = folder_ / "all.wav";
    EXPECT_TRUE(RunRangeCut(Range(0, 10, output.string()), reporter_));
    EXPECT_TRUE(test::ReadFile(output) == source_);
}

struct TimeCase {
    const char* name;
    std::int64_t start;
    std::int64_t end;
    std::int32_t total;
    const char* box;
    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }
};

class RangeTimeCheckTest : public CutCommandTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(RangeTimeCheckTest, RefusesWithOneBoxAndTouchesNothing) {
    const TimeCase& c = GetParam();
    RangeCutRequest request = Range(c.start, c.end, (folder_ / "clip.wav").string());
    // The total comes from the case, not from the file, which lets one ten-second source stand for
    // a source shorter than a second.
    request.totalSeconds = c.total;
    EXPECT_FALSE(RunRangeCut(request, reporter_));
    EXPECT_EQ(reporter_.calls, Calls{Error(c.box)});
    EXPECT_FALSE(fs::exists(folder_ / "clip.wav"));
}

// Several cases break two rules and so fix the order of the checks. 0 to -1 also starts after its
// end but must be called negative; 10 to 10 of 10 also has equal ends but must be called beyond
// the total.
INSTANTIATE_TEST_SUITE_P(
    Times, RangeTimeCheckTest,
    ::testing::Values(TimeCase{"StartAtTotal", 10, 10, 10, msg::kStartBeyondTotal},
                      TimeCase{"EndBeyondTotal", 3, 11, 10, msg::kEndBeyondTotal},
                      TimeCase{"StartEqualsEnd", 4, 4, 10, msg::kStartBeyondEnd},
                      TimeCase{"StartAfterEnd", 5, 4, 10, msg::kStartBeyondEnd},
                      TimeCase{"SourceShorterThanASecond", 0, 0, 0, msg::kStartBeyondTotal},
                      TimeCase{"NegativeStart", -3, 4, 10, msg::kNegativeTime},
                      TimeCase{"NegativeEnd", 0, -1, 10, msg::kNegativeTime}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CutCommandTest, AnExistingOutputIsReplacedOnlyOnYes) {
    const fs::path output = folder_ / "clip.wav";
    test::WriteFile(output, Bytes{1, 2, 3});
    const std::string question =
        "ask|Warning|" + output.string() + " exists. Do you want to replace it?";

    // No answer is queued, so the question is taken as refused. The absent "begin" shows that it
    // is asked before the cut starts.
    EXPECT_FALSE(RunRangeCut(Range(3, 7, output.string()), reporter_));
    EXPECT_EQ(reporter_.calls, Calls{question});
    EXPECT_EQ(test::ReadFile(output), (Bytes{1, 2, 3}));

    reporter_.calls.clear();
    reporter_.answers = {true};
    EXPECT_TRUE(RunRangeCut(Range(3, 7, output.string()), reporter_));
    EXPECT_EQ(reporter_.calls, (Calls{question, "begin", "end", kDone}));
    ExpectPiece(output, 529'244, 1'234'844);
}

TEST_F(CutCommandTest, AMissingSourceLeavesAnExistingOutputAlone) {
    const fs::path output = folder_ / "clip.wav";
    test::WriteFile(output, Bytes{1, 2, 3});
    fs::remove(SourcePath());
    // A yes is queued, so the old output would be lost if the question came before the open; the
    // call list shows that no question was asked.
    reporter_.answers = {true};
    EXPECT_FALSE(RunRangeCut(Range(3, 7, output.string()), reporter_));
    EXPECT_EQ(reporter_.calls, Calls{App(msg::kCanNotOpenWav)});
    EXPECT_EQ(test::ReadFile(output), (Bytes{1, 2, 3}));
}

TEST_F(CutCommandTest, AnOutputThatNamesTheSourceIsRefusedBeforeAnythingIsDeleted) {
    fs::create_symlink(SourcePath(), folder_ / "link.wav");
    fs::create_hard_link(SourcePath(), folder_ / "hard.wav");
    // Four ways to name one file: the same path, a path with a dot in it, a symbolic link and a
    // hard link. The hard link resolves to a different path, so comparing paths is not enough; the
    // files' identity has to be compared.
    for (const fs::path& output : {fs::path(SourcePath()), folder_ / "." / "Song.wav",
                                   folder_ / "link.wav", folder_ / "hard.wav"}) {
        reporter_.calls.clear();
        // Even a yes must not help: the refusal comes before the question about replacing.
        reporter_.answers = {true};
        EXPECT_FALSE(RunRangeCut(Range(3, 7, output.string()), reporter_)) << output;
        EXPECT_EQ(reporter_.calls, Calls{Error(msg::kOutputIsSource)}) << output;
        EXPECT_TRUE(test::ReadFile(SourcePath()) == source_) << output;
    }
}

TEST_F(CutCommandTest, PiecesNamedAfterTheSourceAreRefusedWhenTheyAreTheSource) {
    // The folder holds a piece name that links back to the source.
    fs::create_symlink(SourcePath(), folder_ / "Song_0.wav");
    EXPECT_FALSE(RunEqualPartsSplit(Parts(2), reporter_));
    EXPECT_EQ(reporter_.calls, Calls{Error(msg::kOutputIsSource)});
    EXPECT_TRUE(test::ReadFile(SourcePath()) == source_);
}

// The folder is not created for the user, and the open failure is shown without "begin" or "end".
TEST_F(CutCommandTest, OutputInAMissingFolderCannotBeOpened) {
    const fs::path output = folder_ / "missing" / "clip.wav";
    EXPECT_FALSE(RunRangeCut(Range(3, 7, output.string()), reporter_));
    EXPECT_EQ(reporter_.calls, Calls{App(msg::kCanNotOpenOutput)});
}

// A reporter whose WritingPiece runs a hook: it changes the world between pieces.
class HookedReporter : public test::RecordingReport {
  public:
    std::function<void(int)> beforePiece;  // with the piece's number, from 1
    // Hides the base class's version without calling it; tests use this moment, after one piece is
    // finished and before the next is written, to break something.
    void WritingPiece(std::string_view /*outputPath*/, int number, int /*count*/) override {
        if (beforePiece) {
            beforePiece(number);
        }
    }
};

// Only the source and the pieces named are in the folder: no temporary is left behind.
void ExpectOnlyFiles(const fs::path& folder, std::vector<std::string> names) {
    // Both lists are sorted because a directory is read in no particular order.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(found, names);
}

// Each part is 588,000 bytes, so the 100,000-byte limit, set only after piece 1 is finished, must
// interrupt piece 2.
TEST_F(CutCommandTest, AFailedWriteKeepsEarlierPiecesAndLeavesNothingUnderTheFailedName) {
    std::optional<test::ScopedFileSizeLimit> diskFull;
    HookedReporter reporter;
    // The second piece meets a full disk 100,000 bytes in.
    reporter.beforePiece = [&](int number) {
        if (number == 2) {
            diskFull.emplace(100'000);
        }
    };
    EXPECT_FALSE(RunEqualPartsSplit(Parts(3), reporter));
    // Lifts the limit before the checks, so that it no longer covers anything the test itself
    // writes.
    diskFull.reset();
    EXPECT_EQ(reporter.calls, (Calls{"begin", "end", App(msg::kCanNotWriteOutput)}));
    // The failure names the piece being written, and EFBIG is the system's error for passing a
    // file size limit.
    EXPECT_EQ(reporter.subjects.back(),
              (folder_ / "Song_1.wav").string() + "|" + std::to_string(EFBIG));
    ExpectPiece(folder_ / "Song_0.wav", 44, 588'044);
    ExpectOnlyFiles(folder_.path(), {"Song.wav", "Song_0.wav"});
}

TEST_F(CutCommandTest, ASourceThatShrinksDuringTheCutFailsWithItsOwnBox) {
    HookedReporter reporter;
    reporter.beforePiece = [&](int number) {
        if (number == 2) {
            // The new size falls between the bounds of piece 2, 588,044 and 1,176,044: piece 1 is
            // already complete, and piece 2 runs out of source partway.
            fs::resize_file(SourcePath(), 800'000);
        }
    };
    EXPECT_FALSE(RunEqualPartsSplit(Parts(3), reporter));
    EXPECT_EQ(reporter.calls, (Calls{"begin", "end", App(msg::kSourceEndedEarly)}));
    // Reaching the end of a file is not a system error, so the source is named with error 0.
    EXPECT_EQ(reporter.subjects.back(), SourcePath() + "|0");
    ExpectPiece(folder_ / "Song_0.wav", 44, 588'044);
    ExpectOnlyFiles(folder_.path(), {"Song.wav", "Song_0.wav"});
}

TEST_F(CutCommandTest, AStoppedCutKeepsOnlyTheFinishedPieces) {
    // Thirty seconds: pieces of several copy buffers, so a stop can fall inside one.
    UseSource(test::MakeCanonicalWav(test::PcmFormat{}, 30 * 44'100));
    HookedReporter reporter;
    // Stopped at the first check inside piece 2.
    reporter.beforePiece = [&](int number) {
        if (number == 2) {
            // The allowance is set to the checks already made, so the next one stops the cut. A
            // fixed number would depend on how many buffers piece 1 took.
            reporter.stopAfterChecks = reporter.checks;
        }
    };
    EXPECT_FALSE(RunEqualPartsSplit(Parts(2), reporter));
    EXPECT_EQ(reporter.calls,
              (Calls{"begin", "end",
                     "dialog|Warning|Splitting was stopped, 1 of 2 pieces were written!"}));
    ExpectPiece(folder_ / "Song_0.wav", 44, 44 + 15 * 176'400);
    ExpectOnlyFiles(folder_.path(), {"Song.wav", "Song_0.wav"});

    // An allowance of 0 stops at the very first check, before any piece is complete.
    reporter_.stopAfterChecks = 0;
    EXPECT_FALSE(RunRangeCut(Range(0, 20, (folder_ / "clip.wav").string()), reporter_));
    EXPECT_EQ(reporter_.calls.back(),
              "dialog|Warning|Splitting was stopped, 0 of 1 pieces were written!");
    ExpectOnlyFiles(folder_.path(), {"Song.wav", "Song_0.wav"});
}

// The user agreed to replace the file, yet a stop must still leave the old bytes. New data
// therefore cannot be written straight into the output; it may take the name only once the piece
// is complete.
TEST_F(CutCommandTest, ReplacingThenStoppingKeepsTheOldFile) {
    const fs::path output = folder_ / "clip.wav";
    test::WriteFile(output, Bytes{1, 2, 3});
    reporter_.answers = {true};
    reporter_.stopAfterChecks = 1;  // inside the piece, after its first buffer
    EXPECT_FALSE(RunRangeCut(Range(0, 10, output.string()), reporter_));
    EXPECT_EQ(reporter_.calls.back(),
              "dialog|Warning|Splitting was stopped, 0 of 1 pieces were written!");
    EXPECT_EQ(test::ReadFile(output), (Bytes{1, 2, 3}));
    ExpectOnlyFiles(folder_.path(), {"Song.wav", "clip.wav"});
}

TEST_F(CutCommandTest, OnlyARegularFileIsEverReplaced) {
    const fs::path fifo = folder_ / "fifo.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path subfolder = folder_ / "folder.wav";
    fs::create_directory(subfolder);
    // The queued yes shows that a FIFO or a folder is refused outright and is not offered for
    // replacement.
    for (const fs::path& output : {fifo, subfolder}) {
        reporter_.calls.clear();
        reporter_.answers = {true};
        EXPECT_FALSE(RunRangeCut(Range(3, 7, output.string()), reporter_)) << output;
        EXPECT_EQ(reporter_.calls, Calls{Error(msg::kOutputNotRegular)}) << output;
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(subfolder));

    // A piece name taken by a FIFO: refused without waiting for a reader, before any piece.
    ASSERT_EQ(::mkfifo((folder_ / "Song_1.wav").c_str(), 0600), 0);
    reporter_.calls.clear();
    EXPECT_FALSE(RunEqualPartsSplit(Parts(2), reporter_));
    EXPECT_EQ(reporter_.calls, Calls{Error(msg::kOutputNotRegular)});
    EXPECT_TRUE(fs::is_fifo(folder_ / "Song_1.wav"));
    // Song_1 is the second piece, so the absence of Song_0 shows that all piece names are checked
    // before the first is written.
    EXPECT_FALSE(fs::exists(folder_ / "Song_0.wav"));
}

TEST_F(CutCommandTest, FixedLengthsThatAddUpToTheTotalEndAtTheLastFrame) {
    // 49 s of 8 kHz mono: (1 / 49) x 49 falls just short of 1 in double precision.
    test::PcmFormat mono{1, 8000, 16};
    UseSource(test::MakeCanonicalWav(mono, 49 * 8000));
    // Confirms the rounding this case depends on. Cutting that product of 392,000 frames down to a
    // whole number would give 391,999 and lose the last frame, while the expected end is the full
    // 44 + 784,000.
    ASSERT_LT((1.0 / 49.0) * 49.0, 1.0);
    EXPECT_TRUE(RunFixedLengthSplit(Every(49), reporter_));
    ExpectPieces({44, 44 + 49 * 16'000});
}

TEST_F(CutCommandTest, PiecesOfAFloatSourceCountTheirOwnFramesInTheFactChunk) {
    test::PcmFormat floatFormat{2, 8000, 32, kFormatFloat};
    test::WavBuilder builder;
    Bytes fact(4);
    // The fact chunk holds a frame count, not bytes: 24,000 for the source and, in three equal
    // parts, 8,000 for each piece.
    test::WriteLe32(fact, 0, 3 * 8000);
    builder.Fmt(floatFormat, 18).Chunk("fact", fact).Data(3 * 8000);
    UseSource(builder.Build());
    // The count lies after the 12-byte RIFF header, the fmt chunk's 8 + 18 bytes and the fact
    // chunk's own 8-byte header, at offset 46.
    ASSERT_EQ(layout_.nFactOffset, 12 + 8 + 18 + 8);
    EXPECT_TRUE(RunEqualPartsSplit(Parts(3), reporter_));
    for (std::size_t i = 0; i < 3; ++i) {
        const Bytes piece = test::ReadFile(folder_ / PieceName(i));
        EXPECT_EQ(ReadLe32(piece, static_cast<std::size_t>(layout_.nFactOffset)), 8000U) << i;
    }
}

TEST_F(CutCommandTest, EqualPartsOfTheTenSecondExample) {
    EXPECT_TRUE(RunEqualPartsSplit(Parts(3), reporter_));
    EXPECT_EQ(reporter_.calls, (Calls{"begin", "end", kDone}));
    // 441,000 frames in three parts give 147,000 frames, or 588,000 bytes, each.
    ExpectPieces({44, 588'044, 1'176'044, 1'764'044});
}

TEST_F(CutCommandTest, EqualPartsEdgeCounts) {
    EXPECT_FALSE(RunEqualPartsSplit(Parts(0), reporter_));
    EXPECT_FALSE(RunEqualPartsSplit(Parts(-4), reporter_));
    // Counts below 1 end without a box, and the source is not even opened.
    EXPECT_TRUE(reporter_.calls.empty());

    EXPECT_TRUE(RunEqualPartsSplit(Parts(1), reporter_));
    ExpectPiece(folder_ / "Song_0.wav", 44, 1'764'044);
}

TEST_F(CutCommandTest, PartsUpToTheFrameCountAreNeverEmptyAndMoreAreRefused) {
    // 131 frames: every count up to 131 gives that many pieces of whole frames that add up.
    UseSource(test::MakeCanonicalWav(test::PcmFormat{}, 131));
    for (const std::int32_t count : {2, 82, 97, 100, 130, 131}) {
        // Each count gets a fresh folder; otherwise pieces of the previous round would raise the
        // question about replacing.
        test::TempFolder out;
        EqualPartsRequest request = Parts(count);
        const std::string folder = out.path().string();
        request.outputFolder = [folder] { return folder; };
        ASSERT_TRUE(RunEqualPartsSplit(request, reporter_)) << count;
        std::size_t dataBytes = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            const auto size = fs::file_size(out / PieceName(static_cast<std::size_t>(i)));
            // At least the 44-byte header and one 4-byte frame. Together with the sum of 524 bytes
            // below, this shows that no frame is lost or repeated by rounding.
            EXPECT_GE(size, 44U + 4) << count << " piece " << i;
            dataBytes += size - 44;
        }
        EXPECT_EQ(dataBytes, 131U * 4) << count;
    }
    reporter_.calls.clear();
    // One part more than there are frames would leave a piece empty, so the whole split is refused
    // and not one piece is written.
    EXPECT_FALSE(RunEqualPartsSplit(Parts(132), reporter_));
    EXPECT_EQ(reporter_.calls, Calls{Error(msg::kTooManyPieces)});
    EXPECT_FALSE(fs::exists(folder_ / "Song_0.wav"));
}

TEST_F(CutCommandTest, TheFolderIsJoinedWithThePieceNameAsAPath) {
    const fs::path sub = folder_ / "sub";
    fs::create_directory(sub);
    EqualPartsRequest request = Parts(2);
    request.outputFolder = [&] { return sub.string(); };  // no trailing separator
    EXPECT_TRUE(RunEqualPartsSplit(request, reporter_));
    EXPECT_TRUE(fs::exists(sub / "Song_0.wav"));
    EXPECT_TRUE(fs::exists(sub / "Song_1.wav"));

    reporter_.calls.clear();
    // An empty folder is refused with a box rather than joined into a name relative to the current
    // directory.
    request.outputFolder = [] { return std::string(); };
    EXPECT_FALSE(RunEqualPartsSplit(request, reporter_));
    EXPECT_EQ(reporter_.calls, Calls{Error(msg::kOutputFolderEmpty)});
}

TEST_F(CutCommandTest, FixedLengthOfThreeSeconds) {
    EXPECT_TRUE(RunFixedLengthSplit(Every(3), reporter_));
    EXPECT_EQ(reporter_.calls, (Calls{"begin", "end", kDone}));
    // The last piece holds 176,404 data bytes: its start moved back by one frame.
    ExpectPieces({44, 529'244, 1'058'444, 1'587'640, 1'764'044});
}

TEST_F(CutCommandTest, FixedLengthPieceCounts) {
    struct Case {
        std::int32_t seconds;
        int pieces;
    };
    // Five seconds divide ten evenly into two pieces with no empty third, and a length far beyond
    // the source gives the whole source as one piece.
    for (const Case c : {Case{5, 2}, Case{10, 1}, Case{100'000, 1}}) {
        test::TempFolder out;
        FixedLengthRequest request = Every(c.seconds);
        const std::string folder = out.path().string() + "/";
        request.outputFolder = [folder] { return folder; };
        EXPECT_TRUE(RunFixedLengthSplit(request, reporter_)) << c.seconds;
        // Counts all entries in the folder, so a leftover temporary would fail this too.
        EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()),
                  c.pieces)
            << c.seconds;
    }
}

TEST_F(CutCommandTest, FixedLengthRefusals) {
    FixedLengthRequest noSource = Every(3);
    noSource.sourcePath.clear();
    // An empty path must win over the zero total, which would otherwise bring up the box for a
    // source that is too short.
    noSource.totalSeconds = 0;
    EXPECT_FALSE(RunFixedLengthSplit(noSource, reporter_));
    EXPECT_TRUE(reporter_.calls.empty());

    // The source exists and could be opened; only the total of 0 leads to the refusal.
    FixedLengthRequest shorterThanASecond = Every(3);
    shorterThanASecond.totalSeconds = 0;
    EXPECT_FALSE(RunFixedLengthSplit(shorterThanASecond, reporter_));
    EXPECT_EQ(reporter_.calls, Calls{Error(msg::kTooShortForPieces)});

    for (const std::int32_t seconds : {0, -5}) {
        reporter_.calls.clear();
        EXPECT_FALSE(RunFixedLengthSplit(Every(seconds), reporter_));
        EXPECT_EQ(reporter_.calls, Calls{Error(msg::kPieceLengthNotPositive)});
    }
    EXPECT_FALSE(fs::exists(folder_ / "Song_0.wav"));
}

// The audio sits between an odd-sized LIST chunk and a 300-byte tag. The middle is 22,050 frames
// of 4 bytes, or 88,200 bytes, after the data starts, and the last piece must end at the data's
// end, not at the file's.
TEST_F(CutCommandTest, TrailingChunksAreNeverCopiedAsAudio) {
    const Bytes tag(300, 'T');
    test::WavBuilder builder;
    builder.Chunk("LIST", Bytes(7, 'L')).Fmt(test::PcmFormat{}, 18).Data(44'100).Chunk("id3 ", tag);
    UseSource(builder.Build());
    EXPECT_EQ(total_, 1);
    EXPECT_TRUE(RunEqualPartsSplit(Parts(2), reporter_));
    const auto start = builder.DataOffset();
    const auto middle = start + 88'200;
    ExpectPiece(folder_ / "Song_0.wav", start, middle);
    ExpectPiece(folder_ / "Song_1.wav", middle, builder.DataEnd());
}

TEST_F(CutCommandTest, WideFramesAreCutOnFrameBoundaries) {
    // Eight channels of 32 bits: 32-byte frames.
    test::WavBuilder builder;
    // 24,007 frames do not divide by 7, so the pieces cannot all be the same length and the bounds
    // must be rounded to whole 32-byte frames.
    builder.Fmt(test::PcmFormat{8, 8000, 32}, 40).Data(8000 * 3 + 7);
    UseSource(builder.Build());
    EXPECT_TRUE(RunEqualPartsSplit(Parts(7), reporter_));
    std::size_t dataBytes = 0;
    for (int i = 0; i < 7; ++i) {
        const Bytes piece = test::ReadFile(folder_ / ("Song_" + std::to_string(i) + ".wav"));
        const std::size_t data = piece.size() - builder.DataOffset();
        EXPECT_EQ(data % 32, 0U) << i;
        dataBytes += data;
    }
    // Frame-aligned pieces could still skip or repeat frames, so their sum must equal the source's
    // data.
    EXPECT_EQ(dataBytes, builder.DataEnd() - builder.DataOffset());
}

// A sparse source of six hours: offsets past 2^31 and 32-bit size fields near their limit.
TEST(LargeSourceTest, CutsTheLastSecondsOfASourceBeyondTwoGibibytes) {
    test::TempFolder folder;
    const fs::path path = folder / "long.wav";
    // The product is 3,810,240,000, which overflows a signed 32-bit integer but fits an unsigned
    // one, hence the U suffixes.
    const std::uint32_t dataSize = 6U * 3600U * 176'400U;
    Bytes header = test::MakeCanonicalWav(test::PcmFormat{}, 0);
    test::WriteLe32(header, 4, dataSize + 36);
    test::WriteLe32(header, 40, dataSize);
    test::WriteFile(path, header);
    // Growing the file adds zeros that take up little or no disk space where the file system
    // supports sparse files.
    fs::resize_file(path, 44 + std::uintmax_t{dataSize});
    {  // marks at the first bytes of the last two seconds
        const int fd = ::open(path.c_str(), O_WRONLY);
        const char mark[4] = {'m', 'a', 'r', 'k'};
        // The rest of the audio is zeros, so without a mark a piece cut at a wrong offset would
        // look the same. It is written at 3,809,887,244, which is also 44 + 21,598 x 176,400.
        ASSERT_EQ(::pwrite(fd, mark, 4, 44 + std::int64_t{dataSize} - std::int64_t{2} * 176'400),
                  4);
        ::close(fd);
    }
    test::RecordingReporter probe;
    test::RecordingReport reporter;
    WavLayout layout;
    ASSERT_TRUE(test::ReadWavLayout(path.string(), layout, probe));
    // Adds in 64 bits, since the file size is beyond the signed 32-bit range.
    const auto total = LengthInWholeSeconds(layout, static_cast<std::int64_t>(44) + dataSize);
    ASSERT_EQ(total, 21'600);

    const fs::path output = folder / "end.wav";
    ASSERT_TRUE(
        RunRangeCut({path.string(), layout, *total, 21'598, 21'600, output.string()}, reporter));
    const Bytes piece = test::ReadFile(output);
    ASSERT_EQ(piece.size(), 44U + 2 * 176'400);
    EXPECT_EQ(ReadLe32(piece, 40), 2U * 176'400);
    // The mark must be the first four bytes after the piece's header; an offset wrong by even one
    // frame would move it or miss it.
    EXPECT_EQ(std::string(piece.begin() + 44, piece.begin() + 48), "mark");
}

}  // namespace
}  // namespace korvane
