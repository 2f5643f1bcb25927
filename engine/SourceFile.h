#pragma once

// Opening the files a cut reads and writes, with the box each failure gets.

#include <memory>
#include <string>

#include "engine/ByteIo.h"
#include "engine/Reporter.h"

namespace korvane {

// How a failure to open the source is shown: the probe uses dialog boxes, the cut commands
// application boxes.
enum class ReportAs { kDialog, kApplication };

// Opens the source at path for reading, or shows why not ("Can not open the WAV file!", or that it
// is a folder or not a regular file) and returns null.
std::unique_ptr<ByteSource> OpenSourceFile(const std::string& path, Reporter& reporter,
                                           ReportAs reportAs);

// True when both paths name one existing file, however reached: another spelling, a symbolic
// link or a hard link (same device and inode).
bool NamesSameFile(const std::string& pathA, const std::string& pathB);

enum class PathKind { kAbsent, kRegularFile, kOther };

// What is at path, links followed: nothing, a regular file, or something that is never replaced
// (a folder, device, FIFO or socket).
PathKind KindOfPath(const std::string& path);

}  // namespace korvane
