/*
 * Reports how a cut ended and, on request, proves the written files by reading them back.
 * ProveWritten first has the expected hashes computed from the source, then hashes the files, and
 * writes the manifest only when no file differs. ProveCut supplies the paths and the hash
 * calculation for a planned cut. Outcomes become exit statuses here, with failures worded through
 * the reporter.
 */
#include "cli/Proof.h"

#include <ostream>

#include "cli/Commands.h"
#include "cli/Digests.h"
#include "engine/Messages.h"

namespace korvane::cli {

namespace {

constexpr const char* kPieceDiffers =
    "The piece does not hold the source's samples, it differs from the source!";

// The manifest written as a file of its own, aside and renamed in, never over a source or a
// piece just written.
int WriteManifest(const std::string& path, const std::vector<FileProof>& proofs,
                  const std::vector<const OpenedWav*>& sources, ConsoleReporter& reporter) {
    std::vector<OpenWavResult> pieces;
    OutputsRequest request{sources, {path}, false};
    pieces.reserve(proofs.size());
    for (const FileProof& proof : proofs) {
        pieces.push_back(OpenWav(proof.path));
    }
    // The pointers are taken in a second loop, once the vector has stopped growing, so they stay
    // valid; pieces must also outlive the ExecuteOutputs call that uses them. A piece that failed
    // to open is left out.
    for (const OpenWavResult& piece : pieces) {
        if (!piece.failure) {
            request.sources.push_back(&piece.wav);
        }
    }
    const std::string text = ManifestText(proofs);
    const CutResult written =
        ExecuteOutputs(request, {}, [&](std::span<ByteSink* const> outputs) -> Failure {
            // The sink's system error is read right after the failed write, so the report can name
            // the reason along with the manifest's path.
            if (!outputs.front()->Write(text.data(), text.size())) {
                return {ErrorCode::kCanNotWriteOutput, path, outputs.front()->SystemError()};
            }
            return {};
        });
    return written.failure ? ReportFailure(reporter, written.failure) : kExitDone;
}

}  // namespace

// Forwards each hook to the reporter's method of the same purpose. The hooks hold a reference, so
// the reporter must outlive them.
CutHooks ConsoleHooks(ConsoleReporter& reporter) {
    CutHooks hooks;
    hooks.writingPiece = [&reporter](const PlannedPiece& piece, int number, int count) {
        reporter.WritingPiece(piece, number, count);
    };
    hooks.progress = [&reporter](std::int64_t done, std::int64_t total) {
        reporter.Progress(done, total);
    };
    hooks.stopRequested = [&reporter] { return reporter.StopRequested(); };
    hooks.confirmReplace = [&reporter](const std::string& path) {
        return reporter.ConfirmReplace(path);
    };
    return hooks;
}

int ReportWritten(const CutResult& result, const std::string& sourcePath, ConsoleReporter& reporter,
                  Console& console) {
    // The progress line is closed first, because the closing message goes straight to the console
    // and not through ShowMessage.
    reporter.EndProgress();
    // Tested ahead of other failures, so that a stop is worded with how many pieces were finished.
    if (result.failure.Stopped()) {
        reporter.ShowFailure(StoppedText(result.piecesWritten, result.pieceCount), sourcePath);
        return kExitFailed;
    }
    if (result.failure) {
        // A No to the question has been answered on the terminal: nothing more to say.
        if (result.failure.code == ErrorCode::kNotReplaced && console.inputIsTerminal) {
            return kExitFailed;
        }
        return ReportFailure(reporter, result.failure);
    }
    console.out << msg::kSplittingDone << '\n';
    return kExitDone;
}

// Returns kExitDone at once when neither a check nor a manifest was asked for. With a manifest
// alone, the source is not hashed and the list of expected hashes stays empty. The paths must be
// in the same order as the hashes that expected fills in.
int ProveWritten(const CommandLine& command, const std::vector<std::string>& paths,
                 const std::vector<const OpenedWav*>& sources, const ExpectedHashes& expected,
                 ConsoleReporter& reporter, Console& console) {
    if (!command.verify && !command.manifestPath) {
        return kExitDone;
    }
    const CutHooks hooks = ConsoleHooks(reporter);
    reporter.SetProgressCaption("Verifying");
    reporter.BeginProgress();
    std::vector<std::string> hashes;
    if (command.verify) {
        // The same digest maker serves here and in the read-back below, since hashes of different
        // kinds could never match.
        const ProofResult source = expected(MakeFastDigest, hooks, hashes);
        if (source.failure.Stopped()) {
            return kExitFailed;
        }
        if (source.failure) {
            return ReportFailure(reporter, source.failure);
        }
    }
    if (console.beforeReadBack) {
        console.beforeReadBack(paths);
    }
    std::vector<FileProof> proofs;
    // The second digest, MD5, is made only for a manifest; otherwise an empty DigestMaker is
    // passed.
    const ProofResult read = ProveFiles(
        paths, hashes, MakeFastDigest,
        command.manifestPath ? DigestMaker(MakeMd5Digest) : DigestMaker(), hooks, proofs);
    if (read.failure.Stopped()) {
        return kExitFailed;
    }
    if (read.failure) {
        return ReportFailure(reporter, read.failure);
    }
    // Each differing file is named before the command fails, so one bad piece does not hide
    // another.
    for (const std::string& path : read.differing) {
        reporter.ShowFailure(kPieceDiffers, path);
    }
    if (!read.differing.empty()) {
        return kExitFailed;
    }
    if (command.verify) {
        console.out << "Verified: " << paths.size()
                    << (paths.size() == 1 ? " file holds" : " files hold")
                    << " exactly the source's samples.\n";
    }
    // Reached only when no file was found to differ, so a failed check leaves no new manifest
    // behind.
    return command.manifestPath ? WriteManifest(*command.manifestPath, proofs, sources, reporter)
                                : kExitDone;
}

int ProveCut(const CommandLine& command, const OpenedWav& wav, const CutPlan& plan,
             ConsoleReporter& reporter, Console& console) {
    std::vector<std::string> paths;
    paths.reserve(plan.pieces.size());
    for (const PlannedPiece& piece : plan.pieces) {
        paths.push_back(piece.outputPath);
    }
    // The lambda captures by reference, which holds because ProveWritten calls it before
    // returning. Paths and expected hashes both come from the same plan.
    return ProveWritten(
        command, paths, {&wav},
        [&](const DigestMaker& hash, const CutHooks& hooks, std::vector<std::string>& hashes) {
            return ExpectedCutHashes(wav, plan, hash, hooks, hashes);
        },
        reporter, console);
}

// Returns kExitFailed in every case, so callers can report a failure and leave in one statement.
int ReportFailure(ConsoleReporter& reporter, const Failure& failure) {
    reporter.ShowFailure(FailureText(failure), failure.path, failure.systemError);
    return kExitFailed;
}

}  // namespace korvane::cli
