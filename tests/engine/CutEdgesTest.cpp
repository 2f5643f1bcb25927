// Cuts at their edges: refusals that say what is too few or what went wrong, in the words of the
// file's own format.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Executor.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"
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

}  // namespace
}  // namespace korvane
