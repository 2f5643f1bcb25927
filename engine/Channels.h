#pragma once

// A poly WAV's channels written apart: each channel file holds the source's frames with only its
// channels' sample bytes, copied as they stand (never decoded), behind the source's header with a
// fmt chunk for its channels and size fields that describe it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CutHooks.h"
#include "engine/Executor.h"
#include "engine/OpenWav.h"
#include "engine/PieceMetadata.h"
#include "engine/Times.h"

namespace korvane {

// The source channels (from 0) that one channel file holds, in the order it holds them.
using ChannelGroup = std::vector<int>;

// "1,2" (two mono files) or "1+2,3" (channels 1 and 2 in one file, 3 in another): numbers from 1
// up to channelCount, groups apart by ",", channels of a group joined by "+"; a channel given
// twice in one group is refused.
Parsed<std::vector<ChannelGroup>> ParseChannelList(std::string_view text, int channelCount);
// The group's channel numbers (from 1) joined by "+": "1+2".
std::string ChannelNumbers(const ChannelGroup& group);
// One group of one channel for each channel of the source.
std::vector<ChannelGroup> EveryChannel(int channelCount);

// The speaker of channel (from 0) in an extensible format's channel mask: the channel's set bit,
// counted from the lowest, as its bit (0 when the mask names too few speakers) and its short name
// ("FL", "FR", "FC", "LFE", ...; empty without one).
std::uint32_t SpeakerBit(std::uint32_t mask, int channel);
std::string SpeakerName(std::uint32_t mask, int channel);

// What a source's fmt chunk says beyond its layout.
struct ChannelSource {
    std::vector<char> fmtBody;  // the fmt chunk's body as the source holds it
    bool extensible = false;    // the fmt chunk is WAVE_FORMAT_EXTENSIBLE
    std::uint32_t mask = 0;     // its channel mask
    int bytesPerSample = 0;     // of one channel in a frame
};

// Why a source's channels can not be written apart, or empty when they can: only frames of
// whole samples (integer and float PCM, A-law, mu-law) can be, not blocks of a codec (ADPCM).
std::optional<std::string> ChannelSplitRefusal(const SourceMetadata& metadata);
// Reads the fmt chunk of a source that ChannelSplitRefusal accepts.
ChannelSource ReadChannelSource(const SourceMetadata& metadata);

// The fmt body of a file of group's channels: the source's with the channels, block alignment
// and byte rate of the group; an extensible one keeps extensible, its mask the group's speaker
// bits (0 where they are not all known or not in the mask's order).
std::vector<char> GroupFmtBody(const ChannelSource& source, const ChannelGroup& group);

struct ChannelPiece {
    ChannelGroup group;
    std::string outputPath;
    std::string channelName;  // what {channel} gives: the tracks' or speakers' names
    // The iXML body the file gets in place of the source's (its TRACK_LIST of its own tracks);
    // empty: the source's as it stands.
    std::optional<std::vector<char>> ixml;
};

struct ChannelPlan {
    std::vector<ChannelPiece> pieces;
    bool askBeforeReplacing = true;
};

// The names of a channel plan's files from a template: {source} the source's file name without
// its extension, {channel} the piece's channelName, {c} its channel numbers (joined by "+"),
// "{{" and "}}" single braces; ".wav" added unless the template ends with it. Values have "/" and
// control characters made "-". A template holding "/" or an unknown token, a name that is empty
// or too long, and two files of one name are refused, the plan left as it was.
inline constexpr std::string_view kDefaultChannelNameTemplate = "{source}_{channel}";
std::optional<Failure> NameChannelPieces(ChannelPlan& plan, std::string_view templateText,
                                         const std::string& sourcePath, const std::string& folder);

// The header of a channel file, its size fields not yet set: the source's chunks as pieces keep
// them (bext with its time reference unchanged, INFO, markers), its fmt chunk GroupFmtBody and
// its iXML the piece's own where it has one.
HeaderImage ComposeChannelHeader(const SourceMetadata& metadata, const ChannelSource& source,
                                 const ChannelPiece& piece);

// Where the sample bytes of the groups go as the source is read once, front to back: output i
// receives group i's bytes in order. False stops the pass (the caller knows why).
class ChannelSink {
  public:
    virtual ~ChannelSink() = default;
    virtual bool Take(std::size_t output, const char* bytes, std::size_t size) = 0;
};

// Reads wav's sample frames once and hands each group's sample bytes to sink; progress counts
// the source's sample bytes read and stop is asked after every buffer. Returns empty when every
// frame went to sink, else kStopped, kCanNotReadSource (with the source's error) or
// kSourceEndedEarly about wav, or kCanNotWriteOutput (with no path: the sink knows which).
Failure DeinterleavePass(const OpenedWav& wav, const ChannelSource& source,
                         const std::vector<ChannelGroup>& groups, ChannelSink& sink,
                         const CutHooks& hooks);

// Writes every file of plan in one pass over the source, each aside and renamed in at the end
// as ExecuteOutputs does; refuses a source ChannelSplitRefusal refuses.
CutResult ExecuteChannelPlan(const OpenedWav& wav, const ChannelPlan& plan, const CutHooks& hooks);

}  // namespace korvane
