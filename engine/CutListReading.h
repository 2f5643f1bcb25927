#pragma once

// What the cut-list readers share: lines and words of the decoded text, small numbers, the
// messages' spellings, and the cut of the data at marks. Not for use outside the readers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CutLists.h"

namespace korvane::cutlists {

// A cue sheet's time counts 75ths of a second.
constexpr std::int64_t kCueFramesPerSecond = 75;

struct Line {
    std::string_view text;
    std::int32_t number = 0;  // 1-based
};

// Lines ended by LF, CR LF or CR.
std::vector<Line> SplitLines(std::string_view text);

// The text without the spaces and tabs around it.
std::string_view Trim(std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Up to nine digits as a number; nothing for any other text.
std::optional<std::int64_t> SmallNumber(std::string_view digits);

// Digits with one optional decimal point or comma: seconds as a label file writes them.
bool IsPlainSeconds(std::string_view text);

// The line's fields split at tabs, at most `most` of them (the last keeps any further tabs).
std::vector<std::string_view> SplitTabs(std::string_view line, std::size_t most);

// The lines of a label file that hold labels (not blank, not spectral).
bool IsLabelLine(std::string_view line);

std::string Quoted(std::string_view text);

Failure LineError(std::int32_t line, std::string reason);

// A position for a message: its time where the rate is known, and its frame.
std::string FrameText(std::int64_t frame, std::uint32_t rate);

// Marks with the line each came from, cut over the data as PiecesOfMarks describes.
Parsed<std::vector<ListedPiece>> CutAtMarks(const std::vector<Mark>& marks,
                                            const std::vector<std::int32_t>& lines,
                                            std::int64_t totalFrames, std::uint32_t rate);

// A list of the kind holding the pieces, or their refusal.
Parsed<CutList> ListOfPieces(CutListKind kind, Parsed<std::vector<ListedPiece>> pieces);

}  // namespace korvane::cutlists
