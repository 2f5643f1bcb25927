#pragma once

// The fields of an ID3v2 tag (an "id3 " chunk, where Audacity and others keep it) that describe
// the album rather than one track, as INFO fields: the artist (TPE1) as IART and the album (TALB)
// as IPRD. A piece carries these into its INFO chunk; the tag itself, whose title names the whole
// source, is left out of every piece.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/RiffFormat.h"
#include "engine/WaveMetadata.h"

namespace korvane {

inline constexpr std::uint32_t kId3LowerId = FourCc("id3 ");
inline constexpr std::uint32_t kId3UpperId = FourCc("ID3 ");

bool IsId3ChunkId(std::uint32_t id);

// The IART and IPRD fields of the ID3v2.2, 2.3 or 2.4 tag in body; none for a tag that can not be
// read (unsynchronised, cut short, another version).
std::vector<InfoField> Id3InfoFields(const char* body, std::size_t size);

}  // namespace korvane
