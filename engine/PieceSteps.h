#pragma once

// The steps every cut command takes for each of its pieces once the range is mapped.

#include <string>

#include "engine/ByteIo.h"
#include "engine/Engine.h"
#include "engine/PieceWriter.h"

namespace korvane {

// False, after the box "Can not split the WAV file!", when the range holds no byte.
bool CheckRangeNotEmpty(const CutRange& range, CutSession& session);

// False, after the box, when outputPath names the source file itself.
bool CheckOutputIsNotSource(const std::string& sourcePath, const std::string& outputPath,
                            Reporter& reporter);

// Writes the piece to outputPath: refuses a path that names the source, a folder or special file
// at the path and a piece too large for its size fields, creates the output, begins the wait
// cursor, then WritePiece. Each failure is reported with its box; a stopped piece is removed.
PieceOutcome WritePieceToPath(ByteSource& source, const std::string& sourcePath,
                              const CutRange& range, const WavLayout& layout,
                              const std::string& outputPath, CutSession& session);

// Ends a command that was stopped: "Splitting was stopped, W of P pieces were written!".
void ReportStopped(int piecesWritten, int pieceCount, CutSession& session);

}  // namespace korvane
