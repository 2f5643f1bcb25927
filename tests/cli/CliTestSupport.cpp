/*
 * Runs programs with their standard streams tied to files and reads back what they wrote. Start
 * launches the process and Wait collects how it ended, and the output files are read after that
 * wait, when the program has written all it will. RunSplitter does this in one call, while
 * RunningSplitter launches in its constructor and waits in Finish, so a test can send signals in
 * between. Files instead of pipes mean that large output cannot block the program.
 */
#include "CliTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

extern char** environ;

namespace korvane::cli::test {

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Starts args with stdin, stdout and stderr redirected to the files given; returns its process id,
// or -1.
pid_t Start(const std::vector<std::string>& args, const fs::path& input, const fs::path& output,
            const fs::path& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) {
        // posix_spawnp takes pointers to non-const char. The pointers refer into args, so args
        // must outlive the call.
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so zero means that pid was filled in.
    return spawnError == 0 ? pid : -1;
}

// Waits for pid; fills the result's exit code or signal.
void Wait(pid_t pid, RunResult& result) {
    int status = 0;
    // A pid of -1 must not reach waitpid, where it means any child. The result then keeps its exit
    // code of -1 and signal of 0.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return;
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
}

int Spawn(const std::vector<std::string>& args, const fs::path& input, const fs::path& output,
          const fs::path& error) {
    RunResult result;
    // Only the exit code is passed on, so a failed start and an end by a signal both come out as
    // -1.
    Wait(Start(args, input, output, error), result);
    return result.exitCode;
}

}  // namespace

RunResult RunSplitter(const std::vector<std::string>& args, const std::string& stdinText) {
    TempFolder streams;
    const fs::path input = streams / "stdin";
    WriteFile(input, Bytes(stdinText.begin(), stdinText.end()));
    std::vector<std::string> argv{KORVANE_SPLIT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());

    RunResult result;
    Wait(Start(argv, input, streams / "stdout", streams / "stderr"), result);
    result.out = ReadText(streams / "stdout");
    result.err = ReadText(streams / "stderr");
    return result;
}

RunningSplitter::RunningSplitter(const std::vector<std::string>& args) {
    WriteFile(streams_ / "stdin", Bytes{});
    std::vector<std::string> argv{KORVANE_SPLIT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_ = Start(argv, streams_ / "stdin", streams_ / "stdout", streams_ / "stderr");
}

RunningSplitter::~RunningSplitter() {
    if (pid_ > 0) {
        // A test that ends without calling Finish leaves no process behind: SIGKILL cannot be
        // caught, and waitpid then removes the zombie.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void RunningSplitter::Signal(int signal) const {
    kill(pid_, signal);
}

RunResult RunningSplitter::Finish() {
    RunResult result;
    Wait(pid_, result);
    // The process is reaped and its id may be reused, so the destructor must not signal it.
    pid_ = -1;
    result.out = ReadText(streams_ / "stdout");
    result.err = ReadText(streams_ / "stderr");
    return result;
}

int RunTool(const std::vector<std::string>& args, std::string* out) {
    TempFolder streams;
    const int status = Spawn(args, "/dev/null", streams / "stdout", streams / "stderr");
    if (out != nullptr) {
        *out = ReadText(streams / "stdout");
    }
    return status;
}

bool ToolAvailable(const std::string& name) {
    return RunTool({"sh", "-c", "command -v " + name}) == 0;
}

}  // namespace korvane::cli::test
