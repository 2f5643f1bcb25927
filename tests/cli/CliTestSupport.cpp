#include "CliTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

extern char** environ;

namespace korvane::cli::test {

namespace fs = std::filesystem;

namespace {

void AppendLe16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendLe32(Bytes& bytes, std::uint32_t value) {
    AppendLe16(bytes, static_cast<std::uint16_t>(value));
    AppendLe16(bytes, static_cast<std::uint16_t>(value >> 16));
}

void AppendTag(Bytes& bytes, const char (&tag)[5]) {
    bytes.insert(bytes.end(), tag, tag + 4);
}

std::string ReadText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Spawns args with stdin, stdout and stderr redirected to the files given; returns the exit status.
int Spawn(const std::vector<std::string>& args, const fs::path& input, const fs::path& output,
          const fs::path& error) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, error.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

Bytes MakeWav(const WavFormat& format, std::uint32_t frames) {
    const std::uint16_t blockAlign = format.channels * (format.bitsPerSample / 8);
    const std::uint32_t dataSize = frames * blockAlign;
    Bytes wav;
    wav.reserve(44 + dataSize);
    AppendTag(wav, "RIFF");
    AppendLe32(wav, 36 + dataSize);
    AppendTag(wav, "WAVE");
    AppendTag(wav, "fmt ");
    AppendLe32(wav, 16);
    AppendLe16(wav, 1);  // PCM
    AppendLe16(wav, format.channels);
    AppendLe32(wav, format.sampleRate);
    AppendLe32(wav, format.sampleRate * blockAlign);
    AppendLe16(wav, blockAlign);
    AppendLe16(wav, format.bitsPerSample);
    AppendTag(wav, "data");
    AppendLe32(wav, dataSize);
    std::mt19937 noise(20240601);
    for (std::uint32_t i = 0; i < dataSize; ++i) {
        wav.push_back(static_cast<std::uint8_t>(noise()));
    }
    return wav;
}

Bytes MakeTenSecondWav() {
    return MakeWav(WavFormat{}, 441000);
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
    if (!stream) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::uint32_t ReadLe32(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset)) |
           static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
           static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

void WriteLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

DataChunk FindDataChunk(const Bytes& wav) {
    DataChunk chunk;
    std::size_t offset = 12;
    while (offset + 8 <= wav.size()) {
        const std::uint32_t size = ReadLe32(wav, offset + 4);
        if (std::equal(wav.begin() + offset, wav.begin() + offset + 4, "data")) {
            chunk.sizeFieldOffset = offset + 4;
            chunk.dataOffset = offset + 8;
            chunk.sizeField = size;
            chunk.found = true;
            return chunk;
        }
        offset += 8 + size + (size & 1);
    }
    return chunk;
}

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "korvane-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

RunResult RunSplitter(const std::vector<std::string>& args, const std::string& stdinText) {
    TempFolder streams;
    const fs::path input = streams / "stdin";
    WriteFile(input, Bytes(stdinText.begin(), stdinText.end()));
    std::vector<std::string> argv{KORVANE_SPLIT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());

    RunResult result;
    result.exitCode = Spawn(argv, input, streams / "stdout", streams / "stderr");
    result.out = ReadText(streams / "stdout");
    result.err = ReadText(streams / "stderr");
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
