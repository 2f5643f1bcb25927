// Plain lists of positions, and the cut of the data at marks that they share with point labels
// and the window's marks.

#include <algorithm>

#include "engine/CutListReading.h"
#include "engine/CutLists.h"

namespace korvane {

using namespace cutlists;

// Marks with the line each came from, cut over the data as PiecesOfMarks describes.
Parsed<std::vector<ListedPiece>> cutlists::CutAtMarks(const std::vector<Mark>& marks,
                                                      const std::vector<std::int32_t>& lines,
                                                      std::int64_t totalFrames,
                                                      std::uint32_t rate) {
    // Both ends of the data are allowed: a mark at frame 0 or at totalFrames passes, and the empty
    // piece it would give is dropped further down. lines runs parallel to marks, so lines[i] must
    // exist for each mark.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::int64_t frame = marks[i].frame;
        if (frame < 0 || frame > totalFrames) {
            return LineError(lines[i], FrameText(frame, rate) +
                                           " lies outside the data, which is " +
                                           FrameText(totalFrames, rate) + " long");
        }
        // Strictly rising marks are what lets the cut below pair each mark with its neighbour. The
        // earlier position is named by its own line, as skipped lines can make line numbers differ
        // from indexes.
        if (i > 0 && frame <= marks[i - 1].frame) {
            return LineError(lines[i],
                             FrameText(frame, rate) +
                                 (frame == marks[i - 1].frame ? " repeats" : " comes before") +
                                 " the position on line " + std::to_string(lines[i - 1]) +
                                 ": positions must rise");
        }
    }
    std::vector<ListedPiece> pieces;
    // Empty ranges are dropped here, and the track number comes from the pieces kept so far, so a
    // dropped range uses up no number. With 100 frames and marks at 0, 40 and 100, the ranges 0-0
    // and 100-100 vanish, leaving 0-40 as track 1 and 40-100 as track 2.
    const auto add = [&](std::int64_t first, std::int64_t end, const std::string& label) {
        if (first < end) {
            ListedPiece piece;
            piece.firstFrame = first;
            piece.endFrame = end;
            piece.label = label;
            piece.tags.title = label;
            piece.tags.trackNumber = static_cast<std::int32_t>(pieces.size() + 1);
            pieces.push_back(std::move(piece));
        }
    };
    // What lies before the first mark becomes a piece without a label; with no marks at all, that
    // piece is the whole data.
    add(0, marks.empty() ? totalFrames : marks.front().frame, {});
    for (std::size_t i = 0; i < marks.size(); ++i) {
        add(marks[i].frame, i + 1 < marks.size() ? marks[i + 1].frame : totalFrames,
            marks[i].label);
    }
    // Reached only when there are no frames: otherwise the ranges above cover the data from 0 to
    // totalFrames and at least one is not empty.
    if (pieces.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the data is empty: there is nothing to cut", 0};
    }
    return pieces;
}

namespace {

// Marks among which are regions: each region is its piece, a point runs to the next mark's start
// (or the end of the data), and what lies outside them is left out.
Parsed<std::vector<ListedPiece>> PiecesOfRegions(const std::vector<Mark>& marks,
                                                 std::int64_t totalFrames, std::uint32_t rate) {
    std::vector<ListedPiece> pieces;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Mark& mark = marks[i];
        const auto number = static_cast<std::int32_t>(i + 1);
        // With 100 frames, a region 10-20, a point at 30 and a region 50-60 give the pieces 10-20,
        // 30-50 and 50-60; frames 0-10, 20-30 and 60-100 go into no piece.
        const std::int64_t end = mark.end               ? *mark.end
                                 : i + 1 < marks.size() ? marks[i + 1].frame
                                                        : totalFrames;
        // Empty spans are refused here, not dropped: a point at totalFrames, which CutAtMarks
        // accepts, fails in a list with regions.
        if (mark.frame < 0 || end > totalFrames || end <= mark.frame) {
            return LineError(number, "the mark at " + FrameText(mark.frame, rate) +
                                         " does not lie inside the data, which is " +
                                         FrameText(totalFrames, rate) + " long");
        }
        if (i > 0 && mark.frame <= marks[i - 1].frame) {
            return LineError(number, "the mark at " + FrameText(mark.frame, rate) +
                                         " does not come after the one before it");
        }
        // Looking at the previous mark alone is enough, since starts rise and every earlier region
        // was already checked against its successor. Touching is allowed: a mark at 20 may follow
        // a region 10-20.
        if (i > 0 && marks[i - 1].end && mark.frame < *marks[i - 1].end) {
            return LineError(number, "the mark at " + FrameText(mark.frame, rate) +
                                         " starts inside the region of mark " +
                                         std::to_string(number - 1));
        }
        ListedPiece piece;
        piece.firstFrame = mark.frame;
        piece.endFrame = end;
        piece.label = mark.label;
        piece.tags.title = mark.label;
        piece.tags.trackNumber = static_cast<std::int32_t>(pieces.size() + 1);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

Parsed<std::vector<ListedPiece>> PiecesOfMarks(const std::vector<Mark>& marks,
                                               std::int64_t totalFrames, std::uint32_t sampleRate) {
    // A single region changes the rule for the whole list: the data before the first mark is then
    // left out, while a list of points alone keeps it as a piece.
    if (std::any_of(marks.begin(), marks.end(), [](const Mark& mark) { return mark.IsRegion(); })) {
        return PiecesOfRegions(marks, totalFrames, sampleRate);
    }
    // These marks come without line numbers, so errors count them from 1 by their place in the
    // list.
    std::vector<std::int32_t> numbers(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        numbers[i] = static_cast<std::int32_t>(i + 1);
    }
    return CutAtMarks(marks, numbers, totalFrames, sampleRate);
}

// Each line holds a position and, after a tab, an optional label. This function only collects
// them; the order of the positions is checked by CutAtMarks once all are read.
Parsed<CutList> ReadPlainList(std::string_view text, const CutListContext& context) {
    std::vector<Mark> marks;
    std::vector<std::int32_t> lines;
    for (const Line& line : SplitLines(text)) {
        const std::string_view content = Trim(line.text);
        if (content.empty() || content.front() == '#') {
            continue;
        }
        // Only the first tab separates, so later ones stay in the label. Without a tab, substr(0,
        // npos) takes the whole line as the position.
        const auto tab = content.find('\t');
        const std::string_view position = Trim(content.substr(0, tab));
        const auto frame = ParseFrame(position, context.sampleRate, context.totalFrames);
        if (!frame) {
            return LineError(line.number, frame.Error().detail);
        }
        marks.push_back({*frame, tab == std::string_view::npos
                                     ? std::string()
                                     : std::string(Trim(content.substr(tab + 1)))});
        // Added together with its mark, never for a skipped line, to keep both vectors in step for
        // CutAtMarks.
        lines.push_back(line.number);
    }
    // This has to come before CutAtMarks, which takes an empty list as a request for one piece
    // over the whole data.
    if (marks.empty()) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "the list holds no position, there is nothing to cut at",
                       0};
    }
    return ListOfPieces(CutListKind::kPlainList,
                        CutAtMarks(marks, lines, context.totalFrames, context.sampleRate));
}

}  // namespace korvane
