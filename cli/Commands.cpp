#include "cli/Commands.h"

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "engine/Executor.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/PlanBuilders.h"

namespace korvane::cli {

namespace {

std::string ReplaceQuestion(const std::string& outputPath) {
    const std::string_view form = msg::kReplaceQuestion;
    const auto at = form.find("%s");
    return std::string(form.substr(0, at)) + outputPath + std::string(form.substr(at + 2));
}

void PrintInfo(const OpenedWav& wav, std::ostream& out) {
    const WavLayout& layout = wav.layout;
    out << "fmt size: " << layout.nFmtSize << '\n'
        << "header size: " << layout.nHeaderSize << '\n'
        << "block alignment: " << layout.nBlockAlign << '\n'
        << "file size: " << layout.nFileSize << '\n'
        << "sample data end: " << wav.dataEnd << '\n'
        << "byte rate: " << layout.nByteRate << '\n'
        << "format tag: " << layout.nFormatTag << '\n'
        << "channels: " << layout.nChannels << '\n'
        << "sample rate: " << layout.nSampleRate << '\n'
        << "bits per sample: " << layout.nBitsPerSample << '\n'
        << "length in seconds: " << wav.wholeSeconds.value_or(0) << '\n'
        << std::flush;
}

// --- One plan builder per command ---------------------------------------------------------------

BuiltPlan PlanRange(const CommandLine& command, const OpenedWav& wav) {
    return BuildRangePlan(wav, *wav.wholeSeconds, command.startSeconds, command.endSeconds,
                          command.outputPath);
}

BuiltPlan PlanParts(const CommandLine& command, const OpenedWav& wav) {
    return BuildPartsPlan(wav, command.count, command.outputFolder);
}

BuiltPlan PlanEvery(const CommandLine& command, const OpenedWav& wav) {
    return BuildEveryPlan(wav, *wav.wholeSeconds, command.pieceSeconds, command.outputFolder);
}

using PlanBuilder = BuiltPlan (*)(const CommandLine&, const OpenedWav&);

PlanBuilder BuilderFor(CommandKind kind) {
    switch (kind) {
        case CommandKind::Info:
            return nullptr;
        case CommandKind::Range:
            return PlanRange;
        case CommandKind::Parts:
            return PlanParts;
        case CommandKind::Every:
            return PlanEvery;
    }
    return nullptr;
}

// Multi-piece commands write into a folder that is made first where it is missing, as mkdir -p
// makes it.
bool WritesIntoFolder(CommandKind kind) {
    return kind == CommandKind::Parts || kind == CommandKind::Every;
}

Failure MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && !std::filesystem::is_directory(folder)) {
        return {ErrorCode::kCanNotCreateFolder, folder, error.value()};
    }
    return {};
}

// --- The one place that executes a plan and reports -----------------------------------------

class Runner {
  public:
    Runner(const CommandLine& command, Console& console)
        : command_(command),
          console_(console),
          reporter_(console,
                    command.overwrite ? ReplacePolicy::Replace : ReplacePolicy::AskOnTerminal) {}

    int Run() {
        OpenWavResult opened = OpenWav(command_.sourcePath);
        if (opened.failure) {
            return Fail(opened.failure);
        }
        OpenedWav& wav = opened.wav;
        if (!wav.wholeSeconds) {
            return Fail({ErrorCode::kLengthUnknown, wav.path, 0});
        }
        const PlanBuilder builder = BuilderFor(command_.kind);
        if (builder == nullptr) {
            PrintInfo(wav, console_.out);
            return Flushed(kExitDone);
        }
        const BuiltPlan built = builder(command_, wav);
        if (built.failure) {
            return Fail(built.failure);
        }
        if (WritesIntoFolder(command_.kind)) {
            if (Failure failure = MakeFolder(command_.outputFolder)) {
                return Fail(failure);
            }
        }
        return Execute(wav, built.plan);
    }

  private:
    int Execute(OpenedWav& wav, const CutPlan& plan) {
        CutHooks hooks;
        hooks.writingPiece = [this](const PlannedPiece&, int number, int) {
            if (number == 1) {
                reporter_.BeginWaitCursor();
            }
        };
        hooks.progress = [this](std::int64_t done, std::int64_t total) {
            reporter_.Progress(done, total);
        };
        hooks.stopRequested = [this] { return reporter_.StopRequested(); };
        hooks.confirmReplace = [this](const std::string& path) {
            return reporter_.AskYesNo(ReplaceQuestion(path), msg::kCaptionWarning);
        };
        const CutResult result = ExecutePlan(wav, plan, hooks, {.shareExtents = command_.reflink});
        reporter_.EndWaitCursor();
        if (result.stopped) {
            reporter_.ShowFailure(StoppedText(result.piecesWritten, result.pieceCount),
                                  {wav.path, 0});
            return kExitFailed;
        }
        if (result.failure) {
            // A No to the question has been answered on the terminal: nothing more to say.
            if (result.failure.code == ErrorCode::kNotReplaced && console_.inputIsTerminal) {
                return kExitFailed;
            }
            return Fail(result.failure);
        }
        console_.out << msg::kSplittingDone << '\n';
        return Flushed(kExitDone);
    }

    int Fail(const Failure& failure) {
        reporter_.ShowFailure(ErrorText(failure.code), {failure.path, failure.systemError});
        return kExitFailed;
    }

    // What was printed must have reached standard output, or the command did not do its job.
    int Flushed(int status) {
        if (!console_.out.flush()) {
            console_.err << kProgramName << ": Can not write to the standard output!\n"
                         << std::flush;
            return kExitFailed;
        }
        return status;
    }

    const CommandLine& command_;
    Console& console_;
    ConsoleReporter reporter_;
};

}  // namespace

std::string FolderWithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') {
        return folder;
    }
    return folder + '/';
}

int RunCommand(const CommandLine& command, Console& console) {
    return Runner(command, console).Run();
}

}  // namespace korvane::cli
