// korvane-split at the edges: files whose headers say more than their data holds, plans that say
// what will happen, and refusals that name their cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "engine/Messages.h"
#include "tests/support/LoopMount.h"

namespace korvane::cli::test {
namespace {

using ::korvane::test::MakeBlockFormatWav;

class EdgesTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const {
        WriteFile(folder_ / name, bytes);
        return Path(name);
    }

    TempFolder folder_;
};

TEST_F(EdgesTest, InfoSaysWhenTheFactCountIsMoreThanTheBlocksHold) {
    const std::string source = Write("gsm.wav", MakeBlockFormatWav({}, 183, 100'000'000));
    const RunResult run = RunSplitter({"info", source});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("length in seconds: 7\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("fact frames: 100000000, which the blocks do not hold; 58560 frames are "
                           "counted\n"),
              std::string::npos)
        << run.out;
}

// Runs korvane-split with its standard output a pipe whose reader has gone (as after "| head");
// what it says on standard error, and the signal that ended it (0 when it exited).
std::string RunIntoClosedPipe(const std::vector<std::string>& args, const std::string& errPath,
                              int& signal) {
    int ends[2];
    if (::pipe(ends) != 0) {
        return "no pipe";
    }
    ::close(ends[0]);
    std::vector<std::string> argv{KORVANE_SPLIT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    pointers.reserve(argv.size() + 1);
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    const Bytes err = ReadFile(errPath);
    return {err.begin(), err.end()};
}

TEST_F(EdgesTest, AReaderThatClosedThePipeEndsTheOutputQuietly) {
    const std::string source = Write("Song.wav", MakeTenSecondWav());
    int signal = 0;
    EXPECT_EQ(RunIntoClosedPipe({"info", source}, Path("err"), signal), "");
    EXPECT_EQ(signal, SIGPIPE);
    EXPECT_EQ(
        RunIntoClosedPipe({"parts", source, "40", Path("out"), "--dry-run"}, Path("err"), signal),
        "");
}

// IMA ADPCM at 8 kHz: 505 frames in each block of 256 bytes, 40 blocks.
Bytes ImaWav() {
    return MakeBlockFormatWav({0x11, 8000, 256, 505}, 40, 40 * 505);
}

TEST_F(EdgesTest, ThePlanOfABlockFormatShowsTheFramesItsPiecesHold) {
    const std::string source = Write("ima.wav", ImaWav());
    const RunResult run =
        RunSplitter({"every", source, "1", Path("out"), "--dry-run", "--names", "{start} {end}"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string out = Path("out");
    EXPECT_EQ(run.out, "1\t0\t7575\t0:00:00.000\t0:00:00.947\t" + out +
                           "/00-00-00.000 00-00-00.947.wav\n" +
                           "2\t7575\t15655\t0:00:00.947\t0:00:01.957\t" + out +
                           "/00-00-00.947 00-00-01.957.wav\n" +
                           "3\t15655\t20200\t0:00:01.957\t0:00:02.525\t" + out +
                           "/00-00-01.957 00-00-02.525.wav\n");
}

TEST_F(EdgesTest, ADryRunRefusesWhatTheCutWouldRefuse) {
    const std::string source = Write("Song.wav", MakeTenSecondWav());
    const std::string gsm = Write("gsm.wav", MakeBlockFormatWav({}, 100, 32'000));
    const std::string marks =
        Write("marks.txt", Bytes{'0', '.', '0', '1', '\n', '0', '.', '0', '2', '\n'});
    Write("file", Bytes{'x'});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {"OntoTheSource", {"range", source, "1", "2", source}, msg::kOutputIsSource},
        {"IntoAFolder",
         {"range", source, "1", "2", folder_.path().string()},
         msg::kOutputNotRegular},
        {"IntoAMissingFolder",
         {"range", source, "1", "2", Path("none/c.wav")},
         msg::kOutputFolderMissing},
        {"EmptyBlockPieces", {"marks", gsm, marks, Path("out")}, msg::kCanNotSplit},
        {"FolderUnderAFile", {"parts", source, "2", Path("file/out")}, msg::kCanNotCreateFolder},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        const RunResult real = RunSplitter(args);
        args.push_back("--dry-run");
        const RunResult dry = RunSplitter(args);
        EXPECT_EQ(real.exitCode, 1) << c.name;
        EXPECT_EQ(dry.exitCode, 1) << c.name;
        EXPECT_EQ(dry.out, "") << c.name;
        EXPECT_NE(dry.err.find(c.says), std::string::npos) << c.name << ": " << dry.err;
        EXPECT_NE(real.err.find(c.says), std::string::npos) << c.name << ": " << real.err;
    }
    // A missing OUTDIR is made by the cut: the dry run plans into it and makes nothing.
    const RunResult planned = RunSplitter({"parts", source, "2", Path("new/out"), "--dry-run"});
    EXPECT_EQ(planned.exitCode, 0) << planned.err;
    EXPECT_FALSE(std::filesystem::exists(Path("new")));
}

// The pieces of a label file whose labels differ only in case, cut onto an exFAT card.
TEST_F(EdgesTest, NamesThatDifferOnlyInCaseAreRefusedOnACaseInsensitiveCard) {
    const ::korvane::test::LoopMount card(folder_.path(), {"mkfs.exfat"}, std::uint64_t{64} << 20,
                                          "exfat-fuse");
    if (!card.Ready()) {
        GTEST_SKIP() << "no case-insensitive file system to mount (exFAT through FUSE): "
                     << card.WhyNotReady();
    }
    const std::string source = Write("Song.wav", MakeTenSecondWav());
    const std::string text = "1\t2\tIntro\n3\t4\tINTRO\n5\t6\tintro\n";
    const std::string labels = Write("labels.txt", Bytes(text.begin(), text.end()));
    const std::string out = (card.path() / "out").string();
    const RunResult run = RunSplitter({"marks", source, labels, out, "--names", "{label}"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("The names \"Intro.wav\" and \"INTRO.wav\" differ only in case"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
}  // namespace korvane::cli::test
