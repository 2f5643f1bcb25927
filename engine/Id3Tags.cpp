/*
 * Picks the artist and album out of an ID3v2 tag held in memory. Id3InfoFields checks the tag's
 * header, then walks the frames, reading their sizes through SyncSafe or BigEndian as the version
 * asks, and FrameText decodes the wanted ones. A refused tag gives an empty list; a frame that
 * overruns the tag ends the walk, and the fields found before it are kept.
 */
#include "engine/Id3Tags.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "engine/CutLists.h"

namespace korvane {

namespace {

constexpr std::size_t kTagHeader = 10;
constexpr unsigned char kUnsynchronised = 0x80;
constexpr unsigned char kExtendedHeader = 0x40;

// Each byte gives its low seven bits: 00 00 02 01 is 2 x 128 + 1 = 257.
std::uint32_t SyncSafe(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0] & 0x7F) << 21 |
           static_cast<std::uint32_t>(bytes[1] & 0x7F) << 14 |
           static_cast<std::uint32_t>(bytes[2] & 0x7F) << 7 |
           static_cast<std::uint32_t>(bytes[3] & 0x7F);
}

std::uint32_t BigEndian(const unsigned char* bytes, int length) {
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// A text frame's body as UTF-8: its first byte names the encoding (Latin-1, UTF-16 with a byte
// order mark, UTF-16 big-endian, UTF-8); the text ends at its first terminator.
std::string FrameText(const unsigned char* body, std::size_t size) {
    if (size < 1) {
        return {};
    }
    std::string bytes(reinterpret_cast<const char*>(body + 1), size - 1);
    // Encoding 2 carries no byte order mark, so one is put in front for DecodeListText.
    if (body[0] == 2) {
        bytes.insert(0, "\xFE\xFF");
    }
    const std::string text = DecodeListText(bytes);
    return text.substr(0, text.find('\0'));
}

}  // namespace

bool IsId3ChunkId(std::uint32_t id) {
    return id == kId3LowerId || id == kId3UpperId;
}

std::vector<InfoField> Id3InfoFields(const char* body, std::size_t size) {
    std::vector<InfoField> fields;
    const auto* tag = reinterpret_cast<const unsigned char*>(body);
    if (size < kTagHeader || std::string_view(body, 3) != "ID3") {
        return fields;
    }
    const int version = tag[3];
    if (version < 2 || version > 4 || (tag[5] & kUnsynchronised) != 0) {
        return fields;
    }
    const std::size_t end = std::min<std::size_t>(size, kTagHeader + SyncSafe(tag + 6));
    std::size_t at = kTagHeader;
    // The 2.4 size counts its own four bytes and the 2.3 size does not: a 2.3 size of 6 moves at
    // from 10 to 20.
    if ((tag[5] & kExtendedHeader) != 0 && version > 2 && at + 4 <= end) {
        at += version == 4 ? SyncSafe(tag + at) : 4 + BigEndian(tag + at, 4);
    }
    const std::size_t idLength = version == 2 ? 3 : 4;
    const std::size_t header = version == 2 ? 6 : 10;
    // A zero where an id should start is the padding after the last frame.
    while (at + header <= end && tag[at] != 0) {
        const std::string id(body + at, idLength);
        const std::uint32_t length = version == 2   ? BigEndian(tag + at + 3, 3)
                                     : version == 4 ? SyncSafe(tag + at + 4)
                                                    : BigEndian(tag + at + 4, 4);
        const std::size_t frame = at + header;
        // The loop's test keeps frame at or below end, so the subtraction can not wrap.
        if (length > end - frame) {
            break;
        }
        const bool artist = id == "TPE1" || id == "TP1";
        const bool album = id == "TALB" || id == "TAL";
        const std::string text = artist || album ? FrameText(tag + frame, length) : "";
        if (!text.empty()) {
            fields.push_back({artist ? FourCc("IART") : FourCc("IPRD"), text});
        }
        at = frame + length;
    }
    return fields;
}

}  // namespace korvane
