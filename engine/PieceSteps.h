#pragma once

// The steps every cut command takes for each of its pieces once the range is mapped.

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/PieceWriter.h"

namespace korvane {

// False, after the box "Can not split the WAV file!", when the range holds no byte.
bool CheckRangeNotEmpty(const CutRange& range, CutSession& session);

// False, after the box, when outputPath names the source file itself.
bool CheckOutputIsNotSource(const std::string& sourcePath, const std::string& outputPath,
                            Reporter& reporter);

// Writes the piece to outputPath: refuses a path that names the source and a piece too large for
// its size fields, opens the output, begins the wait cursor, then WritePiece. Each failure is
// reported with its box; false then.
bool WritePieceToPath(std::FILE* source, const std::string& sourcePath, const CutRange& range,
                      const WavLayout& layout, const std::string& outputPath, CutSession& session);

}  // namespace korvane
