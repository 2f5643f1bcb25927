// The label file and plain list readers on any text (see CutListCheck.h for the input's header):
// what they read lies in order inside the data (a plain list and point labels cover it), maps to
// frame boundaries and gets names that are files of their own; and marks written as a label
// file or a cue sheet read back to the same cuts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/CutLists.h"
#include "tests/fuzz/CutListCheck.h"

namespace {

using namespace korvane;

std::vector<std::int64_t> Starts(const std::vector<ListedPiece>& pieces) {
    std::vector<std::int64_t> starts;
    starts.reserve(pieces.size());
    for (const ListedPiece& piece : pieces) {
        starts.push_back(piece.firstFrame);
    }
    return starts;
}

// The marks that cut the pieces: every start but the data's first frame.
void CheckWritersReadBack(const std::vector<ListedPiece>& pieces, const fuzz::FuzzSource& source) {
    const CutListContext& context = source.context;
    std::vector<Mark> marks;
    for (const ListedPiece& piece : pieces) {
        if (piece.firstFrame > 0) {
            marks.push_back({piece.firstFrame, piece.label});
        }
    }
    const auto cut = PiecesOfMarks(marks, context.totalFrames, context.sampleRate);
    FUZZ_CHECK(static_cast<bool>(cut));
    FUZZ_CHECK(Starts(*cut) == Starts(pieces));
    if (context.sampleRate == 0 || marks.empty()) {
        return;
    }
    const Parsed<CutList> labels = ReadCutList(WriteLabelFile(marks, context.sampleRate), context);
    FUZZ_CHECK(static_cast<bool>(labels));
    FUZZ_CHECK(labels->kind == CutListKind::kLabels);
    FUZZ_CHECK(Starts(labels->pieces) == Starts(pieces));

    // A cue sheet moves marks to 75ths of a second: the same number of tracks, unless the last
    // is moved onto the end of the data.
    const std::string sheet =
        WriteCueSheet(marks, context.sampleRate, context.totalFrames, context.sourcePath, "LP");
    const Parsed<CutList> cue = ReadCutList(sheet, context);
    if (cue) {
        FUZZ_CHECK(cue->kind == CutListKind::kCueSheet);
        fuzz::CheckPieces(cue->pieces, context.totalFrames, true);
        FUZZ_CHECK(cue->pieces.size() == pieces.size());
    } else {
        FUZZ_CHECK(cue.Error().detail.find("end of the data") != std::string::npos);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < fuzz::kHeaderSize) {
        return 0;
    }
    const fuzz::FuzzSource source = fuzz::ReadHeader(data, size);
    const std::string text = DecodeListText(source.text);

    const Parsed<CutList> labels = ReadLabelFile(text, source.context);
    if (labels) {
        for (std::size_t i = 0; i < labels->pieces.size(); ++i) {
            FUZZ_CHECK(labels->pieces[i].tags.trackNumber == static_cast<std::int32_t>(i + 1));
        }
        fuzz::CheckPieces(labels->pieces, source.context.totalFrames, false);
        fuzz::CheckPlan(labels->pieces, source);
    } else {
        fuzz::CheckRefusal(labels.Error(), text);
    }

    const Parsed<CutList> plain = ReadPlainList(text, source.context);
    if (plain) {
        fuzz::CheckPieces(plain->pieces, source.context.totalFrames, true);
        fuzz::CheckPlan(plain->pieces, source);
        CheckWritersReadBack(plain->pieces, source);
    } else {
        fuzz::CheckRefusal(plain.Error(), text);
    }
    return 0;
}
