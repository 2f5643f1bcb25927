// korvane-split at the edges: files whose headers say more than their data holds, plans that say
// what will happen, and refusals that name their cause.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "CliTestSupport.h"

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

}  // namespace
}  // namespace korvane::cli::test
