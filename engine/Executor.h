#pragma once

// The one executor: writes any cut plan from a source opened once, and returns what happened.

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/ByteIo.h"
#include "engine/CutHooks.h"
#include "engine/Failure.h"
#include "engine/OpenWav.h"
#include "engine/Plan.h"

namespace korvane {

struct ExecuteOptions {
    // Lay each piece out (a JUNK chunk before its data chunk) so that its sample data can share
    // the source's disk blocks, and share them where the file system can.
    bool shareExtents = false;
    // A dry run: every check is made (the replace question is not asked) and nothing written.
    bool checkOnly = false;
    // The pieces' folder is made before the cut (as mkdir -p makes it): where it is missing at a
    // dry run's checks, its pieces count as new files there.
    bool foldersToBeMade = false;
};

struct CutResult {
    Failure failure;        // empty when every piece was written; kStopped: piecesWritten stay
    int piecesWritten = 0;  // pieces that took their names
    int pieceCount = 0;     // pieces in the plan

    bool Done() const { return !failure; }
};

// Writes plan's pieces from wav's one descriptor, in order. Before anything is written every
// output is checked: a link at a piece's path is followed to its target; a folder, device, FIFO or
// socket, a missing folder, a piece that resolves to the source or to another piece's file (by
// device and inode, or folder and name for a file not there yet), an empty piece and a piece too
// large for its size fields are refused, and so are two names that differ only in case where the
// folder folds case; for plan.askBeforeReplacing, confirmReplace is asked for every existing file.
// Each piece is written under a name no one else uses in the output's folder (O_TMPFILE, else a
// hidden temporary name) and takes its name by an atomic rename once complete and its fields are
// final; a replaced file's permission bits are kept. Only a file that was there at the checks is
// ever replaced: a file that takes a piece's name later is kept and the cut fails there. Whatever
// stops or fails the cut, a file that had a piece's name is untouched and no unfinished piece
// carries one.
CutResult ExecutePlan(const OpenedWav& wav, const CutPlan& plan, const CutHooks& hooks,
                      const ExecuteOptions& options = {});

// For writers that fill several outputs at once, or one output from several sources (a source's
// channels written apart, pieces joined): write gets a sink for each of outputPaths, in order,
// and returns what failed or kStopped (empty when every byte is in). The outputs are
// checked as a plan's are (against every source), asked about when askBeforeReplacing, written
// aside and named once write is done; piecesWritten counts the outputs that took their names.
struct OutputsRequest {
    std::vector<const OpenedWav*> sources;
    std::vector<std::string> outputPaths;
    bool askBeforeReplacing = false;
};
using OutputsWriter = std::function<Failure(std::span<ByteSink* const> outputs)>;
CutResult ExecuteOutputs(const OutputsRequest& request, const CutHooks& hooks,
                         const OutputsWriter& write);

}  // namespace korvane
