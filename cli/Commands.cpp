#include "cli/Commands.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Messages.h"
#include "engine/SourceFile.h"

namespace korvane::cli {

namespace {

// A source that has passed what opening a file in the window asks of it.
struct OpenedSource {
    std::string path;
    WavLayout layout;
    std::int32_t totalSeconds = 0;
};

// The full, normal form of the path, as a file chooser would give it: piece names are taken from
// the last "." of the whole path, so "./song" must not be cut at its leading dot.
std::string FullPath(const std::string& path) {
    if (path.empty()) {
        return path;
    }
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
}

std::optional<OpenedSource> OpenSource(const std::string& sourcePath, Reporter& reporter) {
    OpenedSource source;
    source.path = FullPath(sourcePath);
    if (!ReadWavLayout(source.path, source.layout, reporter)) {
        return std::nullopt;
    }
    const std::unique_ptr<ByteSource> stream =
        OpenSourceFile(source.path, reporter, ReportAs::kApplication);
    if (!stream) {
        return std::nullopt;
    }
    source.layout.nFileSize = stream->Size();

    const auto length = LengthInWholeSeconds(source.layout, source.layout.nFileSize);
    if (!length) {
        reporter.ApplicationBox(msg::kCanNotOpenTotalTime, {source.path});
        return std::nullopt;
    }
    source.totalSeconds = *length;
    return source;
}

void PrintInfo(const OpenedSource& source, std::ostream& out) {
    const WavLayout& layout = source.layout;
    out << "fmt size: " << layout.nFmtSize << '\n'
        << "header size: " << layout.nHeaderSize << '\n'
        << "block alignment: " << layout.nBlockAlign << '\n'
        << "file size: " << layout.nFileSize << '\n'
        << "sample data end: " << SampleDataEnd(layout, layout.nFileSize) << '\n'
        << "byte rate: " << layout.nByteRate << '\n'
        << "format tag: " << layout.nFormatTag << '\n'
        << "channels: " << layout.nChannels << '\n'
        << "sample rate: " << layout.nSampleRate << '\n'
        << "bits per sample: " << layout.nBitsPerSample << '\n'
        << "length in seconds: " << source.totalSeconds << '\n'
        << std::flush;
}

bool RunOn(const CommandLine& command, const OpenedSource& source, Console& console,
           Reporter& reporter) {
    const std::string folder = FolderWithSeparator(command.outputFolder);
    const FolderSource outputFolder = [folder] { return folder; };
    switch (command.kind) {
        case CommandKind::Info:
            PrintInfo(source, console.out);
            return true;
        case CommandKind::Range:
            return RunRangeCut({.sourcePath = source.path,
                                .layout = source.layout,
                                .totalSeconds = source.totalSeconds,
                                .startSeconds = command.startSeconds,
                                .endSeconds = command.endSeconds,
                                .outputPath = command.outputPath,
                                .shareExtents = command.reflink},
                               reporter);
        case CommandKind::Parts:
            return RunEqualPartsSplit({.sourcePath = source.path,
                                       .layout = source.layout,
                                       .count = command.count,
                                       .outputFolder = outputFolder,
                                       .shareExtents = command.reflink},
                                      reporter);
        case CommandKind::Every:
            return RunFixedLengthSplit({.sourcePath = source.path,
                                        .layout = source.layout,
                                        .totalSeconds = source.totalSeconds,
                                        .pieceSeconds = command.pieceSeconds,
                                        .outputFolder = outputFolder,
                                        .shareExtents = command.reflink},
                                       reporter);
    }
    return false;
}

}  // namespace

std::string FolderWithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') {
        return folder;
    }
    return folder + '/';
}

int RunCommand(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(
        console, command.overwrite ? ReplacePolicy::Replace : ReplacePolicy::AskOnTerminal);
    const auto source = OpenSource(command.sourcePath, reporter);
    if (!source) {
        return kExitFailed;
    }
    const bool done = RunOn(command, *source, console, reporter);
    // What was printed must have reached standard output, or the command did not do its job.
    if (!console.out.flush()) {
        console.err << kProgramName << ": Can not write to the standard output!\n" << std::flush;
        return kExitFailed;
    }
    return done ? kExitDone : kExitFailed;
}

}  // namespace korvane::cli
