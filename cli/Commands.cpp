#include "cli/Commands.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/CommandTable.h"
#include "cli/MarkersOutput.h"
#include "cli/Proof.h"
#include "engine/CutJob.h"
#include "engine/CutLists.h"
#include "engine/MarkerLists.h"
#include "engine/Messages.h"
#include "engine/OpenWav.h"
#include "engine/PieceNames.h"
#include "engine/PlanBuilders.h"
#include "engine/Silence.h"
#include "engine/Snap.h"
#include "engine/Times.h"

namespace korvane::cli {

namespace {

// The search's own words; the cuts speak the window's.
constexpr const char* kNoGap =
    "No gap of silence was found, there is nothing to cut! (A higher --threshold or a shorter "
    "--min-silence finds more.)";
constexpr const char* kAllTooShort =
    "Every piece between the gaps of silence is shorter than --min-piece, there is nothing to cut! "
    "(A shorter --min-piece keeps more.)";
constexpr const char* kAllSilence =
    "The WAV file is silent throughout (below the threshold), there is nothing to cut between!";
constexpr const char* kUnsupported =
    "The silence search reads PCM and float samples only, this WAV file can not be searched!";
constexpr std::int64_t kMostPieces = 1'000'000;
constexpr const char* kTooManyPiecesOfLength =
    "LENGTH would cut the WAV file into more than 1,000,000 pieces, it is not split!";
constexpr const char* kSearchStopped = "The search for silences was stopped, nothing was written!";
constexpr const char* kSnapBlockFormat =
    "The cuts of a block format (ADPCM, GSM) lie on its blocks, --snap can not move them!";
constexpr const char* kSnapSamplesUnread =
    "--snap zero and --snap silence read PCM and float samples only, this WAV file can not be "
    "snapped!";
constexpr const char* kSnapNotCdRate =
    "--snap cd needs a WAV file of 44100 Hz (CD audio), this one is not!";
constexpr const char* kSnapStopped = "Snapping the cuts was stopped, nothing was written!";
constexpr const char* kSnapCutsShareSector =
    "--snap cd finds no CD sector (588 frames) of its own for every cut: two cuts lie too close "
    "together!";

BuiltPlan Refused(std::string text, const std::string& path, int systemError = 0) {
    return {{}, {ErrorCode::kRefused, path, systemError, std::move(text)}};
}

// What was printed must have reached standard output, or the command did not do its job. A
// reader that closed the pipe early (| head) has had what it wanted: that ends quietly.
int Flushed(Console& console, int status) {
    if (!console.out.flush()) {
        const bool pipeClosed =
            errno == EPIPE || (console.stopSignal != nullptr && *console.stopSignal == SIGPIPE);
        if (pipeClosed) {
            return kExitFailed;
        }
        console.err << kProgramName << ": Can not write to the standard output!\n" << std::flush;
        return kExitFailed;
    }
    return status;
}

int Fail(ConsoleReporter& reporter, const Failure& failure) {
    // A template is named as the option that gave it.
    const std::string path =
        failure.code == ErrorCode::kNamesRefused ? "--names '" + failure.path + "'" : failure.path;
    reporter.ShowFailure(FailureText(failure), path, failure.systemError);
    return kExitFailed;
}

// A time of --proportional in whole seconds: "end" is the length in whole seconds.
std::int64_t WholeSecondsOf(const TimeArgument& time, std::int32_t totalSeconds) {
    // With a total of 125, "end" gives 125. Other spellings hand over wholeSeconds with its sign,
    // so a negative time reaches the plan builder and is refused there.
    return time.spelling.kind == TimeSpelling::Kind::kEnd ? totalSeconds
                                                          : time.spelling.wholeSeconds;
}

// The exact frame of a typed time; refused (named by its operand) when it does not fit.
std::optional<std::int64_t> FrameOf(const TimeArgument& time, std::string_view operand,
                                    const OpenedWav& wav, BuiltPlan& refusal) {
    const Parsed<std::int64_t> frame =
        SpellingToFrame(time.spelling, wav.layout.nSampleRate, wav.totalFrames);
    if (!frame) {
        refusal = Refused(
            std::string(operand) + " '" + time.text + "': " + FailureText(frame.Error()), wav.path);
        return std::nullopt;
    }
    return *frame;
}

double SecondsOf(const TimeSpelling& spelling, const OpenedWav& wav) {
    const Parsed<std::int64_t> frame =
        SpellingToFrame(spelling, wav.layout.nSampleRate, wav.totalFrames);
    const std::int64_t frames = frame ? *frame : wav.totalFrames;
    return wav.layout.nSampleRate == 0
               ? 0.0
               : static_cast<double>(frames) / static_cast<double>(wav.layout.nSampleRate);
}

// The rule of --snap, stopped by the reporter's stop (a signal).
SnapOptions SnapOptionsOf(const SnapArgument& snap, const OpenedWav& wav,
                          ConsoleReporter& reporter) {
    SnapOptions options;
    options.rule = snap.rule;
    options.stopRequested = [&reporter] { return reporter.StopRequested(); };
    if (snap.window) {
        options.windowSeconds = SecondsOf(*snap.window, wav);
    }
    return options;
}

// The terminal's words for a snap that could not be made; a read error keeps the engine's.
const char* SnapRefusalText(ErrorCode code) {
    switch (code) {
        case ErrorCode::kCutsOnBlocks:
            return kSnapBlockFormat;
        case ErrorCode::kNotMeasurable:
            return kSnapSamplesUnread;
        case ErrorCode::kNotCdRate:
            return kSnapNotCdRate;
        case ErrorCode::kCutsShareSector:
            return kSnapCutsShareSector;
        case ErrorCode::kStopped:
            return kSnapStopped;
        default:
            return nullptr;
    }
}

Failure SnapFailure(Failure failure) {
    if (const char* text = SnapRefusalText(failure.code)) {
        return {ErrorCode::kRefused, failure.path, 0, text};
    }
    return failure;
}

// The plan's cuts moved by --snap, when it is given; shifts gets how far each piece's ends moved.
BuiltPlan Snapped(const CommandLine& command, ConsoleReporter& reporter, const OpenedWav& wav,
                  BuiltPlan built, std::vector<SnapShift>& shifts) {
    if (!command.snap || built.failure) {
        return built;
    }
    SnapResult result = SnapPlan(wav, SnapOptionsOf(*command.snap, wav, reporter), built.plan);
    if (result.failure) {
        return {{}, SnapFailure(std::move(result.failure))};
    }
    shifts = std::move(result.shifts);
    return built;
}

ReplacePolicy PolicyOf(const CommandLine& command) {
    return command.overwrite ? ReplacePolicy::Replace : ReplacePolicy::AskOnTerminal;
}

// The outcome of a cut in the terminal's words.
int Report(const CutOutcome& outcome, const CommandLine& command, Console& console,
           ConsoleReporter& reporter, const std::vector<SnapShift>& shifts) {
    reporter.EndProgress();
    const std::vector<SnapShift>* moved = command.snap ? &shifts : nullptr;
    switch (outcome.ending) {
        case CutEnding::kDone:
            console.out << msg::kSplittingDone << '\n';
            return Flushed(console, kExitDone);
        case CutEnding::kPlanned:
            console.out << (command.json ? DryRunJson(outcome.plan, outcome.sampleRate, moved)
                                         : DryRunLines(outcome.plan, outcome.sampleRate, moved));
            return Flushed(console, kExitDone);
        case CutEnding::kStopped:
            reporter.ShowFailure(StoppedText(outcome.piecesWritten, outcome.pieceCount),
                                 command.sourcePath);
            return kExitFailed;
        case CutEnding::kFailed:
            break;
    }
    // A No to the question has been answered on the terminal: nothing more to say.
    if (outcome.failure.code == ErrorCode::kNotReplaced && console.inputIsTerminal) {
        return kExitFailed;
    }
    return Fail(reporter, outcome.failure);
}

// What every cut of korvane-split shares: the source's length must be known, a multi-piece cut
// names its pieces by the template into a folder that it makes (as mkdir -p) and that must be
// given; --snap moves the plan's cuts; then one cut job.
int RunCut(const CommandLine& command, Console& console, ConsoleReporter& reporter,
           PlanBuilder build, bool intoFolder) {
    CutRequest request;
    request.sourcePath = command.sourcePath;
    std::vector<SnapShift> shifts;
    request.buildPlan = [&command, &reporter, &shifts, intoFolder,
                         build = std::move(build)](const OpenedWav& wav) {
        if (!wav.wholeSeconds) {
            return BuiltPlan{{}, {ErrorCode::kLengthUnknown, wav.path, 0}};
        }
        if (intoFolder && command.outputFolder.empty()) {
            return BuiltPlan{{}, {ErrorCode::kOutputFolderEmpty, wav.path, 0}};
        }
        return Snapped(command, reporter, wav, build(wav), shifts);
    };
    if (intoFolder) {
        request.naming = PieceNaming{command.names.value_or(std::string(kDefaultNameTemplate)),
                                     command.outputFolder};
        request.makeFolder = true;
    }
    request.dryRun = command.dryRun;
    request.options.shareExtents = command.reflink;
    // The proof reads the source again: the job cuts from the one the command holds.
    std::shared_ptr<OpenedWav> held;
    if ((command.verify || command.manifestPath) && !command.dryRun) {
        OpenWavResult opened = OpenWav(command.sourcePath);
        if (opened.failure) {
            return Fail(reporter, opened.failure);
        }
        held = std::make_shared<OpenedWav>(std::move(opened.wav));
        request.source = held;
    }
    CutJob job(std::move(request));
    const CutOutcome outcome = job.Run(reporter);
    const int status = Report(outcome, command, console, reporter, shifts);
    if (status != kExitDone || outcome.ending != CutEnding::kDone || !held) {
        return status;
    }
    return Flushed(console, ProveCut(command, *held, outcome.plan, reporter, console));
}

BuiltPlan PlanRange(const CommandLine& command, const OpenedWav& wav) {
    if (command.proportional) {
        const std::int32_t total = *wav.wholeSeconds;
        return BuildRangePlan(wav, total, WholeSecondsOf(command.start, total),
                              WholeSecondsOf(command.end, total), command.outputPath);
    }
    BuiltPlan refusal;
    const auto first = FrameOf(command.start, "START", wav, refusal);
    const auto end = first ? FrameOf(command.end, "END", wav, refusal) : std::nullopt;
    if (!end) {
        return refusal;
    }
    return BuildRangePlanFrames(wav, *first, *end, command.outputPath);
}

BuiltPlan PlanEvery(const CommandLine& command, const OpenedWav& wav) {
    if (command.proportional) {
        const std::int32_t total = *wav.wholeSeconds;
        const std::int64_t seconds = std::min<std::int64_t>(
            WholeSecondsOf(command.length, total), std::numeric_limits<std::int32_t>::max());
        return BuildEveryPlan(wav, total, static_cast<std::int32_t>(seconds), command.outputFolder);
    }
    BuiltPlan refusal;
    const auto frames = FrameOf(command.length, "LENGTH", wav, refusal);
    if (!frames) {
        return refusal;
    }
    // A length of a few frames over a long file would plan more pieces than memory holds.
    if (*frames > 0 && (wav.totalFrames - 1) / *frames >= kMostPieces) {
        return Refused(kTooManyPiecesOfLength, wav.path);
    }
    return BuildEveryPlanFrames(wav, *frames, command.outputFolder);
}

BuiltPlan PlanMarks(const CommandLine& command, Console& console, const OpenedWav& wav) {
    const CutListContext context{wav.layout.nSampleRate, wav.totalFrames, wav.path, command.pregap};
    const Parsed<CutList> list = ReadAnyCutListFile(command.listPath, context);
    if (!list) {
        return Refused(FailureText(list.Error()), command.listPath);
    }
    for (const std::string& note : list->notes) {
        console.err << kProgramName << ": " << command.listPath << ": " << note << '\n';
    }
    console.err << std::flush;
    return {PlanOfPieces(list->pieces, wav.layout, wav.dataEnd), {}};
}

// The search for silences with the command's options, its progress on the terminal; a refusal
// in place of cuts when it finds none to make.
Failure FindCuts(const CommandLine& command, ConsoleReporter& reporter, const OpenedWav& wav,
                 SilenceResult& found) {
    SilenceOptions options = command.silence;
    const std::pair<const std::optional<TimeSpelling>*, double*> times[] = {
        {&command.minSilence, &options.minSilenceSeconds},
        {&command.minPiece, &options.minPieceSeconds}};
    for (const auto& [spelling, seconds] : times) {
        if (*spelling) {
            *seconds = SecondsOf(**spelling, wav);
        }
    }
    if (command.trim) {
        options.trimPaddingSeconds = SecondsOf(*command.trim, wav);
    }
    reporter.SetProgressCaption("Searching");
    reporter.BeginProgress();
    found = FindSilences(*wav.source, wav.layout, wav.dataEnd, options,
                         [&reporter](std::int64_t done, std::int64_t total) {
                             reporter.Progress(done, total);
                             return !reporter.StopRequested();
                         });
    reporter.EndProgress();
    reporter.SetProgressCaption("Splitting");
    const auto refused = [&wav](const char* text) {
        return Failure{ErrorCode::kRefused, wav.path, 0, text};
    };
    switch (found.failure.code) {
        case ErrorCode::kNone:
            break;
        case ErrorCode::kNotMeasurable:
            return refused(kUnsupported);
        case ErrorCode::kStopped:
            return refused(kSearchStopped);
        default:
            return {found.failure.code, wav.path, found.failure.systemError};
    }
    if (found.AllSilence()) {
        return refused(kAllSilence);
    }
    if (found.cuts.empty()) {
        // Gaps were found, but the pieces between them were all too short to keep.
        return refused(found.gaps.empty() || options.minPieceSeconds <= 0 ? kNoGap : kAllTooShort);
    }
    return {};
}

// A piece's label is the cut's that starts it ("1", "2", ...), as 'marks' gives it from the
// label file that --marks prints; the pieces get no tags of their own.
std::vector<ListedPiece> PiecesOfSilences(const SilenceResult& found) {
    std::vector<ListedPiece> pieces;
    for (const FrameSpan& span : found.pieces) {
        ListedPiece piece{span.firstFrame, span.endFrame, {}, {}};
        if (!pieces.empty() && pieces.size() <= found.cuts.size()) {
            piece.label = found.cuts[pieces.size() - 1].label;
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// The cuts as a label file of points; trimmed pieces, which leave the silence between them out,
// as regions, so that 'marks' cuts the same pieces from it.
std::string SilenceLabelFile(const CommandLine& command, const SilenceResult& found,
                             std::uint32_t sampleRate) {
    std::vector<Mark> marks = found.cuts;
    if (command.trim) {
        marks.clear();
        for (const ListedPiece& piece : PiecesOfSilences(found)) {
            marks.emplace_back(piece.firstFrame, piece.label, piece.endFrame);
        }
    }
    return WriteLabelFile(marks, sampleRate);
}

// The cuts the search found moved by --snap, when it is given, before they are printed.
Failure SnapSilences(const CommandLine& command, ConsoleReporter& reporter, const OpenedWav& wav,
                     SilenceResult& found) {
    if (!command.snap) {
        return {};
    }
    std::vector<std::int64_t> frames;
    for (const Mark& cut : found.cuts) {
        frames.push_back(cut.frame);
    }
    for (const FrameSpan& piece : found.pieces) {
        frames.push_back(piece.firstFrame);
        frames.push_back(piece.endFrame);
    }
    if (Failure refusal = SnapFrames(wav, SnapOptionsOf(*command.snap, wav, reporter), frames)) {
        return SnapFailure(std::move(refusal));
    }
    auto next = frames.begin();
    for (Mark& cut : found.cuts) {
        cut.frame = *next++;
    }
    for (FrameSpan& piece : found.pieces) {
        piece.firstFrame = *next++;
        piece.endFrame = *next++;
    }
    return {};
}

// --pieces asked for more pieces than the gaps found can give: says how many there are.
void NoteFewerPieces(const CommandLine& command, const SilenceResult& found, Console& console) {
    const int expected = command.silence.expectedPieces;
    if (expected <= 0 || found.pieces.size() >= static_cast<std::size_t>(expected)) {
        return;
    }
    console.err << kProgramName << ": " << command.sourcePath << ": " << found.gaps.size()
                << (found.gaps.size() == 1 ? " gap" : " gaps") << " of silence found for --pieces "
                << expected << ", so the WAV file is cut into " << found.pieces.size()
                << " pieces\n"
                << std::flush;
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
        << "length in seconds: " << wav.wholeSeconds.value_or(0) << '\n';
    if (wav.claimedFactFrames) {
        out << "fact frames: " << *wav.claimedFactFrames << ", which the blocks do not hold; "
            << wav.totalFrames << " frames are counted\n";
    }
    out << std::flush;
}

// Opens the source for a command that reads it without cutting; nullopt when refused (shown).
std::optional<OpenedWav> OpenToRead(const CommandLine& command, ConsoleReporter& reporter) {
    OpenWavResult opened = OpenWav(command.sourcePath);
    if (opened.failure) {
        Fail(reporter, opened.failure);
        return std::nullopt;
    }
    if (!opened.wav.wholeSeconds) {
        Fail(reporter, {ErrorCode::kLengthUnknown, opened.wav.path, 0});
        return std::nullopt;
    }
    return std::move(opened.wav);
}

}  // namespace

int RunInfo(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(console, PolicyOf(command));
    const std::optional<OpenedWav> wav = OpenToRead(command, reporter);
    if (!wav) {
        return kExitFailed;
    }
    PrintInfo(*wav, console.out);
    return Flushed(console, kExitDone);
}

int RunRange(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(console, PolicyOf(command));
    return RunCut(
        command, console, reporter,
        [&command](const OpenedWav& wav) { return PlanRange(command, wav); }, false);
}

int RunParts(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(console, PolicyOf(command));
    return RunCut(
        command, console, reporter,
        [&command](const OpenedWav& wav) {
            return BuildPartsPlan(wav, command.count, command.outputFolder);
        },
        true);
}

int RunEvery(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(console, PolicyOf(command));
    return RunCut(
        command, console, reporter,
        [&command](const OpenedWav& wav) { return PlanEvery(command, wav); }, true);
}

int RunMarks(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(console, PolicyOf(command));
    return RunCut(
        command, console, reporter,
        [&command, &console](const OpenedWav& wav) { return PlanMarks(command, console, wav); },
        true);
}

int RunSilence(const CommandLine& command, Console& console) {
    ConsoleReporter reporter(console, PolicyOf(command));
    if (command.printMarks) {
        // The cuts as a label file, to edit and give to 'marks': nothing is written.
        const std::optional<OpenedWav> wav = OpenToRead(command, reporter);
        if (!wav) {
            return kExitFailed;
        }
        SilenceResult found;
        if (Failure failure = FindCuts(command, reporter, *wav, found)) {
            return Fail(reporter, failure);
        }
        if (Failure failure = SnapSilences(command, reporter, *wav, found)) {
            return Fail(reporter, failure);
        }
        NoteFewerPieces(command, found, console);
        console.out << SilenceLabelFile(command, found, wav->layout.nSampleRate);
        return Flushed(console, kExitDone);
    }
    return RunCut(
        command, console, reporter,
        [&command, &reporter, &console](const OpenedWav& wav) {
            SilenceResult found;
            if (Failure failure = FindCuts(command, reporter, wav, found)) {
                return BuiltPlan{{}, std::move(failure)};
            }
            NoteFewerPieces(command, found, console);
            return BuiltPlan{PlanOfPieces(PiecesOfSilences(found), wav.layout, wav.dataEnd), {}};
        },
        true);
}

int RunCommand(const CommandLine& command, Console& console) {
    const CommandSpec* spec = CommandNamed(command.name);
    return spec == nullptr ? kExitUsage : spec->run(command, console);
}

}  // namespace korvane::cli
