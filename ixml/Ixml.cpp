/*
 * Reads track names from an iXML chunk and rewrites its track list for a group of channels.
 * IxmlChunkOf cuts the text out of the source's header; IxmlTrackNames and IxmlForGroup each parse
 * such a text and share TracksByChannel, so both agree on which TRACK belongs to which channel.
 * IxmlForGroup edits the parsed tree and saves it as new text.
 */
#include "ixml/Ixml.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "engine/WaveMetadata.h"

namespace korvane {

namespace {

// White space between elements is kept as nodes because IndentBefore looks for it and the raw save
// adds no layout; the declaration and comments would otherwise be lost on saving.
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_comments;

// Parses the chunk's text, which writers often pad with NULs.
bool Parse(const std::vector<char>& ixml, pugi::xml_document& document) {
    std::size_t size = ixml.size();
    while (size > 0 && ixml[size - 1] == '\0') {
        --size;
    }
    return static_cast<bool>(document.load_buffer(ixml.data(), size, kParseFlags));
}

// A null node when either level is missing; pugixml gives it no children, so loops over it simply
// do not run.
pugi::xml_node TrackList(const pugi::xml_document& document) {
    return document.child("BWFXML").child("TRACK_LIST");
}

// The TRACK of each channel, found as IxmlTrackNames says.
std::vector<pugi::xml_node> TracksByChannel(pugi::xml_node list, int channelCount) {
    std::vector<pugi::xml_node> byChannel(static_cast<std::size_t>(channelCount));
    std::vector<pugi::xml_node> inOrder;
    bool indexed = false;
    for (pugi::xml_node track : list.children("TRACK")) {
        inOrder.push_back(track);
        const int index = track.child("INTERLEAVE_INDEX").text().as_int(0);
        // The index counts from 1: index 3 fills byChannel[2], and a later track with the same
        // index replaces the earlier.
        if (index >= 1 && index <= channelCount) {
            byChannel[static_cast<std::size_t>(index - 1)] = track;
            indexed = true;
        }
    }
    // One usable index rules out document order; tracks without one then belong to no channel.
    if (!indexed) {
        for (std::size_t i = 0; i < inOrder.size() && i < byChannel.size(); ++i) {
            byChannel[i] = inOrder[i];
        }
    }
    return byChannel;
}

// The run of white space before node, which gives the list its layout; empty without one.
pugi::xml_node IndentBefore(pugi::xml_node node) {
    pugi::xml_node before = node.previous_sibling();
    const bool blank =
        before.type() == pugi::node_pcdata &&
        std::string(before.value()).find_first_not_of(" \t\r\n") == std::string::npos;
    return blank ? before : pugi::xml_node();
}

void RemoveWithIndent(pugi::xml_node node) {
    // The indent is found through the node, so it has to go first.
    if (pugi::xml_node indent = IndentBefore(node)) {
        node.parent().remove_child(indent);
    }
    node.parent().remove_child(node);
}

}  // namespace

std::vector<char> IxmlChunkOf(const SourceMetadata& metadata) {
    for (const HeaderChunk& chunk : metadata.chunks) {
        if (chunk.id == kIxmlId) {
            const auto body = metadata.header.begin() +
                              static_cast<std::ptrdiff_t>(chunk.offset + kChunkHeaderBytes);
            return {body, body + static_cast<std::ptrdiff_t>(chunk.size)};
        }
    }
    return {};
}

std::vector<std::string> IxmlTrackNames(const std::vector<char>& ixml, int channelCount) {
    std::vector<std::string> names(static_cast<std::size_t>(channelCount));
    pugi::xml_document document;
    // A text that does not parse, an empty one included, still gives one empty name per channel.
    if (!Parse(ixml, document)) {
        return names;
    }
    const std::vector<pugi::xml_node> tracks = TracksByChannel(TrackList(document), channelCount);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        names[i] = tracks[i].child("NAME").text().as_string();
    }
    return names;
}

std::optional<std::vector<char>> IxmlForGroup(const std::vector<char>& ixml,
                                              const ChannelGroup& group) {
    pugi::xml_document document;
    if (!Parse(ixml, document) || !TrackList(document)) {
        return std::nullopt;
    }
    pugi::xml_node list = TrackList(document);
    int channelCount = 0;
    for (const int channel : group) {
        channelCount = std::max(channelCount, channel + 1);
    }
    // Higher indices must count as usable too. With group {0} and a lone track of index 2, a count
    // of 1 would make TracksByChannel fall back to document order and give that track to channel
    // 0.
    for (pugi::xml_node track : list.children("TRACK")) {
        channelCount = std::max(channelCount, track.child("INTERLEAVE_INDEX").text().as_int(0));
    }
    const std::vector<pugi::xml_node> tracks = TracksByChannel(list, channelCount);
    // Copies of the group's tracks, in its order, after the last track; then the old ones go.
    pugi::xml_node anchor;
    for (pugi::xml_node track : list.children("TRACK")) {
        anchor = track;
    }
    if (!anchor) {
        return std::nullopt;
    }
    int kept = 0;
    for (const int channel : group) {
        const pugi::xml_node track = tracks[static_cast<std::size_t>(channel)];
        if (!track) {
            continue;
        }
        pugi::xml_node copy = list.insert_copy_after(track, anchor);
        if (const pugi::xml_node indent = IndentBefore(track)) {
            list.insert_copy_before(indent, copy);
        }
        // Numbered by place in the new list: channels {4, 2} become 1 and 2. A copy without the
        // element is still counted, though nothing is written.
        copy.child("INTERLEAVE_INDEX").text().set(++kept);
        anchor = copy;
    }
    std::vector<pugi::xml_node> old;
    for (pugi::xml_node track : list.children("TRACK")) {
        old.push_back(track);
    }
    // The copies stand last: with 4 old tracks and 2 kept, old holds 6 nodes and the first 4 go.
    for (std::size_t i = 0; i < old.size() - static_cast<std::size_t>(kept); ++i) {
        RemoveWithIndent(old[i]);
    }
    list.child("TRACK_COUNT").text().set(kept);
    std::ostringstream text;
    // The declaration flag holds back only a default one; a parsed declaration is still written.
    document.save(text, "", pugi::format_raw | pugi::format_no_declaration);
    const std::string saved = text.str();
    return std::vector<char>(saved.begin(), saved.end());
}

}  // namespace korvane
