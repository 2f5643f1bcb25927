#pragma once

// Pieces joined back into one WAV file: their sample bytes in order, byte for byte, behind the
// first piece's header with its sizes and frame count made true for the whole.

#include <string>
#include <vector>

#include "engine/CutHooks.h"
#include "engine/Executor.h"
#include "engine/OpenWav.h"

namespace korvane {

// Why pieces can not be joined (kRefused), naming the first piece whose format (its fmt chunk)
// differs from the first's; empty when they can.
Failure CheckJoinFormats(std::vector<OpenedWav>& pieces);

// Writes pieces' samples in order into outputPath, aside and renamed in at the end; the header is
// the first piece's (bext, iXML, INFO and markers as it holds them). A whole that would not fit
// the 32-bit sizes becomes RF64 where the first piece keeps room for it (its ds64 chunk, or the
// JUNK chunk an RF64 source's piece holds in its place), and is refused where it does not.
CutResult ExecuteJoin(std::vector<OpenedWav>& pieces, const std::string& outputPath,
                      bool askBeforeReplacing, const CutHooks& hooks);

}  // namespace korvane
