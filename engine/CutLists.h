#pragma once

// Cut lists read from text, and written back: cue sheets, label files (start TAB end TAB text, in
// seconds) and plain lists of positions. Each reader gives the pieces in order, every one inside
// the sample data and not empty, or a refusal naming the line that caused it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Plan.h"
#include "engine/Times.h"
#include "engine/WavLayout.h"

namespace korvane {

// Where a cue sheet's gap (the audio from a track's INDEX 00 to its INDEX 01) goes.
enum class PregapMode {
    kAppend,   // it ends the previous track (each track runs from INDEX 01 to the next INDEX 01)
    kPrepend,  // it starts its own track (the track runs from its INDEX 00)
    kSplit,    // it is a piece of its own
};

// The mode's word on a command line: "append", "prepend" or "split"; empty for any other.
std::optional<PregapMode> ParsePregapMode(std::string_view word);

// What a reader needs to know of the source.
struct CutListContext {
    std::uint32_t sampleRate = 0;
    std::int64_t totalFrames = 0;  // sample frames in the data
    std::string sourcePath;        // its file name picks the cue sheet's FILE
    PregapMode pregap = PregapMode::kAppend;
};

// A piece of a cut list, in sample frames: [firstFrame, endFrame).
struct ListedPiece {
    std::int64_t firstFrame = 0;
    std::int64_t endFrame = 0;
    std::string label;  // the text of the track, label or line that starts it; may be empty
    PieceTags tags;     // title (the label), performer, album, track number
};

enum class CutListKind { kCueSheet, kLabels, kPlainList };

struct CutList {
    CutListKind kind = CutListKind::kPlainList;
    std::vector<ListedPiece> pieces;  // in order, inside the data, none empty; at least one
    std::vector<std::string> notes;   // what the reader chose or left out, for the user to read
    // The pieces are the list's regions (and points to the next label) as they stand, the audio
    // outside them left out: a label file that holds regions.
    bool regions = false;
};

// The bytes of a list file as UTF-8: a UTF-8 byte order mark is dropped; text that is not valid
// UTF-8 is read as Windows-1252 (its five unassigned bytes become U+FFFD); text that starts with
// a UTF-16 byte order mark is read as UTF-16 of that order.
std::string DecodeListText(std::string_view bytes);

// Which kind of list the (decoded) text is: a cue sheet when a line starts with FILE, TRACK or
// INDEX; a label file when its first line that is not empty (and not a spectral line starting
// with "\") is number TAB number, with or without TAB text; otherwise a plain list.
CutListKind SniffCutList(std::string_view text);

// Reads a list of any kind from the file's bytes (decoded and sniffed as above).
Parsed<CutList> ReadCutList(std::string_view bytes, const CutListContext& context);
// The same, from the file at path (at most 16 MiB); a file that can not be read is refused with
// the system's reason.
Parsed<CutList> ReadCutListFile(const std::string& path, const CutListContext& context);

// A cue sheet. Only the tracks of one FILE are cut: the FILE whose file name part is the source's
// (compared exactly, then ignoring ASCII case), else the first; a note names the FILEs left out.
// Track n runs from its INDEX 01 to the next track's, the last to the end of the data; the audio
// before the first track's INDEX 01 belongs to the first track (in kSplit, to a gap piece when the
// first track has an INDEX 00). mm:ss:ff is (mm x 60 + ss) seconds and ff 75ths of a second,
// rounded to the nearest sample frame (exact at every rate that is a multiple of 75). Title and
// performer of a track, and the TITLE and PERFORMER before the first TRACK (album, and performer
// where the track names none), fill the tags; the label is the track's title. Keywords are read
// in any letter case; lines of other keywords are passed over.
Parsed<CutList> ReadCueSheet(std::string_view text, const CutListContext& context);

// A label file: "start TAB end TAB text" per line, seconds with a decimal point or comma; lines
// starting with "\" (the spectral selection some editors add) are passed over. When every label
// is a point (start = end) the data is cut at each point: [0, p1), [p1, p2), ..., [pk, end).
// Otherwise each label is a piece: a region its region, a point from its point to the next
// label's start (or the end of the data); audio outside them is left out. Labels stand in order
// of their start and regions do not overlap.
Parsed<CutList> ReadLabelFile(std::string_view text, const CutListContext& context);

// A plain list: a position per line in any spelling ParseTime reads, optionally followed by TAB
// and a label; blank lines and lines starting with "#" are passed over. The data is cut at each
// position as by PiecesOfMarks; a position may be 0 or the end of the data. A list without a
// position is refused: it would cut nothing.
Parsed<CutList> ReadPlainList(std::string_view text, const CutListContext& context);

// The data cut at each mark: [0, m1), [m1, m2), ..., [mk, totalFrames), each piece labelled (and
// titled) by the mark that starts it and numbered from 1. When some marks are regions, each
// mark is a piece instead, as in a label file: a region its region, a point to the next mark's
// start (or the end of the data), what lies outside them left out; a mark that starts inside the
// region before it is refused. An empty first piece (m1 = 0) and an
// empty last one (mk = totalFrames) are left out. Marks must rise strictly and lie in
// [0, totalFrames]; a refusal's line is the mark's 1-based number (its message shows times when
// the sample rate is given, frames alone for 0).
Parsed<std::vector<ListedPiece>> PiecesOfMarks(const std::vector<Mark>& marks,
                                               std::int64_t totalFrames,
                                               std::uint32_t sampleRate = 0);

// The plan of the pieces: their bytes mapped by PieceOfFrames, label and tags copied; output
// paths are left empty (NamePieces fills them).
CutPlan PlanOfPieces(const std::vector<ListedPiece>& pieces, const WavLayout& layout,
                     std::int64_t dataEnd);

// A cue sheet that cuts the source as PiecesOfMarks does: one FILE (the source's file name), a
// track for each piece with the label as its TITLE (quotes become apostrophes, control
// characters spaces). Positions are rounded to the nearest 75th of a second, and moved on by one
// where two would fall on the same 75th. The album title is left out when empty.
std::string WriteCueSheet(const std::vector<Mark>& marks, std::uint32_t sampleRate,
                          std::int64_t totalFrames, std::string_view sourcePath,
                          std::string_view albumTitle = {});

// A label file, one label per mark (a point, or a region from its frame to its end): seconds with
// six decimals (exact back to the frame at rates below 1 MHz), the label with tabs and control
// characters as spaces.
std::string WriteLabelFile(const std::vector<Mark>& marks, std::uint32_t sampleRate);

}  // namespace korvane
