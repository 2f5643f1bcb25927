// Label files (start TAB end TAB text, in seconds) read into pieces.

#include <algorithm>
#include <optional>

#include "engine/CutListReading.h"
#include "engine/CutLists.h"

namespace korvane {

using namespace cutlists;

namespace {

// Turns the text of a label file into a cut list, refusing the whole file at the first broken rule
// it meets. ParseLabels converts each label line into frames and keeps its line number for later
// messages. ReadLabelFile then looks at all labels together: if none has a length, PiecesOfPoints
// has the data cut at the points, otherwise PiecesOfLabels makes the pieces itself and checks the
// order through CheckLabelOrder. Failures travel back as the error side of Parsed.
struct Label {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string text;
    std::int32_t line = 0;
};

// Seconds with a point or a comma, to the nearest frame.
Parsed<std::int64_t> LabelSeconds(std::string_view field, std::uint32_t rate, std::int32_t line,
                                  const char* what) {
    const std::string_view text = Trim(field);
    if (!IsPlainSeconds(text)) {
        return LineError(line, std::string("the ") + what + " " + Quoted(text) +
                                   " is not seconds (digits with a decimal point or comma)");
    }
    // Works on a copy, as the view belongs to the file's text: 2,5 becomes 2.5, which is frame
    // 120000 at 48000 Hz.
    std::string dotted(text);
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    Parsed<std::int64_t> frame = ParseFrame(dotted, rate, 0);
    if (!frame) {
        return LineError(line, frame.Error().detail);
    }
    return frame;
}

// The labels of the file, each inside the data and not ending before it starts.
Parsed<std::vector<Label>> ParseLabels(std::string_view text, const CutListContext& context) {
    const std::uint32_t rate = context.sampleRate;
    const std::int64_t total = context.totalFrames;
    std::vector<Label> labels;
    for (const Line& line : SplitLines(text)) {
        if (!IsLabelLine(line.text)) {
            continue;
        }
        const auto fields = SplitTabs(line.text, 3);
        if (fields.size() < 2) {
            return LineError(line.number, "a label is start TAB end TAB text");
        }
        const auto start = LabelSeconds(fields[0], rate, line.number, "start");
        if (!start) {
            return start.Error();
        }
        const auto end = LabelSeconds(fields[1], rate, line.number, "end");
        if (!end) {
            return end.Error();
        }
        // An equal end is let through: that is a point label.
        if (*end < *start) {
            return LineError(line.number, "the label ends before it starts");
        }
        // The start needs no test of its own, since it is at most the end by now. A label exactly
        // at the end of the data passes.
        if (*end > total) {
            return LineError(line.number, "the label at " + FrameText(*start, rate) +
                                              " reaches past the end of the data, which is " +
                                              FrameText(total, rate) + " long");
        }
        labels.push_back(
            {*start, *end, std::string(fields.size() > 2 ? fields[2] : ""), line.number});
    }
    if (labels.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the label file holds no label", 0};
    }
    return labels;
}

// Point labels only: the data cut at each point.
Parsed<std::vector<ListedPiece>> PiecesOfPoints(const std::vector<Label>& labels,
                                                const CutListContext& context) {
    // The two lists run in parallel: entry i of each comes from the same label.
    std::vector<Mark> marks;
    std::vector<std::int32_t> lines;
    for (const Label& label : labels) {
        marks.push_back({label.start, label.text});
        lines.push_back(label.line);
    }
    return CutAtMarks(marks, lines, context.totalFrames, context.sampleRate);
}

// The label starts after the one before it, and outside its region.
std::optional<Failure> CheckLabelOrder(const Label& label, const Label& before,
                                       std::uint32_t rate) {
    // Looking one label back is enough: each accepted label starts at or after the previous end,
    // so the ends never go backwards.
    if (label.start <= before.start) {
        return LineError(label.line,
                         "the label at " + FrameText(label.start, rate) +
                             (label.start == before.start ? " starts with" : " comes before") +
                             " the label on line " + std::to_string(before.line) +
                             ": labels must stand in order");
    }
    // A start equal to the previous end is allowed, as in 2 to 5 s followed by 5 to 8 s.
    if (label.start < before.end) {
        return LineError(label.line, "the label at " + FrameText(label.start, rate) +
                                         " starts inside the region on line " +
                                         std::to_string(before.line));
    }
    return std::nullopt;
}

// Regions and points: a region its region, a point to the next label's start (or the end).
Parsed<std::vector<ListedPiece>> PiecesOfLabels(const std::vector<Label>& labels,
                                                const CutListContext& context) {
    std::vector<ListedPiece> pieces;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        if (i > 0) {
            if (auto refusal = CheckLabelOrder(label, labels[i - 1], context.sampleRate)) {
                return std::move(*refusal);
            }
        }
        ListedPiece piece;
        piece.firstFrame = label.start;
        // A point at 10 s followed by a label at 12 s gives a piece from 10 to 12 s. Sound between
        // a region's end and the next label goes into no piece.
        piece.endFrame = label.start < label.end ? label.end
                         : i + 1 < labels.size() ? labels[i + 1].start
                                                 : context.totalFrames;
        piece.label = label.text;
        piece.tags.title = label.text;
        // A point at the very end of the data has nothing after it and gives no piece.
        if (piece.firstFrame < piece.endFrame) {
            // Taken before the push, so the first piece gets 1.
            piece.tags.trackNumber = static_cast<std::int32_t>(pieces.size() + 1);
            pieces.push_back(std::move(piece));
        }
    }
    if (pieces.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the labels give no piece of the data", 0};
    }
    return pieces;
}

}  // namespace

bool cutlists::IsLabelLine(std::string_view line) {
    // A line that is not blank is not empty either, so front() is valid. It looks at the untrimmed
    // line, so a line with a space before the backslash still counts as a label.
    return !Trim(line).empty() && line.front() != '\\';
}

Parsed<CutList> ReadLabelFile(std::string_view text, const CutListContext& context) {
    Parsed<std::vector<Label>> labels = ParseLabels(text, context);
    if (!labels) {
        return labels.Error();
    }
    // One region is enough to switch the whole file to PiecesOfLabels. The list is not empty here,
    // as ParseLabels refuses a file without labels.
    const bool allPoints = std::all_of(labels->begin(), labels->end(),
                                       [](const Label& label) { return label.start == label.end; });
    Parsed<CutList> list =
        ListOfPieces(CutListKind::kLabels, allPoints ? PiecesOfPoints(*labels, context)
                                                     : PiecesOfLabels(*labels, context));
    if (list) {
        list->regions = !allPoints;
    }
    return list;
}

}  // namespace korvane
