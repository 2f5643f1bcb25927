// A cut list of any kind: its kind sniffed from the text, read from a file, and its pieces made
// into a plan.

#include "engine/CutLists.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/CutListReading.h"

namespace korvane {

using namespace cutlists;

namespace {

// 16 << 20 is 16,777,216 bytes. The refusal in ReadCutListFile spells this limit out as "16 MiB",
// so the two must change together.
constexpr std::size_t kMaxListBytes = std::size_t{16} << 20;

}  // namespace

// Passes a refusal on unchanged. On success only kind and pieces are set: notes stay empty and
// regions false until the caller fills them in.
Parsed<CutList> cutlists::ListOfPieces(CutListKind kind, Parsed<std::vector<ListedPiece>> pieces) {
    if (!pieces) {
        return pieces.Error();
    }
    CutList list;
    list.kind = kind;
    list.pieces = std::move(*pieces);
    return list;
}

// The comparison is exact, so "Append" or "split " gives nullopt.
std::optional<PregapMode> ParsePregapMode(std::string_view word) {
    if (word == "append") {
        return PregapMode::kAppend;
    }
    if (word == "prepend") {
        return PregapMode::kPrepend;
    }
    if (word == "split") {
        return PregapMode::kSplit;
    }
    return std::nullopt;
}

// A cue keyword on any line decides at once, even after a line that looks like a label. The whole
// text is therefore scanned before the remembered first label line is judged.
CutListKind SniffCutList(std::string_view text) {
    std::optional<std::string_view> firstLabelLine;
    for (const Line& line : SplitLines(text)) {
        const std::string_view content = Trim(line.text);
        // Without a blank, find_first_of gives npos and substr keeps the whole line. Whole words
        // are compared, so "FILES" is no keyword.
        const std::string_view keyword = content.substr(0, content.find_first_of(" \t"));
        if (EqualsIgnoringCase(keyword, "FILE") || EqualsIgnoringCase(keyword, "TRACK") ||
            EqualsIgnoringCase(keyword, "INDEX")) {
            return CutListKind::kCueSheet;
        }
        if (!firstLabelLine && IsLabelLine(line.text)) {
            firstLabelLine = line.text;
        }
    }
    if (firstLabelLine) {
        // Two times are a region even without a text after them.
        const auto fields = SplitTabs(*firstLabelLine, 3);
        // "1.5 TAB 3.0" makes a label file; "1.5 TAB Intro" fails on its second field and falls
        // through to a plain list.
        if (fields.size() >= 2 && IsPlainSeconds(Trim(fields[0])) &&
            IsPlainSeconds(Trim(fields[1]))) {
            return CutListKind::kLabels;
        }
    }
    return CutListKind::kPlainList;
}

Parsed<CutList> ReadCutList(std::string_view bytes, const CutListContext& context) {
    // Sniffer and readers get views into this string, so it has to live until the chosen reader
    // returns.
    const std::string text = DecodeListText(bytes);
    switch (SniffCutList(text)) {
        case CutListKind::kCueSheet:
            return ReadCueSheet(text, context);
        case CutListKind::kLabels:
            return ReadLabelFile(text, context);
        case CutListKind::kPlainList:
            break;
    }
    return ReadPlainList(text, context);
}

Parsed<CutList> ReadCutListFile(const std::string& path, const CutListContext& context) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "cannot open " + Quoted(path) + ": " + std::strerror(errno),
                       0};
    }
    std::string bytes;
    std::array<char, 65536> buffer{};
    std::size_t read = 0;
    // fread gives 0 both at the end of the file and on an error; ferror tells them apart after the
    // loop.
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        bytes.append(buffer.data(), read);
        // Tested after each block, so memory overshoots the limit by at most 64 KiB; a file of
        // exactly 16 MiB passes.
        if (bytes.size() > kMaxListBytes) {
            (void)std::fclose(file);
            return Failure{ErrorCode::kRefused,
                           {},
                           0,
                           Quoted(path) + " is too large for a cut list (over 16 MiB)",
                           0};
        }
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may overwrite errno.
    const int error = errno;
    (void)std::fclose(file);
    if (failed) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "cannot read " + Quoted(path) + ": " + std::strerror(error),
                       0};
    }
    return ReadCutList(bytes, context);
}

// Pieces keep their order. ExecutePlan refuses a piece whose output path is still empty, so the
// paths must be filled in first.
CutPlan PlanOfPieces(const std::vector<ListedPiece>& pieces, const WavLayout& layout,
                     std::int64_t dataEnd) {
    CutPlan plan;
    plan.pieces.reserve(pieces.size());
    for (const ListedPiece& listed : pieces) {
        PlannedPiece piece = PieceOfFrames(layout, dataEnd, listed.firstFrame, listed.endFrame);
        piece.label = listed.label;
        piece.tags = listed.tags;
        plan.pieces.push_back(std::move(piece));
    }
    return plan;
}

}  // namespace korvane
