#pragma once

// The iXML chunk's TRACK_LIST, read and rewritten with pugixml: the names a field recorder gives
// its tracks, and the list a file of some of the tracks keeps. Shared by korvane-split and the
// window; the engine itself stays free of the XML library.

#include <optional>
#include <string>
#include <vector>

#include "engine/Channels.h"
#include "engine/PieceMetadata.h"

namespace korvane {

// The source's iXML chunk's text; empty without one.
std::vector<char> IxmlChunkOf(const SourceMetadata& metadata);

// The name of each of channelCount channels (from 0) as the TRACK_LIST gives it: the TRACK whose
// INTERLEAVE_INDEX is the channel's number, else the TRACK at its place in the list; empty where
// there is none (or the text is no XML).
std::vector<std::string> IxmlTrackNames(const std::vector<char>& ixml, int channelCount);

// The iXML of a file holding group's channels: only their TRACKs, in the group's order, with
// INTERLEAVE_INDEX numbered anew and TRACK_COUNT the group's size. Empty when the text has no
// TRACK_LIST or is no XML: the file then keeps the source's iXML as it stands.
std::optional<std::vector<char>> IxmlForGroup(const std::vector<char>& ixml,
                                              const ChannelGroup& group);

}  // namespace korvane
