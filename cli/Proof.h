#pragma once

// What every writing command of korvane-split shares after its files are written: the hooks that
// report and stop, the result in the console's words, and the proof asked for (--verify reads
// every file back against its source, --manifest writes the MD5s that md5sum -c checks).

#include <functional>
#include <string>
#include <vector>

#include "cli/Arguments.h"
#include "cli/ConsoleReporter.h"
#include "engine/Executor.h"
#include "engine/Proof.h"

namespace korvane::cli {

// Progress, stop and the replace question on the console; the wait cursor begins with the first
// piece.
CutHooks ConsoleHooks(ConsoleReporter& reporter);

// The result of writing, as every command reports it: a stop or a failure on stderr (kExitFailed)
// or "Splitting is done!" on stdout (kExitDone).
int ReportWritten(const CutResult& result, const std::string& sourcePath, ConsoleReporter& reporter,
                  Console& console);

// What the written files should hold: their hashes by the maker given, from the sources.
using ExpectedHashes = std::function<ProofResult(const DigestMaker& hash, const CutHooks& hooks,
                                                 std::vector<std::string>& hashes)>;

// The proof command asks for over the files written at paths (its sources, for the manifest not
// to replace one): each file read back once; a file whose samples differ from expected is named
// on stderr. Returns kExitDone when there was nothing to prove or all is proved and written.
int ProveWritten(const CommandLine& command, const std::vector<std::string>& paths,
                 const std::vector<const OpenedWav*>& sources, const ExpectedHashes& expected,
                 ConsoleReporter& reporter, Console& console);

// The proof of a cut's pieces against the source they were cut from.
int ProveCut(const CommandLine& command, const OpenedWav& wav, const CutPlan& plan,
             ConsoleReporter& reporter, Console& console);

// A failure on stderr, in its own words; kExitFailed.
int ReportFailure(ConsoleReporter& reporter, const Failure& failure);

}  // namespace korvane::cli
