// The text of a cut list: its bytes decoded to UTF-8, then lines, words and numbers as the
// readers take them apart, and the spellings their messages share.

#include <algorithm>
#include <array>

#include "engine/CutListReading.h"
#include "engine/CutLists.h"

namespace korvane {

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 (overlong forms, surrogates and
// code points past U+10FFFF are not well formed).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // These bounds apply to the second byte alone, the one that narrows after certain lead bytes;
    // later bytes may be anything from 0x80 to 0xBF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only spell code points below 0x80, which take
    // one byte. They, and a continuation byte in lead position, end in the 0 below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 a second byte under 0xA0 would be overlong; after 0xED one over 0x9F would be
        // a surrogate (ED A0 80 is U+D800).
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 a second byte under 0x90 would be overlong; after 0xF4 one over 0x8F passes
        // the last code point (F4 90 80 80 is U+110000).
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (at + length > text.size()) {
        return 0;
    }
    if (byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Empty text counts as UTF-8. A length of 0 has to end the loop, as the position would no longer
// advance.
bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

// Writes one to four bytes by size: U+20AC becomes E2 82 AC. Surrogates are not checked for here,
// so callers replace them first.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | codePoint >> 6));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | codePoint >> 12));
        out.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | codePoint >> 18));
        out.push_back(static_cast<char>(0x80 | (codePoint >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// UTF-16 text after its byte order mark, little- or big-endian; a lone surrogate (or a last odd
// byte) becomes U+FFFD.
std::string Utf16ToUtf8(std::string_view text, bool bigEndian) {
    // Reads two bytes, so the caller must make sure that at + 1 is inside the text.
    const auto unit = [&](std::size_t at) {
        const auto first = static_cast<std::uint8_t>(text[at]);
        const auto second = static_cast<std::uint8_t>(text[at + 1]);
        return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (; at + 1 < text.size(); at += 2) {
        const std::uint32_t high = unit(at);
        if (high >= 0xD800 && high <= 0xDBFF && at + 3 < text.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                // The extra step of 2 then skips the low half.
                AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        // Only this unit is replaced; the one after an unpaired high surrogate is still read on
        // its own in the next round.
        AppendUtf8(out, high >= 0xD800 && high <= 0xDFFF ? 0xFFFD : high);
    }
    if (at < text.size()) {
        AppendUtf8(out, 0xFFFD);
    }
    return out;
}

// Windows-1252's bytes 0x80-0x9F; 0xFFFD where the code page assigns nothing.
constexpr std::array<std::uint16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (const char c : text) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            AppendUtf8(out, kWindows1252High[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);  // Latin-1 from 0xA0 on
        }
    }
    return out;
}

}  // namespace

// A byte order mark settles the encoding. Without one for UTF-16, well-formed UTF-8 wins, and
// anything else is read as Windows-1252, which accepts every byte, so decoding has no failure to
// report. "caf" followed by a final E9 is not UTF-8, since E9 needs two more bytes, and so reads
// as "café".
std::string DecodeListText(std::string_view bytes) {
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        return Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    return IsUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Changes ASCII letters only, whatever the locale, so the bytes of longer UTF-8 sequences must
// match exactly.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

}  // namespace

namespace cutlists {

// The lines are views into text, which must outlive them. Empty lines are kept and counted, so
// numbers match the file, but a line end closing the text adds no further line.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::int32_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.push_back({text.substr(start, end - start), ++number});
        // Steps over the LF of a CR LF, which would otherwise count as an empty line.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

std::optional<std::int64_t> SmallNumber(std::string_view digits) {
    // The limit counts leading zeros too, and keeps the value at 999,999,999 or less, so the sum
    // can't overflow.
    if (!AllDigits(digits) || digits.size() > 9) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

bool IsPlainSeconds(std::string_view text) {
    const auto point = text.find_first_of(".,");
    if (point == std::string_view::npos) {
        return AllDigits(text);
    }
    // Digits are needed on both sides, so "12,5" passes while ".5" and "5." don't. A second
    // separator, as in "1,234.5", fails as a non-digit.
    return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

Failure LineError(std::int32_t line, std::string reason) {
    return {ErrorCode::kRefused, {}, 0, std::move(reason), line};
}

std::string FrameText(std::int64_t frame, std::uint32_t rate) {
    const std::string frameText = "frame " + std::to_string(frame);
    // A rate of 0 means unknown and leaves the frame number alone.
    return rate == 0 ? frameText : FrameToDisplayTime(frame, rate) + " (" + frameText + ")";
}

std::vector<std::string_view> SplitTabs(std::string_view line, std::size_t most) {
    std::vector<std::string_view> fields;
    // Adding to the size instead of subtracting from most avoids wrapping when most is 0. With
    // most at 3, "a", "b", "c", "d" between tabs give "a", "b" and "c\td"; a line without tabs
    // gives one field.
    while (fields.size() + 1 < most) {
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos) {
            break;
        }
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    return fields;
}

}  // namespace cutlists

}  // namespace korvane
