#include "engine/PieceSteps.h"

#include "engine/Files.h"
#include "engine/Messages.h"

namespace korvane {

bool CheckRangeNotEmpty(const CutRange& range, CutSession& session) {
    if (range.nEnd > range.nStart) {
        return true;
    }
    session.DialogBox(msg::kCanNotSplit, msg::kCaptionErrorLower);
    return false;
}

bool CheckOutputIsNotSource(const std::string& sourcePath, const std::string& outputPath,
                            Reporter& reporter) {
    if (!NamesSameFile(sourcePath, outputPath)) {
        return true;
    }
    reporter.DialogBox(msg::kOutputIsSource, msg::kCaptionError);
    return false;
}

bool WritePieceToPath(std::FILE* source, const std::string& sourcePath, const CutRange& range,
                      const WavLayout& layout, const std::string& outputPath, CutSession& session) {
    // Opening the output truncates it: it must not be the source.
    if (NamesSameFile(sourcePath, outputPath)) {
        session.DialogBox(msg::kOutputIsSource, msg::kCaptionError);
        return false;
    }
    if (!PieceFitsSizeFields(range, layout)) {
        session.ApplicationBox(msg::kPieceTooLarge);
        return false;
    }
    const int output = OpenOutputFile(outputPath);
    if (output < 0) {
        session.ApplicationBox(msg::kCanNotOpenOutput);
        return false;
    }
    session.BeginWaitCursor();
    return WritePiece(source, output, range, layout, session);
}

}  // namespace korvane
