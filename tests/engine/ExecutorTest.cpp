// The executor against the real file system: pieces written aside and renamed in whole, outputs
// checked by device and inode before anything is written, the source read from its one descriptor
// however its name moves, stops between pieces, and the plan builders' exact frames.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/Executor.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"
#include "tests/support/Faults.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadLe32;

// A failed open is reported but does not end the test: ASSERT_* returns without a value, so it
// cannot stand in a function that returns a wav. The caller goes on with whatever wav the result
// holds.
OpenedWav Open(const fs::path& path) {
    OpenWavResult opened = OpenWav(path.string());
    EXPECT_FALSE(opened.failure) << ErrorText(opened.failure.code);
    // The wav is a member of a local, which return does not move by itself; without std::move this
    // would ask for a copy.
    return std::move(opened.wav);
}

// The sample bytes of a piece (a canonical 44-byte header).
Bytes DataOf(const Bytes& piece) {
    // The piece must hold at least 44 bytes, or the range would start past its end.
    return Bytes(piece.begin() + 44, piece.end());
}

class ExecutorTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so a test may overwrite the source or
    // rename files over it without touching the others.
    void SetUp() override {
        source_ = test::MakeTenSecondWav();
        test::WriteFile(SourcePath(), source_);
    }
    fs::path SourcePath() const { return folder_ / "Song.wav"; }
    // One piece of the source's seconds [3, 7) to path, as the range cut plans it.
    CutPlan RangeTo(const OpenedWav& wav, const fs::path& path) const {
        BuiltPlan built = BuildRangePlan(wav, 10, 3, 7, path.string());
        EXPECT_FALSE(built.failure);
        return built.plan;
    }
    // Built by hand from the source bytes, not by the code under test. At 44,100 frames a second
    // and 4 bytes a frame a second is 176,400 bytes: second 3 starts at 44 + 529,200 = 529,244,
    // second 7 at 44 + 1,234,800 = 1,234,844. The data size at byte 40 is the difference, 705,600,
    // and the RIFF size at byte 4 is 36 more, for the header bytes that follow it.
    Bytes ExpectedRangePiece() const {
        Bytes piece(source_.begin(), source_.begin() + 44);
        test::WriteLe32(piece, 4, 705'636);
        test::WriteLe32(piece, 40, 705'600);
        piece.insert(piece.end(), source_.begin() + 529'244, source_.begin() + 1'234'844);
        return piece;
    }

    test::TempFolder folder_;
    // The bytes as they were written to SourcePath(). Expected pieces are taken from here and not
    // from the disk, so a cut that damaged its own source would show up.
    Bytes source_;
};

TEST_F(ExecutorTest, ALinkAtAPiecesPathIsFollowedAndItsTargetReplaced) {
    const fs::path elsewhere = folder_ / "elsewhere";
    fs::create_directory(elsewhere);
    test::WriteFile(elsewhere / "target.wav", Bytes{1, 2, 3});
    // Under the common umask of 022 a newly created file would get 0644, so 0640 at the end means
    // the bits were carried over from the file replaced.
    fs::permissions(elsewhere / "target.wav", fs::perms(0640));
    fs::create_symlink(elsewhere / "target.wav", folder_ / "clip.wav");
    // A dangling link: its target is created.
    fs::create_symlink("new.wav", folder_ / "dangling.wav");

    OpenedWav wav = Open(SourcePath());
    CutPlan plan = RangeTo(wav, folder_ / "clip.wav");
    // The target exists and the run below gets no hooks, so the question is switched off to let
    // the replacement go ahead.
    plan.askBeforeReplacing = false;
    // The second piece repeats the first one's byte range under another path, so both links can be
    // checked against the same expected bytes.
    plan.pieces.push_back(plan.pieces.front());
    plan.pieces.back().outputPath = (folder_ / "dangling.wav").string();
    const CutResult result = ExecutePlan(wav, plan, {});
    ASSERT_TRUE(result.Done()) << ErrorText(result.failure.code);
    EXPECT_TRUE(fs::is_symlink(folder_ / "clip.wav"));
    EXPECT_EQ(test::ReadFile(elsewhere / "target.wav"), ExpectedRangePiece());
    EXPECT_EQ(fs::status(elsewhere / "target.wav").permissions(), fs::perms(0640))
        << "the replaced file's permission bits stay";
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling.wav"));
    // A relative link target counts from the link's own folder, so "new.wav" has to appear in
    // folder_, whatever the working directory is.
    EXPECT_EQ(test::ReadFile(folder_ / "new.wav"), ExpectedRangePiece());
    // The exact listing also shows that no temporary was left beside the target, in the folder the
    // link leads to.
    EXPECT_EQ(test::FilesIn(elsewhere), std::vector<std::string>{"target.wav"});
}

TEST_F(ExecutorTest, OutputsThatResolveToOneFileOrToTheSourceAreRefusedBeforeAnythingIsWritten) {
    const fs::path out = folder_ / "out";
    fs::create_directories(out / "sub");
    struct Case {
        const char* name;
        // The lambdas hold out by reference and run later, in the loop below, so out has to
        // outlive the table.
        std::function<void()> place;  // makes the folder's links
        ErrorCode code;
    };
    // In each case it is Song_1.wav that clashes, with Song_0.wav or with the source. The dangling
    // case differs from its neighbours in that Song_0.wav does not exist yet: there is no inode to
    // compare, and the clash has to be found from where the two names lead.
    const std::vector<Case> cases{
        {"LinkToAnotherPiece",
         [&] {
             test::WriteFile(out / "Song_0.wav", Bytes{7});
             fs::create_symlink(out / "Song_0.wav", out / "Song_1.wav");
         },
         ErrorCode::kSameOutputTwice},
        {"DanglingLinkToAnotherPiece",
         [&] { fs::create_symlink("Song_0.wav", out / "Song_1.wav"); },
         ErrorCode::kSameOutputTwice},
        {"HardLinkToAnotherPiece",
         [&] {
             test::WriteFile(out / "Song_0.wav", Bytes{7});
             fs::create_hard_link(out / "Song_0.wav", out / "Song_1.wav");
         },
         ErrorCode::kSameOutputTwice},
        {"HardLinkToTheSource", [&] { fs::create_hard_link(SourcePath(), out / "Song_1.wav"); },
         ErrorCode::kOutputIsSource},
        {"LinkToTheSourceThroughDotDot",
         [&] { fs::create_symlink("sub/../../Song.wav", out / "Song_1.wav"); },
         ErrorCode::kOutputIsSource},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().filename() != "sub") {
                // Removing a link or a hard link takes away that name only; the source a previous
                // case pointed at keeps its contents.
                fs::remove(entry.path());
            }
        }
        c.place();
        // Taken after the links are placed, so that the comparison below shows just what the run
        // itself added or removed.
        const std::vector<std::string> before = test::FilesIn(out);
        OpenedWav wav = Open(SourcePath());
        const BuiltPlan built = BuildPartsPlan(wav, 3, out.string());
        ASSERT_FALSE(built.failure);
        const CutResult result = ExecutePlan(wav, built.plan, {});
        EXPECT_EQ(result.failure.code, c.code);
        // The failure names the output as the plan gave it, not the file it resolves to.
        EXPECT_EQ(result.failure.path, (out / "Song_1.wav").string());
        EXPECT_EQ(result.piecesWritten, 0);
        EXPECT_EQ(test::FilesIn(out), before);
        EXPECT_EQ(test::ReadFile(SourcePath()), source_);
    }
}

TEST_F(ExecutorTest, APathThroughALinkAndDotDotIsResolvedByTheSystem) {
    // lnk points at real/sub: lnk/../clip.wav is real/clip.wav, never folder/clip.wav.
    fs::create_directories(folder_ / "real" / "sub");
    fs::create_directory_symlink(folder_ / "real" / "sub", folder_ / "lnk");
    OpenedWav wav = Open(SourcePath());
    const CutResult result =
        ExecutePlan(wav, RangeTo(wav, (folder_ / "lnk").string() + "/../clip.wav"), {});
    ASSERT_TRUE(result.Done()) << ErrorText(result.failure.code);
    EXPECT_EQ(test::ReadFile(folder_ / "real" / "clip.wav"), ExpectedRangePiece());
    EXPECT_FALSE(fs::exists(folder_ / "clip.wav"));
}

TEST_F(ExecutorTest, AFailureWhileTheHeaderIsWrittenLeavesTheOldFileAndNoTemporary) {
    const fs::path output = folder_ / "clip.wav";
    test::WriteFile(output, Bytes{1, 2, 3});
    OpenedWav wav = Open(SourcePath());
    const CutPlan plan = RangeTo(wav, output);
    CutHooks hooks;
    // Without a yes the run would end at the question and not get as far as the write that is
    // meant to fail.
    hooks.confirmReplace = [](const std::string&) { return true; };
    // Declared outside the block so that it outlives the limit: the limit is gone again before the
    // checks below run.
    CutResult result;
    {
        const test::ScopedFileSizeLimit full(30);  // inside the 44-byte header
        result = ExecutePlan(wav, plan, hooks);
    }
    EXPECT_EQ(result.failure.code, ErrorCode::kCanNotWriteOutput);
    EXPECT_EQ(result.failure.systemError, EFBIG);
    // The path reported is the output the user asked for, not the name of the temporary that was
    // being written.
    EXPECT_EQ(result.failure.path, output.string());
    EXPECT_EQ(test::ReadFile(output), (Bytes{1, 2, 3}));
    EXPECT_EQ(test::FilesIn(folder_.path()), (std::vector<std::string>{"Song.wav", "clip.wav"}));
}

TEST_F(ExecutorTest, ANoToTheReplaceQuestionWritesNothing) {
    const fs::path output = folder_ / "clip.wav";
    test::WriteFile(output, Bytes{1, 2, 3});
    OpenedWav wav = Open(SourcePath());
    std::vector<std::string> asked;
    CutHooks hooks;
    hooks.confirmReplace = [&](const std::string& path) {
        asked.push_back(path);
        return false;
    };
    const CutResult result = ExecutePlan(wav, RangeTo(wav, output), hooks);
    EXPECT_EQ(result.failure.code, ErrorCode::kNotReplaced);
    // The whole list is compared: the question was put exactly once, and with the planned path.
    EXPECT_EQ(asked, std::vector<std::string>{output.string()});
    EXPECT_EQ(test::ReadFile(output), (Bytes{1, 2, 3}));
}

TEST_F(ExecutorTest, AStopIsHeardBeforeEveryPieceHoweverSmall) {
    // 2,000 pieces of 100 frames: none is as long as one copy buffer.
    test::WriteFile(SourcePath(), test::MakeCanonicalWav(test::PcmFormat{}, 200'000));
    const fs::path out = folder_ / "out";
    fs::create_directory(out);
    OpenedWav wav = Open(SourcePath());
    const BuiltPlan built = BuildPartsPlan(wav, 2000, out.string());
    ASSERT_FALSE(built.failure);
    int checks = 0;
    int started = 0;
    CutHooks hooks;
    // The hook is asked once before each piece. Checks 1 to 439 say no and check 440 says yes,
    // which leaves 439 pieces written. A run that looked for a stop only after a full copy buffer
    // would write more.
    hooks.stopRequested = [&] { return ++checks >= 440; };
    // Counts pieces begun. It ends equal to the pieces written, so the stop is heard before a
    // piece is announced and not between the announcement and the write.
    hooks.writingPiece = [&](const PlannedPiece&, int, int) { ++started; };
    // Far fewer descriptors than pieces: a folder is opened once, not once per piece.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    struct rlimit few = saved;
    // Only the soft limit is lowered; the hard limit stays, so the process may raise it again
    // afterwards. 256 is below the 439 pieces written before the stop, so a descriptor kept for
    // each piece would run out first.
    few.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &few), 0);
    const CutResult result = ExecutePlan(wav, built.plan, hooks);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(result.failure.code, ErrorCode::kStopped);
    EXPECT_EQ(result.piecesWritten, 439);
    EXPECT_EQ(started, 439);
    // A stop keeps the pieces already finished, and it leaves no temporary of the piece it
    // prevented.
    EXPECT_EQ(test::FilesIn(out).size(), 439U);
}

// Two sources of the same size and header whose sample bytes differ everywhere.
struct TwoSources {
    Bytes a = test::MakeCanonicalWav(test::PcmFormat{}, 60'000);
    // Members are initialised in the order they are declared, so a must stay above b.
    Bytes b = a;
    TwoSources() {
        for (std::size_t i = 44; i < b.size(); ++i) {
            // The complement is computed as an int and the cast keeps its low byte. A byte never
            // equals its complement, so a single byte from the wrong source is enough to fail a
            // comparison. Starting at 44 leaves the header the same in both.
            b[i] = static_cast<std::uint8_t>(~b[i]);
        }
    }
};

TEST_F(ExecutorTest, ARenameOverTheSourceDuringTheCutNeverMixesTwoFiles) {
    const TwoSources sources;
    test::WriteFile(folder_ / "a.wav", sources.a);
    test::WriteFile(folder_ / "b.wav", sources.b);
    test::WriteFile(SourcePath(), sources.a);
    std::atomic<bool> done = false;
    std::thread renamer([&] {
        // The turns must alternate. Renaming one hard link over another to the same file does
        // nothing and leaves both names, so .next.wav would stay behind and the next
        // create_hard_link would fail. Starting with b works because the source's name first holds
        // its own copy of a.
        for (int i = 0; !done; ++i) {
            // Each rename puts a or b under the source's name in one step.
            const fs::path next = folder_ / ".next.wav";
            fs::create_hard_link(folder_ / (i % 2 == 0 ? "b.wav" : "a.wav"), next);
            fs::rename(next, SourcePath());
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int run = 0; run < 30; ++run) {
        const fs::path out = folder_ / ("out" + std::to_string(run));
        fs::create_directory(out);
        OpenWavResult opened = OpenWav(SourcePath().string());
        ASSERT_FALSE(opened.failure);
        const BuiltPlan built = BuildPartsPlan(opened.wav, 3, out.string());
        ASSERT_TRUE(ExecutePlan(opened.wav, built.plan, {}).Done());
        Bytes data;
        for (int i = 0; i < 3; ++i) {
            const Bytes piece =
                DataOf(test::ReadFile(out / ("Song_" + std::to_string(i) + ".wav")));
            data.insert(data.end(), piece.begin(), piece.end());
        }
        // The three pieces joined must be the sample data of one source from start to end. A run
        // that read some bytes from a and some from b matches neither.
        const bool fromA = std::equal(data.begin(), data.end(), sources.a.begin() + 44);
        const bool fromB = std::equal(data.begin(), data.end(), sources.b.begin() + 44);
        EXPECT_TRUE(data.size() + 44 == sources.a.size() && (fromA || fromB)) << "run " << run;
        fs::remove_all(out);
    }
    done = true;
    // The thread uses done and folder_ by reference, so it has to end before they do.
    renamer.join();
}

TEST_F(ExecutorTest, TwoRunsIntoOneFolderLeaveOnlyWholePieces) {
    const TwoSources sources;
    // Both sources are called Song.wav, so the two runs plan the same four names and compete for
    // them.
    fs::create_directories(folder_ / "a");
    fs::create_directories(folder_ / "b");
    test::WriteFile(folder_ / "a" / "Song.wav", sources.a);
    test::WriteFile(folder_ / "b" / "Song.wav", sources.b);
    const fs::path out = folder_ / "out";
    fs::create_directory(out);
    const auto cut = [&](const char* from) {
        // Ten rounds for each thread give the two runs many chances to meet between one run's
        // checks and its renames.
        for (int i = 0; i < 10; ++i) {
            OpenedWav wav = Open(folder_ / from / "Song.wav");
            const BuiltPlan built = BuildPartsPlan(wav, 4, out.string());
            // A piece whose name the other run took after this run's checks is not replaced.
            // The checks may also see two names on one file: the other run freed an inode under
            // one name and the system gave it again to a piece under the next. Either way the
            // run refuses before it replaces anything.
            const CutResult result = ExecutePlan(wav, built.plan, {});
            const ErrorCode code = result.failure.code;
            EXPECT_TRUE(result.Done() || code == ErrorCode::kOutputAppeared ||
                        code == ErrorCode::kSameOutputTwice)
                << static_cast<int>(code) << " " << result.failure.path;
        }
    };
    std::thread first(cut, "a");
    std::thread second(cut, "b");
    first.join();
    second.join();
    ASSERT_EQ(test::FilesIn(out).size(), 4U) << "no temporary is left";
    const std::size_t quarter = (sources.a.size() - 44) / 4;
    for (std::size_t i = 0; i < 4; ++i) {
        const Bytes piece = test::ReadFile(out / ("Song_" + std::to_string(i) + ".wav"));
        ASSERT_EQ(piece.size(), 44 + quarter) << i;
        EXPECT_EQ(ReadLe32(piece, 40), quarter);
        // Piece i starts i quarters into the sample data. 60,000 frames divide by 4 without a
        // remainder, so the four pieces are equally long, 15,000 frames each.
        const auto from = static_cast<std::ptrdiff_t>(44 + i * quarter);
        const bool fromA = std::equal(piece.begin() + 44, piece.end(), sources.a.begin() + from);
        const bool fromB = std::equal(piece.begin() + 44, piece.end(), sources.b.begin() + from);
        // Here each piece is judged by itself: Song_0 may come from one run and Song_1 from the
        // other, but no single file may mix them.
        EXPECT_TRUE(fromA || fromB) << i;
    }
}

// --- Exact frames and compressed formats ---------------------------------------------------------

// A mu-law stereo source with a fact chunk: one frame per two-byte block.
Bytes MulawWav(std::uint32_t frames) {
    test::PcmFormat mulaw{2, 8000, 8, 7};
    Bytes fact;
    test::AppendLe32(fact, frames);
    return test::WavBuilder().Fmt(mulaw, 18).Chunk("fact", fact).Data(frames).Build();
}

TEST_F(ExecutorTest, OneFrameFormatsCountEachPiecesFramesByItsBytes) {
    test::WriteFile(SourcePath(), MulawWav(1000));
    const fs::path out = folder_ / "out";
    fs::create_directory(out);
    OpenedWav wav = Open(SourcePath());
    EXPECT_EQ(wav.totalFrames, 1000);
    const BuiltPlan built = BuildEveryPlanFrames(wav, 7, out.string());
    // 1000 = 142 * 7 + 6: 142 full pieces and a last one of 6 frames.
    ASSERT_EQ(built.plan.pieces.size(), 143U);
    ASSERT_TRUE(ExecutePlan(wav, built.plan, {}).Done());
    // The frame count follows the 12-byte RIFF header, the 8-byte fmt header with its 18-byte
    // body, and the 8-byte fact header: byte 46.
    const std::size_t factAt = 12 + 8 + 18 + 8;
    for (std::size_t i = 0; i < 143; ++i) {
        const Bytes piece = test::ReadFile(out / ("Song_" + std::to_string(i) + ".wav"));
        EXPECT_EQ(ReadLe32(piece, factAt), i == 142 ? 6U : 7U) << i;
    }
}

TEST_F(ExecutorTest, ExactBuildersCutOnTheFramesGiven) {
    OpenedWav wav = Open(SourcePath());
    // Neither bound is on a whole second, so rounding to seconds would show. Frame 1 starts at
    // byte 44 + 4 = 48; the end is exclusive, so frame 44,101 is the first one left out.
    const BuiltPlan range = BuildRangePlanFrames(wav, 1, 44'101, (folder_ / "r.wav").string());
    ASSERT_FALSE(range.failure);
    EXPECT_EQ(range.plan.pieces[0].bytes.nStart, 44 + 4);
    EXPECT_EQ(range.plan.pieces[0].bytes.nEnd, 44 + 4 * 44'101);
    EXPECT_TRUE(range.plan.askBeforeReplacing);

    const BuiltPlan parts = BuildPartsPlanFrames(wav, 3, folder_.path().string());
    ASSERT_EQ(parts.plan.pieces.size(), 3U);
    EXPECT_EQ(parts.plan.pieces[1].firstFrame, 147'000);
    EXPECT_EQ(parts.plan.pieces[2].endFrame, 441'000);

    struct Refusal {
        std::int64_t first;
        std::int64_t end;
        ErrorCode code;
    };
    // Some cases break two rules and fix which is reported. 441,000..441,000 has equal ends but
    // gives kStartAtEnd, and 441,001..441,002 has both bounds beyond the total but gives
    // kStartBeyondTotal: the start's place in the file comes first.
    for (const Refusal r :
         {Refusal{5, 5, ErrorCode::kStartEqualsEnd}, Refusal{6, 5, ErrorCode::kStartBeyondEnd},
          Refusal{-1, 5, ErrorCode::kNegativeTime},
          Refusal{441'001, 441'002, ErrorCode::kStartBeyondTotal},
          Refusal{441'000, 441'000, ErrorCode::kStartAtEnd},
          Refusal{0, 441'001, ErrorCode::kEndBeyondTotal}}) {
        EXPECT_EQ(BuildRangePlanFrames(wav, r.first, r.end, "x.wav").failure.code, r.code)
            << r.first << ".." << r.end;
    }
    EXPECT_EQ(BuildEveryPlanFrames(wav, 0, "out").failure.code, ErrorCode::kPieceLengthNotPositive);
    // One part more than there are frames would leave a part without a frame.
    EXPECT_EQ(BuildPartsPlanFrames(wav, 441'001, "out").failure.code, ErrorCode::kTooManyPieces);
    EXPECT_EQ(BuildPartsPlan(wav, 2, "").failure.code, ErrorCode::kOutputFolderEmpty);
}

// A fmt chunk of 20 bytes: a compressed format with its two-byte extension.
Bytes CompressedFmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                    std::uint32_t byteRate, std::uint16_t blockAlign, std::uint16_t extension) {
    Bytes body;
    test::AppendLe16(body, tag);
    test::AppendLe16(body, channels);
    test::AppendLe32(body, rate);
    test::AppendLe32(body, byteRate);
    test::AppendLe16(body, blockAlign);
    // The bits per sample: 0 for tag 0x31, 4 for the ADPCM formats.
    test::AppendLe16(body, tag == 0x31 ? 0 : 4);
    test::AppendLe16(body, 2);  // cbSize
    test::AppendLe16(body, extension);
    return body;
}

TEST(OpenWavTest, TheLengthOfACompressedFileComesFromItsFactFrames) {
    // Twenty seconds of IMA ADPCM: 505 frames in each 256-byte block, a byte rate that is off.
    Bytes fact;
    test::AppendLe32(fact, 20 * 22'050);
    // Rounded up: 441,000 / 505 is 873 blocks and 135 frames over, so 874 blocks. Counted by
    // blocks the file would have 441,370 frames, and by its byte rate about 20.16 seconds; only
    // the fact count gives exactly 20.
    const std::uint32_t blocks = (20 * 22'050 + 504) / 505;
    const Bytes wav = test::WavBuilder()
                          .Chunk("fmt ", CompressedFmt(0x11, 1, 22'050, 11'100, 256, 505))
                          .Chunk("fact", fact)
                          .Chunk("data", Bytes(std::size_t{blocks} * 256, 0x11))
                          .Build();
    test::TempFolder folder;
    test::WriteFile(folder / "ima.wav", wav);
    const OpenedWav opened = Open(folder / "ima.wav");
    EXPECT_EQ(opened.layout.nSamplesPerBlock, 505);
    EXPECT_EQ(opened.totalFrames, 441'000);
    EXPECT_EQ(opened.length100Ns, 20 * kHundredNsPerSecond);
    EXPECT_EQ(opened.wholeSeconds, 20);
}

TEST(OpenWavTest, SamplesPerBlockComeFromAnyCompressedFormatsExtension) {
    struct Case {
        std::uint16_t tag;
        std::uint16_t extension;
        std::int64_t perBlock;
    };
    // GSM 6.10 gives 320, MS ADPCM its own count.
    for (const Case c : {Case{0x31, 320, 320}, Case{0x02, 500, 500}}) {
        const Bytes wav = test::WavBuilder()
                              .Chunk("fmt ", CompressedFmt(c.tag, 1, 8000, 1625, 65, c.extension))
                              .Chunk("data", Bytes(std::size_t{65} * 10, 0x31))
                              .Build();
        test::TempFolder folder;
        test::WriteFile(folder / "c.wav", wav);
        const OpenedWav opened = Open(folder / "c.wav");
        EXPECT_EQ(FramesPerBlock(opened.layout), c.perBlock) << c.tag;
        if (c.perBlock > 0) {
            // There is no fact chunk here, so the total comes from the blocks: 10 * 320 = 3,200
            // and 10 * 500 = 5,000 frames.
            EXPECT_EQ(opened.totalFrames, 10 * c.perBlock) << c.tag;
        }
    }
}

}  // namespace
}  // namespace korvane
