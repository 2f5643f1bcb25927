/*
 * Turns the descriptive chunks of a WAVE file into values, adjusts them for one piece of the sound
 * and builds the chunk bodies again. The list readers share ForEachSubChunk, which steps through a
 * body with NextChunkIn; the list writers share AppendChunk, which adds the header and pad byte
 * that bodies go without. Cue data passes from ReadCuePoints and ReadCueLabels through
 * MarkersOfPiece, which needs points and labels together because a region's length sits in a
 * label, and on to CueBody and AdtlListBody. No state outlives a call.
 */
#include "engine/WaveMetadata.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

namespace korvane {

namespace {

// Sizes as offsets into a header held in memory.
constexpr auto kChunkHead = static_cast<std::size_t>(kChunkHeaderBytes);
// The points follow a 32-bit count, so a cue body with n of them takes 4 + 24n bytes.
constexpr std::size_t kCuePointBytes = 24;
constexpr std::size_t kCueCountBytes = 4;
constexpr std::size_t kCueIdBytes = 4;
// An ltxt entry: the cue point's id, then the region's length in sample frames.
constexpr std::size_t kLtxtLength = 4;
// ReadCueLabels keeps an entry from four bytes up, so the length may be touched only after a test
// against this size.
constexpr std::size_t kLtxtLengthEnd = 8;
constexpr std::uint64_t kLow32 = 0xFFFFFFFFU;

// --- iXML text ----------------------------------------------------------------------------------

// Where the text of the first <name>...</name> element lies: [first, second).
std::optional<std::pair<std::size_t, std::size_t>> FindElement(const std::string& xml,
                                                               const std::string& name) {
    // The closing bracket is part of the match, so a search for TIMESTAMP_SAMPLES_SINCE_MIDNIGHT
    // does not stop at its _LO or _HI sibling. An opening tag with attributes is not matched.
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    const std::size_t at = xml.find(open);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = at + open.size();
    const std::size_t to = xml.find(close, from);
    if (to == std::string::npos) {
        return std::nullopt;
    }
    // These offsets hold only until the text changes; a replacement of another length moves
    // everything behind it.
    return std::make_pair(from, to);
}

// A decimal number between optional white space; empty for anything else or on overflow.
std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before the multiplication, as unsigned overflow would wrap unseen: value * 10 +
        // digit fits exactly when value <= (UINT64_MAX - digit) / 10.
        if (value > (UINT64_MAX - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

// Empty both when the element is missing and when its text is no number; ShiftSplitCount has to
// tell these apart and so asks FindElement as well.
std::optional<std::uint64_t> ElementNumber(const std::string& xml, const std::string& name) {
    const auto element = FindElement(xml, name);
    if (!element) {
        return std::nullopt;
    }
    return ParseDecimal(
        std::string_view(xml).substr(element->first, element->second - element->first));
}

void SetElementText(std::string& xml, const std::string& name, const std::string& text) {
    const auto element = FindElement(xml, name);
    if (element) {
        xml.replace(element->first, element->second - element->first, text);
    }
}

// Moves on a 64-bit count kept as two 32-bit elements. Without its high element the count is the
// low one's, and a high part that the move makes nonzero gets an element of its own after it.
void ShiftSplitCount(std::string& xml, const std::string& lowName, const std::string& highName,
                     std::uint64_t frames) {
    const std::optional<std::uint64_t> low = ElementNumber(xml, lowName);
    const bool hasHigh = FindElement(xml, highName).has_value();
    const std::optional<std::uint64_t> high =
        hasHigh ? ElementNumber(xml, highName) : std::optional<std::uint64_t>{0};
    // Each half has to fit 32 bits, or joining them would mix their bits. A high element with
    // unreadable text stops the move too, rather than counting as zero.
    if (!low || !high || *low > kLow32 || *high > kLow32) {
        return;
    }
    // With low 4294967290, no high element and 10 frames the sum is 4294967300: the low element
    // becomes 4 and a high element of 1 is added.
    const std::uint64_t value = ((*high << 32) | *low) + frames;
    SetElementText(xml, lowName, std::to_string(value & kLow32));
    if (hasHigh) {
        SetElementText(xml, highName, std::to_string(value >> 32));
    } else if ((value >> 32) != 0) {
        const std::string closeLow = "</" + lowName + ">";
        // Looked up afresh, since the new low text may differ in length from the old. The element
        // is known to exist, as its number was read above.
        const std::size_t at = xml.find(closeLow, FindElement(xml, lowName)->first);
        xml.insert(at + closeLow.size(),
                   "<" + highName + ">" + std::to_string(value >> 32) + "</" + highName + ">");
    }
}

// frames at fromRate counted at toRate, to the nearest count; the product never overflows.
std::uint64_t Rescale(std::uint64_t frames, std::uint64_t fromRate, std::uint64_t toRate) {
    // fromRate must not be zero. The rest is below fromRate, so with both rates within 32 bits its
    // product and the rounding half fit 64 bits. 72000 frames at 48000 counted at 44100 give 44100
    // + 22050 = 66150.
    const std::uint64_t whole = frames / fromRate;
    const std::uint64_t rest = frames % fromRate;
    return whole * toRate + (rest * toRate + fromRate / 2) / fromRate;
}

}  // namespace

// --- Bytes and chunks ---------------------------------------------------------------------------

void AppendLe32(ChunkBytes& bytes, std::uint32_t value) {
    char field[4];
    PutLe32(field, value);
    bytes.insert(bytes.end(), field, field + 4);
}

void AppendChunk(ChunkBytes& out, std::uint32_t id, const ChunkBytes& body) {
    AppendLe32(out, id);
    // The size leaves out the pad byte, so a reader has to find the next chunk from the parity of
    // the size, as NextChunkIn does.
    AppendLe32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        out.push_back(0);
    }
}

bool IsPrintableChunkId(const char* id) {
    for (int i = 0; i < 4; ++i) {
        // Bytes from 0x80 up are turned away whether char is signed or not: negative in the one
        // case, above 0x7E in the other.
        if (id[i] < 0x20 || id[i] > 0x7E) {
            return false;
        }
    }
    return true;
}

std::size_t NextChunkIn(const char* bytes, std::size_t total, std::size_t body,
                        std::uint32_t size) {
    const std::size_t unpadded = body + size;
    if ((size & 1U) == 0) {
        return unpadded;
    }
    // No room for a pad byte and a four-byte id, so the pad byte is assumed. The result can be
    // total + 1, which ends the loop of ForEachSubChunk.
    if (unpadded + 5 > total) {
        return unpadded + 1;
    }
    const bool padded = IsPrintableChunkId(bytes + unpadded + 1);
    // With body 8 and size 3 the unpadded end is 11. A printable id at 12 gives 12. If "labl"
    // stands at 11 with a size below 32, the bytes from 12 end in a control byte, so 11 is
    // returned. With no printable id at either place the padded one is taken.
    return padded || !IsPrintableChunkId(bytes + unpadded) ? unpadded + 1 : unpadded;
}

namespace {

// Calls visit(id, body, size) for each whole chunk in bytes[0, total), in order; stops at the
// first that is not a chunk or does not fit.
template <typename Visit>
void ForEachSubChunk(const char* bytes, std::size_t total, Visit visit) {
    for (std::size_t at = 0; at + kChunkHead <= total;) {
        if (!IsPrintableChunkId(bytes + at)) {
            return;
        }
        const std::uint32_t length = ReadLe32(bytes + at + 4);
        const std::size_t body = at + kChunkHead;
        // The loop test guarantees body <= total, so this subtraction can not wrap.
        if (length > total - body) {
            return;
        }
        visit(ReadLe32(bytes + at), bytes + body, length);
        at = NextChunkIn(bytes, total, body, length);
    }
}

}  // namespace

// --- bext and iXML ------------------------------------------------------------------------------

ChunkBytes ShiftBextTimeReference(ChunkBytes body, std::uint64_t frames) {
    if (body.size() < kBextTimeReference + 8) {
        return body;
    }
    char* field = body.data() + kBextTimeReference;
    // The halves are joined before the addition so that a carry reaches the high one: low
    // 0xFFFFFFFF, high 0 and 1 frame give low 0, high 1.
    const std::uint64_t value =
        (std::uint64_t{ReadLe32(field + 4)} << 32 | ReadLe32(field)) + frames;
    PutLe32(field, static_cast<std::uint32_t>(value));
    PutLe32(field + 4, static_cast<std::uint32_t>(value >> 32));
    return body;
}

ChunkBytes ShiftIxmlTimeReference(const ChunkBytes& body, std::uint64_t frames,
                                  std::uint32_t sampleRate) {
    std::string xml(body.begin(), body.end());
    ShiftSplitCount(xml, "BWF_TIME_REFERENCE_LOW", "BWF_TIME_REFERENCE_HIGH", frames);
    // The time stamp may count at a rate of its own (a pulled-down recording, say).
    const std::optional<std::uint64_t> stampRate = ElementNumber(xml, "TIMESTAMP_SAMPLE_RATE");
    // A sampleRate of zero would divide by zero in Rescale, a stamp rate of zero would cancel the
    // move, and one above 32 bits could overflow the product. In these cases the stamp moves on by
    // frames unscaled.
    const bool rescale = stampRate && *stampRate > 0 && *stampRate <= kLow32 && sampleRate > 0 &&
                         *stampRate != sampleRate;
    const std::uint64_t stampFrames = rescale ? Rescale(frames, sampleRate, *stampRate) : frames;
    ShiftSplitCount(xml, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO",
                    "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI", stampFrames);
    if (const auto whole = ElementNumber(xml, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT")) {
        SetElementText(xml, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT",
                       std::to_string(*whole + stampFrames));
    }
    return ChunkBytes(xml.begin(), xml.end());
}

// --- LIST/INFO ----------------------------------------------------------------------------------

std::vector<InfoField> ReadInfoFields(const char* body, std::size_t size) {
    std::vector<InfoField> fields;
    ForEachSubChunk(body, size, [&](std::uint32_t id, const char* text, std::uint32_t length) {
        fields.push_back({id, std::string(text, length)});
    });
    return fields;
}

void MergeInfoFields(std::vector<InfoField>& fields, const std::vector<InfoField>& more) {
    for (const InfoField& field : more) {
        // fields grows as the loop runs, so of two fields in more with the same new id only the
        // first is added.
        const bool known = std::any_of(fields.begin(), fields.end(),
                                       [&](const InfoField& f) { return f.id == field.id; });
        if (!known) {
            fields.push_back(field);
        }
    }
}

std::vector<InfoField> TaggedInfoFields(std::vector<InfoField> fields, const PieceTags& tags) {
    const auto set = [&fields](std::uint32_t id, std::string text) {
        // A field's text ends at its first NUL.
        text = text.substr(0, text.find('\0'));
        // An empty tag leaves the source's field as it is, rather than blanking it.
        if (text.empty()) {
            return;
        }
        const auto field = std::find_if(fields.begin(), fields.end(),
                                        [id](const InfoField& f) { return f.id == id; });
        if (field != fields.end()) {
            field->text = std::move(text);
        } else {
            fields.push_back({id, std::move(text)});
        }
    };
    set(FourCc("INAM"), tags.title);
    set(FourCc("IART"), tags.performer);
    set(FourCc("IPRD"), tags.album);
    // Without a positive number an ITRK field of the source stays.
    if (tags.trackNumber > 0) {
        set(FourCc("ITRK"), std::to_string(tags.trackNumber));
    }
    return fields;
}

ChunkBytes InfoListBody(const std::vector<InfoField>& fields) {
    ChunkBytes body;
    AppendLe32(body, kInfoType);
    for (const InfoField& field : fields) {
        ChunkBytes text(field.text.begin(), field.text.end());
        // The NUL counts towards the size, the pad byte does not: "Rain" is stored with size 5 and
        // takes 6 bytes after its header.
        if (text.empty() || text.back() != '\0') {
            text.push_back('\0');
        }
        AppendChunk(body, field.id, text);
    }
    return body;
}

// --- Cue points and their labels ----------------------------------------------------------------

std::uint32_t CueLabel::CueId() const {
    return body.size() >= kCueIdBytes ? ReadLe32(body.data()) : 0;
}

std::vector<CuePoint> ReadCuePoints(const char* body, std::size_t size) {
    std::vector<CuePoint> points;
    if (size < kCueCountBytes) {
        return points;
    }
    // The stored count is capped by the points that fit whole: a 60-byte body has room for (60 -
    // 4) / 24 = 2, even when its count says 5.
    const std::size_t room = (size - kCueCountBytes) / kCuePointBytes;
    const std::size_t count = std::min<std::size_t>(ReadLe32(body), room);
    for (std::size_t i = 0; i < count; ++i) {
        const char* p = body + kCueCountBytes + i * kCuePointBytes;
        points.push_back({ReadLe32(p), ReadLe32(p + 4), ReadLe32(p + 8), ReadLe32(p + 12),
                          ReadLe32(p + 16), ReadLe32(p + 20)});
    }
    return points;
}

std::vector<CueLabel> ReadCueLabels(const char* body, std::size_t size) {
    std::vector<CueLabel> labels;
    ForEachSubChunk(body, size, [&](std::uint32_t id, const char* text, std::uint32_t length) {
        if (length >= kCueIdBytes) {
            labels.push_back({id, ChunkBytes(text, text + length)});
        }
    });
    return labels;
}

namespace {

// The ltxt lengths of the points, by id (the first of each).
std::map<std::uint32_t, std::int64_t> RegionLengths(const std::vector<CueLabel>& labels) {
    std::map<std::uint32_t, std::int64_t> lengths;
    for (const CueLabel& label : labels) {
        if (label.id == kLtxtId && label.body.size() >= kLtxtLengthEnd) {
            lengths.emplace(label.CueId(), ReadLe32(label.body.data() + kLtxtLength));
        }
    }
    return lengths;
}

}  // namespace

PieceMarkers MarkersOfPiece(const std::vector<CuePoint>& points,
                            const std::vector<CueLabel>& labels, std::int64_t firstFrame,
                            std::int64_t endFrame) {
    PieceMarkers markers;
    const std::map<std::uint32_t, std::int64_t> lengths = RegionLengths(labels);
    // The kept points' ids and their frames on the piece's timeline.
    std::map<std::uint32_t, std::int64_t> kept;
    for (const CuePoint& point : points) {
        const std::int64_t frame = point.sampleOffset;
        const auto length = lengths.find(point.id);
        // For a piece [1000, 3000) a region at 800 of length 200 ends at 1000 and is dropped; with
        // length 500 it reaches in.
        const bool reachesIn =
            length != lengths.end() && frame < firstFrame && frame + length->second > firstFrame;
        // A point on endFrame itself is outside, so where two pieces meet it goes to the later
        // one.
        if ((frame < firstFrame && !reachesIn) || frame >= endFrame) {
            continue;
        }
        const std::int64_t moved = std::max(frame, firstFrame) - firstFrame;
        CuePoint copy = point;
        copy.sampleOffset = static_cast<std::uint32_t>(moved);
        // position may differ from sampleOffset and is moved by its own value. Where that would
        // fall below zero, or the point was pulled to the piece's start, it takes the new
        // sampleOffset.
        copy.position = point.position >= firstFrame && !reachesIn
                            ? static_cast<std::uint32_t>(point.position - firstFrame)
                            : copy.sampleOffset;
        markers.points.push_back(copy);
        // Not clamped, so it is negative for a region that starts before the piece; the length
        // below is worked out from the true start. Of points with the same id the first kept one
        // counts.
        kept.emplace(point.id, frame - firstFrame);
    }
    const std::int64_t pieceFrames = endFrame - firstFrame;
    for (const CueLabel& label : labels) {
        const auto point = kept.find(label.CueId());
        if (point == kept.end()) {
            continue;
        }
        CueLabel copy = label;
        if (copy.id == kLtxtId && copy.body.size() >= kLtxtLengthEnd) {
            // From the piece's start (or the region's, when later) to the earlier of the ends.
            const std::int64_t start = std::max<std::int64_t>(point->second, 0);
            // In a piece [1000, 3000) a region at 800 of length 500 runs from -200 to 300 and gets
            // length 300. One at 2900 of length 400 starts at 1900, is cut at 2000 and gets 100.
            const std::int64_t end =
                std::min(point->second + std::int64_t{ReadLe32(copy.body.data() + kLtxtLength)},
                         pieceFrames);
            PutLe32(copy.body.data() + kLtxtLength, static_cast<std::uint32_t>(end - start));
        }
        markers.labels.push_back(std::move(copy));
    }
    return markers;
}

ChunkBytes SmplOfPiece(const ChunkBytes& body, std::int64_t firstFrame, std::int64_t endFrame) {
    if (body.size() < kSmplHeader) {
        return body;
    }
    const std::size_t room = (body.size() - kSmplHeader) / kSmplLoopBytes;
    const std::size_t count = std::min<std::size_t>(ReadLe32(body.data() + kSmplLoopCount), room);
    ChunkBytes piece(body.begin(), body.begin() + kSmplHeader);
    std::uint32_t loops = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char* loop = body.data() + kSmplHeader + i * kSmplLoopBytes;
        const std::int64_t start = ReadLe32(loop + 8);
        const std::int64_t end = ReadLe32(loop + 12);
        // For a piece [1000, 3000) a loop from 1200 to 2000 becomes 200 to 1000. One from 2500 to
        // 3200 is dropped whole, unlike a region, which is clipped.
        if (start < firstFrame || end > endFrame) {
            continue;
        }
        // An offset, not a pointer, as the insertion may move the buffer.
        const auto at = static_cast<std::ptrdiff_t>(piece.size());
        piece.insert(piece.end(), loop, loop + kSmplLoopBytes);
        PutLe32(piece.data() + at + 8, static_cast<std::uint32_t>(start - firstFrame));
        PutLe32(piece.data() + at + 12, static_cast<std::uint32_t>(end - firstFrame));
        ++loops;
    }
    // The header was copied with the source's count, which has to be brought in line with the
    // loops kept, or a reader would take the bytes after them for loops.
    PutLe32(piece.data() + kSmplLoopCount, loops);
    // The bytes after the loops are found from the source's count, not from the number kept, so
    // that dropped loops do not slip back in.
    const auto after =
        body.begin() + static_cast<std::ptrdiff_t>(kSmplHeader + count * kSmplLoopBytes);
    piece.insert(piece.end(), after, body.end());
    return piece;
}

// The fields go out in the order ReadCuePoints takes them in; an empty list still gives a body,
// its count zero.
ChunkBytes CueBody(const std::vector<CuePoint>& points) {
    ChunkBytes body;
    AppendLe32(body, static_cast<std::uint32_t>(points.size()));
    for (const CuePoint& point : points) {
        for (const std::uint32_t field : {point.id, point.position, point.chunkId, point.chunkStart,
                                          point.blockStart, point.sampleOffset}) {
            AppendLe32(body, field);
        }
    }
    return body;
}

// The type comes first here, whereas ReadCueLabels takes a body already past it.
ChunkBytes AdtlListBody(const std::vector<CueLabel>& labels) {
    ChunkBytes body;
    AppendLe32(body, kAdtlType);
    for (const CueLabel& label : labels) {
        AppendChunk(body, label.id, label.body);
    }
    return body;
}

}  // namespace korvane
