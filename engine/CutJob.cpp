// The cut job: open, build, name, check, write, in that order, reporting to one observer.

#include "engine/CutJob.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/CutHooks.h"
#include "engine/PieceNames.h"

namespace korvane {

// Turns one request into one outcome. Run takes the caller's open source or opens one, has the
// request's builder plan the pieces, names them where a naming is given, and then either checks
// the plan or makes the folders and writes. The first failure ends the run through Failed, which
// keeps what the outcome holds by then. Both branches end in ExecutePlan, the dry run with
// checkOnly set and no hooks. The stop flag is the one member meant to be touched from another
// thread while Run is at work.
Failure MakeFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // An error counts only if no folder stands at the path afterwards, so one that was already
    // there, or that another process made meanwhile, is accepted.
    if (error && !std::filesystem::is_directory(folder)) {
        return {ErrorCode::kCanNotCreateFolder, folder, error.value()};
    }
    return {};
}

namespace {

// Whether mkdir -p could make folder: the nearest part of it that exists is a folder that may be
// written in.
Failure CheckFolderCanBeMade(const std::string& folder) {
    std::error_code error;
    std::filesystem::path existing = folder;
    // Climbs to the nearest existing part: with only "a" present, "a/b/c" goes to "a/b" and then
    // "a". A relative path with no existing part runs out to empty, which stands for the current
    // folder.
    while (!existing.empty() && !std::filesystem::exists(existing, error)) {
        existing = existing.parent_path();
    }
    if (existing.empty()) {
        existing = ".";
    }
    if (!std::filesystem::is_directory(existing, error)) {
        return {ErrorCode::kCanNotCreateFolder, folder, ENOTDIR};
    }
    // Making an entry in a folder takes both write and search permission. The test is skipped when
    // the folder itself exists, since nothing has to be made then.
    if (existing != folder && ::access(existing.c_str(), W_OK | X_OK) != 0) {
        return {ErrorCode::kCanNotCreateFolder, folder, errno};
    }
    return {};
}

// The naming's folder, or the folder of each piece's path.
Failure MakeFolders(const CutPlan& plan, const std::optional<PieceNaming>& naming) {
    if (naming) {
        return naming->folder.empty() ? Failure{} : MakeFolder(naming->folder);
    }
    // Stops at the first folder that can't be made; those made for earlier pieces stay. A piece
    // path without a folder part needs none.
    for (const PlannedPiece& piece : plan.pieces) {
        const std::string folder = std::filesystem::path(piece.outputPath).parent_path().string();
        if (!folder.empty()) {
            if (Failure failure = MakeFolder(folder)) {
                return failure;
            }
        }
    }
    return {};
}

CutOutcome Failed(CutOutcome outcome, Failure failure) {
    outcome.ending = CutEnding::kFailed;
    outcome.failure = std::move(failure);
    return outcome;
}

}  // namespace

CutJob::CutJob(CutRequest request) : request_(std::move(request)) {}

CutOutcome CutJob::Run(CutObserver& observer) {
    // The local pointer keeps the source alive until Run returns, which the wav reference below
    // relies on. With a source given, sourcePath is not read.
    std::shared_ptr<const OpenedWav> source = request_.source;
    if (!source) {
        OpenWavResult opened = OpenWav(request_.sourcePath);
        if (opened.failure) {
            return Failed({}, std::move(opened.failure));
        }
        source = std::make_shared<const OpenedWav>(std::move(opened.wav));
    }
    const OpenedWav& wav = *source;
    CutOutcome outcome;
    outcome.sampleRate = wav.layout.nSampleRate;
    // The request must carry a builder: calling an empty std::function throws.
    BuiltPlan built = request_.buildPlan(wav);
    if (built.failure) {
        return Failed(std::move(outcome), std::move(built.failure));
    }
    outcome.plan = std::move(built.plan);
    outcome.pieceCount = static_cast<int>(outcome.plan.pieces.size());
    if (request_.naming) {
        const PieceNaming& naming = *request_.naming;
        const NamingContext context{wav.path, naming.folder, wav.layout.nSampleRate};
        if (const auto error = NamePieces(outcome.plan, naming.nameTemplate, context)) {
            return Failed(std::move(outcome),
                          {ErrorCode::kNamesRefused, naming.nameTemplate, 0, FailureText(*error)});
        }
    }
    // Has to branch off before MakeFolders, which would already change the disk.
    if (request_.dryRun) {
        return CheckWithoutWriting(wav, std::move(outcome));
    }
    if (request_.makeFolder) {
        if (Failure failure = MakeFolders(outcome.plan, request_.naming)) {
            return Failed(std::move(outcome), std::move(failure));
        }
    }
    return Write(wav, std::move(outcome), observer);
}

CutOutcome CutJob::CheckWithoutWriting(const OpenedWav& wav, CutOutcome outcome) const {
    const bool makesFolder = request_.makeFolder && request_.naming;
    if (makesFolder) {
        if (Failure failure = CheckFolderCanBeMade(request_.naming->folder)) {
            return Failed(std::move(outcome), std::move(failure));
        }
    }
    // A copy, so that the request keeps its own options and a later run isn't turned into a check.
    ExecuteOptions options = request_.options;
    options.checkOnly = true;
    options.foldersToBeMade = makesFolder;
    const CutResult checked = ExecutePlan(wav, outcome.plan, {}, options);
    if (checked.failure) {
        return Failed(std::move(outcome), checked.failure);
    }
    outcome.ending = CutEnding::kPlanned;
    return outcome;
}

CutOutcome CutJob::Write(const OpenedWav& wav, CutOutcome outcome, CutObserver& observer) {
    CutHooks hooks;
    // The hooks hold the observer by reference, so they must not be kept beyond this call.
    hooks.writingPiece = [&observer](const PlannedPiece& piece, int number, int count) {
        observer.WritingPiece(piece, number, count);
    };
    hooks.progress = [&observer](std::int64_t done, std::int64_t total) {
        observer.Progress(done, total);
    };
    hooks.stopRequested = [this, &observer] {
        // Relaxed order is enough because the flag guards no other data. Nothing sets it back to
        // false, so a job once told to stop stays stopped, even if the request came before Run.
        return stop_.load(std::memory_order_relaxed) || observer.StopRequested();
    };
    hooks.confirmReplace = [&observer](const std::string& path) {
        return observer.ConfirmReplace(path);
    };
    const CutResult result = ExecutePlan(wav, outcome.plan, hooks, request_.options);
    // Taken over before the ending is decided, so a stopped or failed cut also tells how many
    // pieces were written.
    outcome.piecesWritten = result.piecesWritten;
    // A stop comes back in the same field as an error, so it is picked out first and ends as
    // kStopped with the outcome's failure left empty.
    if (result.failure.Stopped()) {
        outcome.ending = CutEnding::kStopped;
        return outcome;
    }
    if (result.failure) {
        return Failed(std::move(outcome), result.failure);
    }
    outcome.ending = CutEnding::kDone;
    return outcome;
}

}  // namespace korvane
