#include "cli/Commands.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/MarkersCommand.h"
#include "cli/MarkersOutput.h"
#include "engine/CutLists.h"
#include "engine/Executor.h"
#include "engine/MarkerLists.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/PieceNames.h"
#include "engine/PlanBuilders.h"
#include "engine/Silence.h"
#include "engine/Times.h"

namespace korvane::cli {

namespace {

// The search's own words; the cuts speak the window's.
constexpr const char* kNoGap =
    "No gap of silence was found, there is nothing to cut! (A higher --threshold or a shorter "
    "--min-silence finds more.)";
constexpr const char* kAllSilence =
    "The WAV file is silent throughout (below the threshold), there is nothing to cut between!";
constexpr const char* kUnsupported =
    "The silence search reads PCM and float samples only, this WAV file can not be searched!";
constexpr std::int64_t kMostPieces = 1'000'000;
constexpr const char* kTooManyPiecesOfLength =
    "LENGTH would cut the WAV file into more than 1,000,000 pieces, it is not split!";
constexpr const char* kSearchStopped = "The search for silences was stopped, nothing was written!";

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

// Multi-piece commands name their pieces by a template and write into a folder that is made first
// where it is missing, as mkdir -p makes it.
bool WritesIntoFolder(CommandKind kind) {
    return kind != CommandKind::Info && kind != CommandKind::Range && kind != CommandKind::Markers;
}

Failure MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error && !std::filesystem::is_directory(folder)) {
        return {ErrorCode::kCanNotCreateFolder, folder, error.value()};
    }
    return {};
}

// A time of --proportional in whole seconds: "end" is the length in whole seconds.
std::int64_t WholeSecondsOf(const TimeArgument& time, std::int32_t totalSeconds) {
    return time.spelling.kind == TimeSpelling::Kind::kEnd ? totalSeconds
                                                          : time.spelling.wholeSeconds;
}

// --- The one place that builds, names, executes and reports -------------------------------------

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
        if (command_.kind == CommandKind::Info) {
            PrintInfo(wav, console_.out);
            return Flushed(kExitDone);
        }
        if (WritesIntoFolder(command_.kind) && command_.outputFolder.empty() &&
            !command_.printMarks) {
            return Fail({ErrorCode::kOutputFolderEmpty, wav.path, 0});
        }
        std::optional<CutPlan> plan = Build(wav);
        if (!plan) {
            return status_;
        }
        if (WritesIntoFolder(command_.kind) && !Name(*plan, wav)) {
            return kExitFailed;
        }
        if (command_.dryRun) {
            console_.out << (command_.json ? DryRunJson(*plan, wav.layout.nSampleRate)
                                           : DryRunLines(*plan, wav.layout.nSampleRate));
            return Flushed(kExitDone);
        }
        if (WritesIntoFolder(command_.kind)) {
            if (Failure failure = MakeFolder(command_.outputFolder)) {
                return Fail(failure);
            }
        }
        return Execute(wav, *plan);
    }

  private:
    // --- One plan builder per command; each reports its own refusal -----------------------------

    std::optional<CutPlan> Build(OpenedWav& wav) {
        switch (command_.kind) {
            case CommandKind::Info:
            case CommandKind::Markers:
                break;
            case CommandKind::Range:
                return PlanRange(wav);
            case CommandKind::Parts:
                return Checked(BuildPartsPlan(wav, command_.count, command_.outputFolder));
            case CommandKind::Every:
                return PlanEvery(wav);
            case CommandKind::Marks:
                return PlanMarks(wav);
            case CommandKind::Silence:
                return PlanSilence(wav);
        }
        return std::nullopt;
    }

    std::optional<CutPlan> PlanRange(const OpenedWav& wav) {
        if (command_.proportional) {
            const std::int32_t total = *wav.wholeSeconds;
            return Checked(BuildRangePlan(wav, total, WholeSecondsOf(command_.start, total),
                                          WholeSecondsOf(command_.end, total),
                                          command_.outputPath));
        }
        const auto first = FrameOf(command_.start, "START", wav);
        const auto end = first ? FrameOf(command_.end, "END", wav) : std::nullopt;
        if (!end) {
            return std::nullopt;
        }
        return Checked(BuildRangePlanFrames(wav, *first, *end, command_.outputPath));
    }

    std::optional<CutPlan> PlanEvery(const OpenedWav& wav) {
        if (command_.proportional) {
            const std::int32_t total = *wav.wholeSeconds;
            const std::int64_t seconds = std::min<std::int64_t>(
                WholeSecondsOf(command_.length, total), std::numeric_limits<std::int32_t>::max());
            return Checked(BuildEveryPlan(wav, total, static_cast<std::int32_t>(seconds),
                                          command_.outputFolder));
        }
        const auto frames = FrameOf(command_.length, "LENGTH", wav);
        if (!frames) {
            return std::nullopt;
        }
        // A length of a few frames over a long file would plan more pieces than memory holds.
        if (*frames > 0 && (wav.totalFrames - 1) / *frames >= kMostPieces) {
            return Refuse(kTooManyPiecesOfLength, wav.path);
        }
        return Checked(BuildEveryPlanFrames(wav, *frames, command_.outputFolder));
    }

    std::optional<CutPlan> PlanMarks(const OpenedWav& wav) {
        const CutListContext context{wav.layout.nSampleRate, wav.totalFrames, wav.path,
                                     command_.pregap};
        const Parsed<CutList> list = ReadAnyCutListFile(command_.listPath, context);
        if (!list) {
            return Refuse(list.Error().Message(), command_.listPath);
        }
        for (const std::string& note : list->notes) {
            console_.err << kProgramName << ": " << command_.listPath << ": " << note << '\n';
        }
        console_.err << std::flush;
        return PlanOfPieces(list->pieces, wav.layout, wav.dataEnd);
    }

    std::optional<CutPlan> PlanSilence(OpenedWav& wav) {
        SilenceOptions options = command_.silence;
        const std::pair<const std::optional<TimeSpelling>*, double*> times[] = {
            {&command_.minSilence, &options.minSilenceSeconds},
            {&command_.minPiece, &options.minPieceSeconds}};
        for (const auto& [spelling, seconds] : times) {
            if (*spelling) {
                *seconds = SecondsOf(**spelling, wav);
            }
        }
        if (command_.trim) {
            options.trimPaddingSeconds = SecondsOf(*command_.trim, wav);
        }

        reporter_.SetProgressCaption("Searching");
        reporter_.BeginWaitCursor();
        const SilenceResult found = FindSilences(*wav.source, wav.layout, wav.dataEnd, options,
                                                 [this](std::int64_t done, std::int64_t total) {
                                                     reporter_.Progress(done, total);
                                                     return !reporter_.StopRequested();
                                                 });
        reporter_.EndWaitCursor();
        reporter_.SetProgressCaption("Splitting");
        switch (found.outcome) {
            case SilenceOutcome::kCut:
                break;
            case SilenceOutcome::kNoGap:
                return Refuse(kNoGap, wav.path);
            case SilenceOutcome::kAllSilence:
                return Refuse(kAllSilence, wav.path);
            case SilenceOutcome::kNoSamples:
                return Refuse(msg::kNoSamples, wav.path);
            case SilenceOutcome::kUnsupported:
                return Refuse(kUnsupported, wav.path);
            case SilenceOutcome::kStopped:
                return Refuse(kSearchStopped, wav.path);
            case SilenceOutcome::kReadError:
                return Refuse(msg::kCanNotReadSource, wav.path, found.systemError);
        }
        if (command_.printMarks) {
            console_.out << WriteLabelFile(found.cuts, wav.layout.nSampleRate);
            status_ = Flushed(kExitDone);
            return std::nullopt;
        }
        // A piece's label is the cut's that starts it ("1", "2", ...), as 'marks' gives it from
        // the label file that --marks prints; the pieces get no tags of their own.
        std::vector<ListedPiece> pieces;
        for (const FrameSpan& span : found.pieces) {
            ListedPiece piece{span.firstFrame, span.endFrame, {}, {}};
            if (!pieces.empty() && pieces.size() <= found.cuts.size()) {
                piece.label = found.cuts[pieces.size() - 1].label;
            }
            pieces.push_back(std::move(piece));
        }
        return PlanOfPieces(pieces, wav.layout, wav.dataEnd);
    }

    // The exact frame of a typed time; refused (named by its operand) when it does not fit.
    std::optional<std::int64_t> FrameOf(const TimeArgument& time, std::string_view operand,
                                        const OpenedWav& wav) {
        const Parsed<std::int64_t> frame =
            SpellingToFrame(time.spelling, wav.layout.nSampleRate, wav.totalFrames);
        if (!frame) {
            Refuse(std::string(operand) + " '" + time.text + "': " + frame.Error().Message(),
                   wav.path);
            return std::nullopt;
        }
        return *frame;
    }

    static double SecondsOf(const TimeSpelling& spelling, const OpenedWav& wav) {
        const Parsed<std::int64_t> frame =
            SpellingToFrame(spelling, wav.layout.nSampleRate, wav.totalFrames);
        const std::int64_t frames = frame ? *frame : wav.totalFrames;
        return wav.layout.nSampleRate == 0
                   ? 0.0
                   : static_cast<double>(frames) / static_cast<double>(wav.layout.nSampleRate);
    }

    std::optional<CutPlan> Checked(BuiltPlan built) {
        if (built.failure) {
            status_ = Fail(built.failure);
            return std::nullopt;
        }
        return std::move(built.plan);
    }

    std::optional<CutPlan> Refuse(const std::string& text, const std::string& path,
                                  int systemError = 0) {
        reporter_.ShowFailure(text, {path, systemError});
        status_ = kExitFailed;
        return std::nullopt;
    }

    // Every piece named into the output folder by the template; false (reported) when the
    // template can not name them all apart.
    bool Name(CutPlan& plan, const OpenedWav& wav) {
        const std::string nameTemplate = command_.names.value_or(std::string(kDefaultNameTemplate));
        const NamingContext context{wav.path, command_.outputFolder, wav.layout.nSampleRate};
        if (const auto error = NamePieces(plan, nameTemplate, context)) {
            Refuse(error->Message(), "--names '" + nameTemplate + "'");
            return false;
        }
        return true;
    }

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
    int status_ = kExitFailed;  // what a builder that gave no plan ends with
};

}  // namespace

std::string FolderWithSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') {
        return folder;
    }
    return folder + '/';
}

int RunCommand(const CommandLine& command, Console& console) {
    if (command.kind == CommandKind::Markers) {
        return RunMarkersCommand(command, console);
    }
    return Runner(command, console).Run();
}

}  // namespace korvane::cli
