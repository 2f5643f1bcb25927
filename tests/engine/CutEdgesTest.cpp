// Cuts at their edges: refusals that say what is too few or what went wrong, in the words of the
// file's own format.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/CaseFolding.h"
#include "engine/CutJob.h"
#include "engine/CutLists.h"
#include "engine/Executor.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"
#include "tests/support/LoopMount.h"
#include "tests/support/WavFixtures.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

OpenedWav OpenBytes(const fs::path& path, const test::Bytes& bytes) {
    test::WriteFile(path, bytes);
    OpenWavResult opened = OpenWav(path.string());
    EXPECT_FALSE(opened.failure) << FailureText(opened.failure);
    return std::move(opened.wav);
}

TEST(CutEdgesTest, TooManyPartsOfABlockFormatAreCountedInBlocks) {
    test::TempFolder folder;
    const OpenedWav gsm =
        OpenBytes(folder / "gsm.wav", test::MakeBlockFormatWav({}, 183, 183 * 320));
    const BuiltPlan refused = BuildPartsPlan(gsm, 184, folder.path().string());
    EXPECT_EQ(refused.failure.code, ErrorCode::kTooManyPieces);
    EXPECT_EQ(FailureText(refused.failure), msg::kTooManyPiecesOfBlocks);
    EXPECT_FALSE(BuildPartsPlan(gsm, 183, folder.path().string()).failure);

    const OpenedWav pcm = OpenBytes(folder / "pcm.wav", test::MakeCanonicalWav({}, 10));
    EXPECT_EQ(FailureText(BuildPartsPlan(pcm, 11, folder.path().string()).failure),
              msg::kTooManyPieces);
}

TEST(CutEdgesTest, ASourceCutShortWhileItIsCutSaysItEndedEarly) {
    test::TempFolder folder;
    const fs::path source = folder / "Song.wav";
    OpenedWav wav = OpenBytes(source, test::MakeTenSecondWav());
    const BuiltPlan parts = BuildPartsPlan(wav, 2, (folder / "out").string());
    ASSERT_FALSE(parts.failure);
    fs::create_directory(folder / "out");
    CutHooks hooks;
    hooks.writingPiece = [&](const PlannedPiece&, int number, int) {
        if (number == 2) {
            fs::resize_file(source, 1'000'000);  // another program shortens it
        }
    };
    const CutResult result = ExecutePlan(wav, parts.plan, hooks);
    EXPECT_EQ(result.failure.code, ErrorCode::kSourceEndedEarly);
    EXPECT_EQ(result.failure.path, source.string());
    EXPECT_EQ(FailureText(result.failure),
              "Can not read the source WAV file, it ended early: it is shorter than when it was "
              "opened!");
    EXPECT_EQ(result.piecesWritten, 1);
}

// Three pieces named by the labels given, cut into folder.
CutPlan LabelledPieces(const OpenedWav& wav, const fs::path& folder,
                       const std::vector<std::string>& labels) {
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        marks.emplace_back(static_cast<std::int64_t>(i + 1) * 1000, labels[i]);
    }
    const auto pieces = PiecesOfMarks(marks, wav.totalFrames);
    EXPECT_TRUE(pieces);
    CutPlan plan = PlanOfPieces(*pieces, wav.layout, wav.dataEnd);
    plan.pieces.erase(plan.pieces.begin());  // the piece before the first mark
    for (PlannedPiece& piece : plan.pieces) {
        piece.outputPath = (folder / (piece.label + ".wav")).string();
    }
    return plan;
}

// A file that takes a piece's name after the checks is never replaced: the cut fails there, the
// pieces before it stay and no temporary is left.
void ExpectAnAppearingFileIsKept(const fs::path& folder, const std::string& appearing) {
    OpenedWav wav = OpenBytes(folder / "Song.wav", test::MakeTenSecondWav());
    fs::create_directory(folder / "out");
    const CutPlan plan = LabelledPieces(wav, folder / "out", {"One", "Take", "Three"});
    const test::Bytes theirs{'t', 'h', 'e', 'i', 'r', 's'};
    CutHooks hooks;
    hooks.writingPiece = [&](const PlannedPiece&, int number, int) {
        if (number == 2) {
            test::WriteFile(folder / "out" / appearing, theirs);
        }
    };
    const CutResult result = ExecutePlan(wav, plan, hooks);
    EXPECT_EQ(result.failure.code, ErrorCode::kOutputAppeared);
    EXPECT_EQ(FailureText(result.failure), msg::kOutputAppeared);
    EXPECT_EQ(result.piecesWritten, 1);
    EXPECT_EQ(test::FilesIn(folder / "out"), (std::vector<std::string>{"One.wav", appearing}));
    EXPECT_EQ(test::ReadFile(folder / "out" / appearing), theirs);
}

TEST(NoReplaceTest, AFileThatAppearsAfterTheChecksIsNeverReplaced) {
    test::TempFolder folder;
    ExpectAnAppearingFileIsKept(folder.path(), "Take.wav");
}

TEST(NoReplaceTest, NamesAreFoldedToOneCase) {
    EXPECT_EQ(FoldCase("Intro INTRO intro"), "intro intro intro");
    EXPECT_EQ(FoldCase("ÉTÉ ŁÓDŹ Ω Ж Ÿ"), "été łódź ω ж ÿ");
    test::TempFolder folder;
    const int fd = ::open(folder.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // This machine's temporary folder tells case apart, and the probe leaves nothing behind.
    EXPECT_FALSE(FolderFoldsCase(fd));
    ::close(fd);
    EXPECT_TRUE(test::FilesIn(folder.path()).empty());
}

// exFAT through its user-space driver: a card's file system, which takes "Intro" and "INTRO" for
// one name and refuses the rename flag that would keep a name from being replaced.
class CaseInsensitiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        mount_ = std::make_unique<test::LoopMount>(folder_.path(),
                                                   std::vector<std::string>{"mkfs.exfat"},
                                                   std::uint64_t{64} << 20, "exfat-fuse");
        if (!mount_->Ready()) {
            GTEST_SKIP() << "no case-insensitive file system to mount (exFAT through FUSE): "
                         << mount_->WhyNotReady();
        }
    }
    test::TempFolder folder_;
    std::unique_ptr<test::LoopMount> mount_;
};

TEST_F(CaseInsensitiveTest, NamesThatDifferOnlyInCaseAreRefusedBeforeAnythingIsWritten) {
    const fs::path card = mount_->path();
    OpenedWav wav = OpenBytes(folder_ / "Song.wav", test::MakeTenSecondWav());
    fs::create_directory(card / "out");
    const int fd = ::open((card / "out").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    EXPECT_TRUE(FolderFoldsCase(fd));
    ::close(fd);

    const CutPlan plan = LabelledPieces(wav, card / "out", {"Intro", "INTRO", "intro"});
    const CutResult result = ExecutePlan(wav, plan, {});
    EXPECT_EQ(result.failure.code, ErrorCode::kNamesFoldTogether);
    EXPECT_EQ(FailureText(result.failure),
              "The names \"Intro.wav\" and \"INTRO.wav\" differ only in case, and the output "
              "folder does not tell case apart, it can not be split!");
    EXPECT_EQ(result.piecesWritten, 0);
    EXPECT_TRUE(test::FilesIn(card / "out").empty());
}

TEST_F(CaseInsensitiveTest, AFileThatAppearsUnderAnotherCaseIsNeverReplaced) {
    // The rename that never replaces is refused here: the name is looked up right before it.
    ExpectAnAppearingFileIsKept(mount_->path(), "TAKE.wav");
}

}  // namespace
}  // namespace korvane
