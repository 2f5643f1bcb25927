#pragma once

// A WAV file's markers as a cut list, and any cut list as markers to write into a WAV file.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/CutLists.h"
#include "engine/WavMarkers.h"

namespace korvane {

// The cut list of a file's markers: when they hold regions, the regions are the pieces (exactly,
// overlapping ones too) and the points are passed over with a note; when they hold only points,
// the data is cut at each point. Refused when there is no marker.
Parsed<CutList> CutListOfMarkers(const WavMarkers& markers, const CutListContext& context);

// The markers that cut as the pieces do: points where the pieces follow each other from the
// start of the data to its end (the first piece's start left out when it is the data's start and
// unlabelled), otherwise a region for each piece.
std::vector<WavMarker> MarkersOfPieces(const std::vector<ListedPiece>& pieces,
                                       std::int64_t totalFrames);

// The markers of the WAV file at path read for a source of context's rate and length: frames at
// another rate are moved to the same time; notes name what was passed over.
Parsed<WavMarkers> ReadWavFileMarkers(const std::string& path, const CutListContext& context);

// Whether the file at path starts as a WAV file does.
bool IsWavFile(const std::string& path);

// A cut list of any kind from the file at path: a WAV file's markers, or a cue sheet, label file
// or plain list.
Parsed<CutList> ReadAnyCutListFile(const std::string& path, const CutListContext& context);

// The markers a list file gives: a WAV file's own, or those of the pieces of a text list.
Parsed<WavMarkers> ReadListMarkers(const std::string& path, const CutListContext& context);

}  // namespace korvane
