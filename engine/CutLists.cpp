// Cue sheets, label files and plain lists of positions, read into pieces and written from marks.

#include "engine/CutLists.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>

namespace korvane {

namespace {

// The ff part of a cue time counts 75ths of a second, so at 44100 Hz one step is 588 sample
// frames.
constexpr std::int64_t kCueFramesPerSecond = 75;
// 16,777,216 bytes. ReadCutListFile holds the whole list in memory, and this bounds it.
constexpr std::size_t kMaxListBytes = std::size_t{16} << 20;

// --- Text ---------------------------------------------------------------------------------------

// The length of the well-formed UTF-8 sequence at text[at], or 0 (overlong forms, surrogates and
// code points past U+10FFFF are not well formed).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    // ASCII stands for itself in one byte.
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The range allowed for the second byte. Most leads take any continuation byte, 80 to BF; four
    // of them narrow it below, which is where overlong forms, surrogates and values past U+10FFFF
    // are caught.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 followed by less than A0 would encode a value below U+0800, which fits in two bytes.
        // ED followed by more than 9F would encode D800 to DFFF, the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // F0 followed by less than 90 would be a value below U+10000, which fits in three bytes;
        // F4 followed by more than 8F would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // 80 to C1 and F5 to FF can not begin a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; the test also keeps the reads below
    // within the view.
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

// Walks from sequence to sequence and stops at the first malformed one. Empty text counts as
// UTF-8. DecodeListText uses the answer to choose between UTF-8 and Windows-1252.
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

// Encodes one code point in one to four bytes, six payload bits in each continuation byte. U+20AC
// takes the three-byte branch and gives E2 82 AC. Nothing is validated here, so the callers
// replace surrogates with U+FFFD beforehand.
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
    // Reads two bytes as one 16-bit unit, so at + 1 must lie inside the text; both callers test
    // that first.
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
        // A high surrogate needs a whole second unit after it, hence at + 3.
        if (high >= 0xD800 && high <= 0xDBFF && at + 3 < text.size()) {
            const std::uint32_t low = unit(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // U+1F600. The extra step of 2 skips the low half, which is used up.
                AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
                at += 2;
                continue;
            }
        }
        // Only the unpaired surrogate is replaced. The unit after it is decoded on its own in the
        // next round, so one bad unit does not swallow its neighbour.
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

// Every byte gives some character, so this conversion can not fail, which makes it fit as the last
// resort after the UTF-8 test. Bytes below 80 and from A0 on equal their code points; only 80 to
// 9F need the table, where 80 becomes U+20AC.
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

// One line of a list without its line end. The text is a view, so the string that was split must
// outlive it.
struct Line {
    std::string_view text;
    std::int32_t number = 0;  // 1-based
};

// Lines ended by LF, CR LF or CR.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::int32_t number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        // Blank lines are kept, so the numbers match what an editor shows. A line end at the very
        // end of the text adds no further empty line, because the loop stops there.
        lines.push_back({text.substr(start, end - start), ++number});
        // CR LF counts as one line end. In "a\r\nb" the end moves from 1 to 2 and the next line
        // starts at 3; otherwise an empty line would slip in and shift the numbers.
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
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

// Changes A to Z only and ignores the locale; the bytes of other UTF-8 characters pass through
// unchanged, so case is ignored for ASCII letters alone.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// Compares directly instead of calling std::isdigit, whose result is undefined for the negative
// values that non-ASCII bytes can have in a char.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// Reads an unsigned whole number of one to nine digits; a sign, a blank or empty text gives
// nullopt. Leading zeros count towards the nine.
std::optional<std::int64_t> SmallNumber(std::string_view digits) {
    // The largest result, 999,999,999, fits a 32-bit integer, so the loop can not overflow and
    // ParseCueSheet can narrow a track number without losing anything.
    if (!AllDigits(digits) || digits.size() > 9) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    return value;
}

// The file name part of a path (after its last "/" or "\").
std::string_view FileNamePart(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// Digits with one optional decimal point or comma: seconds as a label file writes them.
bool IsPlainSeconds(std::string_view text) {
    // Digits are needed on both sides of the point: "5" and "5,25" pass, while ".5", "5." and
    // "1.2.3" do not. No sign is accepted, so a label can not begin before zero.
    const auto point = text.find_first_of(".,");
    if (point == std::string_view::npos) {
        return AllDigits(text);
    }
    return AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1));
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

TextError LineError(std::int32_t line, std::string reason) {
    return {std::move(reason), line};
}

// A position for a message: its time where the rate is known, and its frame.
std::string FrameText(std::int64_t frame, std::uint32_t rate) {
    const std::string frameText = "frame " + std::to_string(frame);
    return rate == 0 ? frameText : FrameToDisplayTime(frame, rate) + " (" + frameText + ")";
}

// --- Pieces from marks --------------------------------------------------------------------------

// Marks with the line each came from, cut over the data as PiecesOfMarks describes.
Parsed<std::vector<ListedPiece>> CutAtMarks(const std::vector<Mark>& marks,
                                            const std::vector<std::int32_t>& lines,
                                            std::int64_t totalFrames, std::uint32_t rate) {
    // All marks are checked before any piece is built. They must rise strictly, and a mark exactly
    // at totalFrames is still accepted.
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const std::int64_t frame = marks[i].frame;
        if (frame < 0 || frame > totalFrames) {
            return LineError(lines[i], FrameText(frame, rate) +
                                           " lies outside the data, which is " +
                                           FrameText(totalFrames, rate) + " long");
        }
        if (i > 0 && frame <= marks[i - 1].frame) {
            return LineError(lines[i],
                             FrameText(frame, rate) +
                                 (frame == marks[i - 1].frame ? " repeats" : " comes before") +
                                 " the position on line " + std::to_string(lines[i - 1]) +
                                 ": positions must rise");
        }
    }
    std::vector<ListedPiece> pieces;
    // Adds the range from first up to, but not including, end. Empty ranges are dropped here, and
    // the track number comes from the pieces kept, so the numbering has no holes.
    const auto add = [&](std::int64_t first, std::int64_t end, const std::string& label) {
        if (first < end) {
            ListedPiece piece;
            piece.firstFrame = first;
            piece.endFrame = end;
            piece.label = label;
            piece.tags.title = label;
            piece.tags.trackNumber = static_cast<std::int32_t>(pieces.size() + 1);
            pieces.push_back(std::move(piece));
        }
    };
    // Whatever lies before the first mark becomes an unlabelled piece; without marks that is the
    // whole data. With 100 frames and marks at 0, 40 and 100, this call adds nothing, and the loop
    // gives 0-40 as track 1 and 40-100 as track 2; the mark at 100 starts an empty range and
    // disappears with its label.
    add(0, marks.empty() ? totalFrames : marks.front().frame, {});
    for (std::size_t i = 0; i < marks.size(); ++i) {
        add(marks[i].frame, i + 1 < marks.size() ? marks[i + 1].frame : totalFrames,
            marks[i].label);
    }
    // The ranges together cover all the data, so none is left only when there are no frames at
    // all.
    if (pieces.empty()) {
        return TextError{"the data is empty: there is nothing to cut", 0};
    }
    return pieces;
}

// --- Cue sheets ---------------------------------------------------------------------------------

struct CueIndex {
    std::int64_t frame = 0;
    std::int32_t line = 0;
    std::int32_t file = -1;  // the FILE it stands under (-1: before any FILE)
};

// One TRACK with what its following lines said. Each index remembers its own FILE, since INDEX 00
// may close one file while INDEX 01 opens the next. ParseCueSheet returns a sheet only when
// index01 is set on every track, and later code dereferences it without asking.
struct CueTrack {
    std::int32_t number = 0;
    std::int32_t line = 0;
    std::string title;
    std::string performer;
    std::optional<CueIndex> index00;
    std::optional<CueIndex> index01;
};

struct CueFile {
    std::string name;
    std::int32_t line = 0;
};

// The whole sheet in the order of its lines. The album fields hold TITLE and PERFORMER values that
// came before the first TRACK; a CueIndex refers to files by position in this vector.
struct CueSheet {
    std::string album;
    std::string albumPerformer;
    std::vector<CueFile> files;
    std::vector<CueTrack> tracks;
};

// The value of TITLE, PERFORMER or FILE: the text between the first and the last double quote
// (to the line's end when the quote is not closed), or the words as they stand.
std::string_view CueValue(std::string_view rest) {
    const auto open = rest.find('"');
    if (open == std::string_view::npos) {
        return rest;
    }
    // Searching from the right keeps quotes inside the value: "The "Big" One" yields The "Big"
    // One. When the only quote is the opening one, both searches find it and the text runs to the
    // line's end.
    const auto close = rest.rfind('"');
    return close > open ? rest.substr(open + 1, close - open - 1) : rest.substr(open + 1);
}

// FILE's name: quoted, or every word but the last (the file type).
std::string_view CueFileName(std::string_view rest) {
    if (rest.find('"') != std::string_view::npos) {
        return CueValue(rest);
    }
    // An unquoted name may hold blanks: my song.wav WAVE gives my song.wav. A single word is taken
    // as the name, with no type after it.
    const auto lastBlank = rest.find_last_of(" \t");
    return lastBlank == std::string_view::npos ? rest : Trim(rest.substr(0, lastBlank));
}

// mm:ss:ff to the nearest sample frame.
Parsed<std::int64_t> CueTime(std::string_view text, std::uint32_t rate, std::int32_t line) {
    const auto first = text.find(':');
    // With no first colon there is no second either, so the single test below catches both, and a
    // third colon as well.
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    const auto bad = [&](const std::string& why) {
        return LineError(line, "INDEX time " + Quoted(text) + ": " + why);
    };
    if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos) {
        return bad("it is mm:ss:ff (minutes, seconds, 75ths of a second)");
    }
    const auto minutes = SmallNumber(text.substr(0, first));
    const auto seconds = SmallNumber(text.substr(first + 1, second - first - 1));
    const auto frames = SmallNumber(text.substr(second + 1));
    if (!minutes || !seconds || !frames) {
        return bad("it is mm:ss:ff (minutes, seconds, 75ths of a second)");
    }
    if (*seconds > 59) {
        return bad("the seconds run from 00 to 59");
    }
    if (*frames >= kCueFramesPerSecond) {
        return bad("the frames (75ths of a second) run from 00 to 74");
    }
    // Tested after the shape and ranges, so a mistyped time is reported as such even when the rate
    // is unknown.
    if (rate == 0) {
        return LineError(line, "the source gives no sample rate to place INDEX times by");
    }
    // Whole seconds times the rate, then round(ff x rate / 75); a time too large for 63 bits
    // lies past the end of any data.
    std::int64_t frame = 0;
    // At 44100 Hz, 03:25:40 is 205 x 44100 = 9,040,500 plus 40 x 588 = 23,520, so frame 9,064,020.
    // Doubling both sides rounds to nearest in whole numbers: one 75th at 8000 Hz is (16000 + 75)
    // / 150 = 107, for an exact 106.67.
    if (__builtin_mul_overflow(*minutes * 60 + *seconds, std::int64_t{rate}, &frame) ||
        __builtin_add_overflow(
            frame, (*frames * rate * 2 + kCueFramesPerSecond) / (2 * kCueFramesPerSecond),
            &frame)) {
        // CutCueSheet then refuses the INDEX as lying past the end, with its line number.
        return std::numeric_limits<std::int64_t>::max();
    }
    return frame;
}

// Reads the sheet line by line, each INDEX, TITLE or PERFORMER applying to the latest TRACK and
// each INDEX to the latest FILE. Lines with other keywords, such as REM, are passed over. The
// first malformed line ends the reading with its number; rules that concern a whole track wait
// until all lines are in.
Parsed<CueSheet> ParseCueSheet(std::string_view text, std::uint32_t rate) {
    CueSheet sheet;
    std::int32_t currentFile = -1;
    for (const Line& line : SplitLines(text)) {
        const std::string_view content = Trim(line.text);
        const auto wordEnd = content.find_first_of(" \t");
        const std::string_view keyword = content.substr(0, wordEnd);
        const std::string_view rest =
            wordEnd == std::string_view::npos ? std::string_view{} : Trim(content.substr(wordEnd));
        // Looked up afresh for each line, since adding a track may move the vector's elements.
        // While it is null, TITLE and PERFORMER describe the album.
        CueTrack* track = sheet.tracks.empty() ? nullptr : &sheet.tracks.back();
        if (EqualsIgnoringCase(keyword, "FILE")) {
            sheet.files.push_back({std::string(CueFileName(rest)), line.number});
            currentFile = static_cast<std::int32_t>(sheet.files.size() - 1);
        } else if (EqualsIgnoringCase(keyword, "TRACK")) {
            // A bare TRACK leaves empty text here, which SmallNumber refuses.
            const auto number = SmallNumber(rest.substr(0, rest.find_first_of(" \t")));
            if (!number) {
                return LineError(line.number, "TRACK needs its number, as in TRACK 01 AUDIO");
            }
            CueTrack next;
            next.number = static_cast<std::int32_t>(*number);
            next.line = line.number;
            sheet.tracks.push_back(next);
        } else if (EqualsIgnoringCase(keyword, "INDEX")) {
            if (track == nullptr) {
                return LineError(line.number, "INDEX stands before any TRACK");
            }
            const auto numberEnd = rest.find_first_of(" \t");
            const auto number = SmallNumber(rest.substr(0, numberEnd));
            if (!number || numberEnd == std::string_view::npos) {
                return LineError(line.number,
                                 "INDEX needs a number and a time, as in INDEX 01 "
                                 "03:25:40");
            }
            // The time is checked for every INDEX, so a bad time fails even on INDEX 02 and above,
            // which are then left unused.
            const Parsed<std::int64_t> frame =
                CueTime(Trim(rest.substr(numberEnd)), rate, line.number);
            if (!frame) {
                return frame.Error();
            }
            if (*number <= 1) {
                // A repeated INDEX is refused rather than allowed to replace the earlier one, and
                // the message names both lines.
                std::optional<CueIndex>& index = *number == 0 ? track->index00 : track->index01;
                if (index) {
                    return LineError(line.number, "track " + std::to_string(track->number) +
                                                      " already has INDEX 0" +
                                                      std::to_string(*number) + " (line " +
                                                      std::to_string(index->line) + ")");
                }
                index = CueIndex{*frame, line.number, currentFile};
            }
        } else if (EqualsIgnoringCase(keyword, "TITLE")) {
            (track != nullptr ? track->title : sheet.album) = std::string(CueValue(rest));
        } else if (EqualsIgnoringCase(keyword, "PERFORMER")) {
            (track != nullptr ? track->performer : sheet.albumPerformer) =
                std::string(CueValue(rest));
        }
    }
    // Only now is it certain that no later line can supply a missing INDEX 01.
    for (const CueTrack& track : sheet.tracks) {
        if (!track.index01) {
            return LineError(track.line,
                             "track " + std::to_string(track.number) + " has no INDEX 01");
        }
        // Compares lines, not times: the two may belong to different files, whose times have
        // nothing to do with each other. Times within one file are compared in CutCueSheet.
        if (track.index00 && track.index00->line > track.index01->line) {
            return LineError(track.index00->line, "INDEX 00 stands after the track's INDEX 01");
        }
    }
    if (sheet.tracks.empty()) {
        return TextError{"the cue sheet has no TRACK", 0};
    }
    return sheet;
}

// The FILE whose tracks are cut: the one naming the source's file name (exactly, then ignoring
// case), else the first; -1 when the sheet has no FILE line.
std::int32_t ChooseCueFile(const CueSheet& sheet, std::string_view sourcePath) {
    const std::string_view source = FileNamePart(sourcePath);
    // The first pass goes through every FILE for an exact name before case is ignored at all, so
    // with "A.wav" and "a.wav" in one sheet, a source named a.wav picks the second.
    for (const bool ignoreCase : {false, true}) {
        for (std::size_t i = 0; i < sheet.files.size(); ++i) {
            const std::string_view name = FileNamePart(sheet.files[i].name);
            if (ignoreCase ? EqualsIgnoringCase(name, source) : name == source) {
                return static_cast<std::int32_t>(i);
            }
        }
    }
    // The -1 equals the file number of an INDEX that stood before any FILE, so a sheet without
    // FILE lines still matches its own tracks.
    return sheet.files.empty() ? -1 : 0;
}

std::string TrackNumbers(const std::vector<std::int32_t>& numbers) {
    std::string text = numbers.size() == 1 ? "track " : "tracks ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
    }
    return text;
}

void NoteSkippedFiles(const CueSheet& sheet, std::int32_t chosen, std::vector<std::string>& notes) {
    // From two files on, ChooseCueFile returns a real position, so chosen can be used as an index
    // below.
    if (sheet.files.size() < 2) {
        return;
    }
    std::string note = "cut the tracks of FILE " +
                       Quoted(sheet.files[static_cast<std::size_t>(chosen)].name) + " (line " +
                       std::to_string(sheet.files[static_cast<std::size_t>(chosen)].line) +
                       "); left out";
    const char* separator = ": ";
    std::vector<std::vector<std::int32_t>> tracksOfFile(sheet.files.size());
    for (const CueTrack& track : sheet.tracks) {
        // A track counts for the file that holds its INDEX 01; one whose INDEX 01 came before any
        // FILE belongs to none.
        if (track.index01->file >= 0) {
            tracksOfFile[static_cast<std::size_t>(track.index01->file)].push_back(track.number);
        }
    }
    for (std::size_t f = 0; f < sheet.files.size(); ++f) {
        if (static_cast<std::int32_t>(f) == chosen) {
            continue;
        }
        const std::vector<std::int32_t>& numbers = tracksOfFile[f];
        note += separator + std::string("FILE ") + Quoted(sheet.files[f].name) + " (line " +
                std::to_string(sheet.files[f].line) +
                (numbers.empty() ? ", no track)" : ", " + TrackNumbers(numbers) + ")");
        separator = "; ";
    }
    notes.push_back(note);
}

// One position of the chosen FILE, in the order of the sheet.
struct CuePoint {
    std::int64_t frame = 0;
    std::int32_t line = 0;
    bool isIndex01 = false;
};

// Works in three steps: collects the positions that lie in the chosen FILE, checks them against
// the data and each other, then cuts by the pregap mode. With 1000 frames, track 1 at 0 and track
// 2 with INDEX 00 at 400 and INDEX 01 at 450, kAppend gives 0-450 and 450-1000, kPrepend gives
// 0-400 and 400-1000, and kSplit gives 0-400, 400-450 and 450-1000.
Parsed<CutList> CutCueSheet(const CueSheet& sheet, const CutListContext& context) {
    const std::int32_t chosen = ChooseCueFile(sheet, context.sourcePath);
    const std::uint32_t rate = context.sampleRate;
    const std::int64_t total = context.totalFrames;
    CutList list;
    list.kind = CutListKind::kCueSheet;
    NoteSkippedFiles(sheet, chosen, list.notes);

    std::vector<const CueTrack*> tracks;    // INDEX 01 in the chosen FILE
    std::vector<const CueTrack*> trailing;  // only INDEX 00 in it: gaps before the next FILE
    std::vector<CuePoint> points;
    for (const CueTrack& track : sheet.tracks) {
        // INDEX 00 is added before INDEX 01, so points keeps the order of the sheet's lines, on
        // which the rising check depends.
        const bool gapHere = track.index00 && track.index00->file == chosen;
        if (gapHere) {
            points.push_back({track.index00->frame, track.index00->line, false});
        }
        if (track.index01->file == chosen) {
            tracks.push_back(&track);
            points.push_back({track.index01->frame, track.index01->line, true});
        } else if (gapHere) {
            trailing.push_back(&track);
        }
    }
    if (tracks.empty()) {
        return TextError{
            "no track has its INDEX 01 under FILE " +
                Quoted(chosen >= 0 ? sheet.files[static_cast<std::size_t>(chosen)].name : "") +
                " (line " +
                std::to_string(chosen >= 0 ? sheet.files[static_cast<std::size_t>(chosen)].line
                                           : 0) +
                ")",
            0};
    }
    // A trailing gap must come after all of this file's tracks, since it is treated as the file's
    // tail. Lines rise from track to track, so comparing the last track with the first trailing
    // gap covers the rest.
    if (!trailing.empty() && tracks.back()->index01->line > trailing.front()->index00->line) {
        return LineError(trailing.front()->index00->line,
                         "INDEX 00 of a track under another FILE stands before the last track "
                         "of this FILE");
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CuePoint& point = points[i];
        const std::string what = point.isIndex01 ? "INDEX 01" : "INDEX 00";
        // INDEX 01 must leave at least one frame for its track. INDEX 00 may stand exactly at the
        // end, where it marks an empty gap.
        if (point.frame > total || (point.isIndex01 && point.frame == total)) {
            return LineError(point.line, what + " at " + FrameText(point.frame, rate) +
                                             (point.frame == total ? " is at" : " lies past") +
                                             " the end of the data, which is " +
                                             FrameText(total, rate) + " long");
        }
        // Strictly rising covers INDEX 00 and INDEX 01 together, so the two of one track can not
        // share a position. The ranges built below rely on this order.
        if (i > 0 && point.frame <= points[i - 1].frame) {
            return LineError(
                point.line,
                what + " at " + FrameText(point.frame, rate) +
                    (point.frame == points[i - 1].frame ? " repeats" : " comes before") +
                    " the INDEX on line " + std::to_string(points[i - 1].line) +
                    ": the positions of a FILE must rise");
        }
    }

    // A null track makes a gap piece: it carries the album's title and performer but no label,
    // title or track number of its own. A track's own performer takes precedence over the album's.
    const auto tagged = [&](const CueTrack* track, std::int64_t first, std::int64_t end) {
        ListedPiece piece;
        piece.firstFrame = first;
        piece.endFrame = end;
        piece.tags.album = sheet.album;
        piece.tags.performer = sheet.albumPerformer;
        if (track != nullptr) {
            piece.label = track->title;
            piece.tags.title = track->title;
            piece.tags.trackNumber = track->number;
            if (!track->performer.empty()) {
                piece.tags.performer = track->performer;
            }
        }
        return piece;
    };
    // An INDEX 00 under another FILE counts as absent, because its time is measured in that other
    // file.
    const auto gapStart = [&](const CueTrack* track) -> std::optional<std::int64_t> {
        if (track->index00 && track->index00->file == chosen) {
            return track->index00->frame;
        }
        return std::nullopt;
    };
    const auto add = [&](const CueTrack* track, std::int64_t first, std::int64_t end) {
        if (first < end) {
            list.pieces.push_back(tagged(track, first, end));
        }
    };

    const std::size_t count = tracks.size();
    switch (context.pregap) {
        case PregapMode::kAppend:
            for (std::size_t i = 0; i < count; ++i) {
                // Each piece runs from its INDEX 01 to the next one, so a gap stays at the end of
                // the track before it. The first piece begins at 0, whatever its INDEX 01 says, so
                // the opening frames are kept.
                add(tracks[i], i == 0 ? 0 : tracks[i]->index01->frame,
                    i + 1 < count ? tracks[i + 1]->index01->frame : total);
            }
            break;
        case PregapMode::kPrepend: {
            // The same function gives a piece's start and its predecessor's end, so neighbours
            // meet without a hole or an overlap.
            const auto start = [&](std::size_t i) {
                return i == 0 ? 0 : gapStart(tracks[i]).value_or(tracks[i]->index01->frame);
            };
            for (std::size_t i = 0; i < count; ++i) {
                add(tracks[i], start(i), i + 1 < count ? start(i + 1) : total);
            }
            // The last piece runs to the end of the data and so takes in these gaps. They can not
            // be joined to their own tracks, which are in other files, so the user is told where
            // they went.
            for (const CueTrack* track : trailing) {
                list.notes.push_back("the gap before track " + std::to_string(track->number) +
                                     " stays in track " + std::to_string(tracks.back()->number) +
                                     ": its INDEX 01 lies under another FILE");
            }
            break;
        }
        case PregapMode::kSplit:
            for (std::size_t i = 0; i < count; ++i) {
                const CueTrack* track = tracks[i];
                const std::int64_t first = track->index01->frame;
                // The opening gap begins at 0, not at INDEX 00: with INDEX 00 at 10 and INDEX 01
                // at 100 it covers 0-100, so the ten frames before INDEX 00 are not lost.
                if (i == 0 && gapStart(track) && first > 0) {
                    add(nullptr, 0, first);
                } else if (i > 0 && gapStart(track)) {
                    add(nullptr, *gapStart(track), first);
                }
                std::int64_t end = total;
                // A track stops where the next gap begins, or at the next INDEX 01 when there is
                // no gap; the last track stops at the first trailing gap, or at the end of the
                // data.
                if (i + 1 < count) {
                    end = gapStart(tracks[i + 1]).value_or(tracks[i + 1]->index01->frame);
                } else if (!trailing.empty()) {
                    end = trailing.front()->index00->frame;
                }
                // Without an INDEX 00 no gap piece was made for the opening frames, so the first
                // track takes them itself.
                add(track, i == 0 && !gapStart(track) ? 0 : first, end);
            }
            // Each trailing gap reaches to the next one, and the last to the end of the data, so
            // kSplit also accounts for every frame.
            for (std::size_t i = 0; i < trailing.size(); ++i) {
                add(nullptr, trailing[i]->index00->frame,
                    i + 1 < trailing.size() ? trailing[i + 1]->index00->frame : total);
            }
            break;
    }
    if (list.pieces.empty()) {
        return TextError{"the cue sheet gives no piece of the data", 0};
    }
    return list;
}

// --- Label files and plain lists ----------------------------------------------------------------

struct Label {
    // One label line, in frames. Equal start and end make a point label; a later end makes a
    // region. ReadLabelFile treats a file of points alone differently from one that holds regions.
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string text;
    std::int32_t line = 0;
};

// The lines of a label file that hold labels (not blank, not spectral).
bool IsLabelLine(std::string_view line) {
    // The blank test comes first, so front() is not called on an empty line. The backslash is
    // looked for in the untrimmed line: it counts only in the first column.
    return !Trim(line).empty() && line.front() != '\\';
}

// Seconds with a point or a comma, to the nearest frame.
Parsed<std::int64_t> LabelSeconds(std::string_view field, std::uint32_t rate, std::int32_t line,
                                  const char* what) {
    const std::string_view text = Trim(field);
    if (!IsPlainSeconds(text)) {
        return LineError(line, std::string("the ") + what + " " + Quoted(text) +
                                   " is not seconds (digits with a decimal point or comma)");
    }
    std::string dotted(text);
    // IsPlainSeconds has let at most one separator through, so this turns "12,5" into "12.5" and
    // can not mistake a thousands comma for a decimal one in "1,234.5", which was refused.
    std::replace(dotted.begin(), dotted.end(), ',', '.');
    Parsed<std::int64_t> frame = ParseFrame(dotted, rate, 0);
    if (!frame) {
        return LineError(line, frame.Error().reason);
    }
    return frame;
}

// Returns between one and most fields. The last keeps any further tabs: with most = 3, a TAB b TAB
// c TAB d gives a, b and "c TAB d", so a label's text is not cut short.
std::vector<std::string_view> SplitTabs(std::string_view line, std::size_t most) {
    std::vector<std::string_view> fields;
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

}  // namespace

// The words must match exactly, lower case included; nullopt leaves it to the caller to report the
// mistake.
std::optional<PregapMode> ParsePregapMode(std::string_view word) {
    if (word == "append") {
        return PregapMode::kAppend;
    }
    if (word == "prepend") {
        return PregapMode::kPrepend;
    }
    if (word == "split") {
        return PregapMode::kSplit;
    }
    return std::nullopt;
}

std::string DecodeListText(std::string_view bytes) {
    // The byte order marks are looked at first, because they settle the encoding without guessing.
    // Input shorter than a mark simply does not match, and bytes[0] is read only after two bytes
    // have.
    if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
        return Utf16ToUtf8(bytes.substr(2), bytes[0] == '\xFE');
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    // Non-ASCII text in Windows-1252 rarely happens to be well-formed UTF-8, so a failed test
    // points to the older encoding. Pure ASCII passes and comes out the same either way.
    return IsUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

// Decides by content alone, with no look at the file's name. A cue keyword at the start of any
// line settles it, even after lines that look like labels, so the whole text may be read before
// labels are considered.
CutListKind SniffCutList(std::string_view text) {
    std::optional<std::string_view> firstLabelLine;
    for (const Line& line : SplitLines(text)) {
        const std::string_view content = Trim(line.text);
        const std::string_view keyword = content.substr(0, content.find_first_of(" \t"));
        if (EqualsIgnoringCase(keyword, "FILE") || EqualsIgnoringCase(keyword, "TRACK") ||
            EqualsIgnoringCase(keyword, "INDEX")) {
            return CutListKind::kCueSheet;
        }
        if (!firstLabelLine && IsLabelLine(line.text)) {
            firstLabelLine = line.text;
        }
    }
    if (firstLabelLine) {
        const auto fields = SplitTabs(*firstLabelLine, 3);
        // Only the first label line is judged, and it needs both tabs: "1.5 TAB 2.0 TAB intro"
        // means labels, while "1.5 TAB intro" has two fields and goes to the plain list.
        if (fields.size() == 3 && IsPlainSeconds(Trim(fields[0])) &&
            IsPlainSeconds(Trim(fields[1]))) {
            return CutListKind::kLabels;
        }
    }
    return CutListKind::kPlainList;
}

Parsed<CutList> ReadCueSheet(std::string_view text, const CutListContext& context) {
    const Parsed<CueSheet> sheet = ParseCueSheet(text, context.sampleRate);
    if (!sheet) {
        return sheet.Error();
    }
    return CutCueSheet(*sheet, context);
}

// Reads all labels first, then picks one of two ways to cut. A file of point labels alone is cut
// like a list of marks, covering all the data. Once there is a region, only what the labels cover
// becomes pieces, and frames between them may be left out.
Parsed<CutList> ReadLabelFile(std::string_view text, const CutListContext& context) {
    const std::uint32_t rate = context.sampleRate;
    const std::int64_t total = context.totalFrames;
    std::vector<Label> labels;
    for (const Line& line : SplitLines(text)) {
        if (!IsLabelLine(line.text)) {
            continue;
        }
        const auto fields = SplitTabs(line.text, 3);
        // The text field is optional here, although SniffCutList asks for its tab; a caller that
        // already knows the format gets the more lenient reading.
        if (fields.size() < 2) {
            return LineError(line.number, "a label is start TAB end TAB text");
        }
        const auto start = LabelSeconds(fields[0], rate, line.number, "start");
        if (!start) {
            return start.Error();
        }
        const auto end = LabelSeconds(fields[1], rate, line.number, "end");
        if (!end) {
            return end.Error();
        }
        if (*end < *start) {
            return LineError(line.number, "the label ends before it starts");
        }
        // Only the end needs comparing with the data, since the start has just been shown not to
        // lie after it.
        if (*end > total) {
            return LineError(line.number, "the label at " + FrameText(*start, rate) +
                                              " reaches past the end of the data, which is " +
                                              FrameText(total, rate) + " long");
        }
        labels.push_back(
            {*start, *end, std::string(fields.size() > 2 ? fields[2] : ""), line.number});
    }
    if (labels.empty()) {
        return TextError{"the label file holds no label", 0};
    }
    CutList list;
    list.kind = CutListKind::kLabels;
    const bool allPoints = std::all_of(labels.begin(), labels.end(),
                                       [](const Label& label) { return label.start == label.end; });
    if (allPoints) {
        // The line numbers run parallel to the marks, so that CutAtMarks can name the line of a
        // label that is out of order or repeated.
        std::vector<Mark> marks;
        std::vector<std::int32_t> lines;
        for (const Label& label : labels) {
            marks.push_back({label.start, label.text});
            lines.push_back(label.line);
        }
        auto pieces = CutAtMarks(marks, lines, total, rate);
        if (!pieces) {
            return pieces.Error();
        }
        list.pieces = std::move(*pieces);
        return list;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const Label& label = labels[i];
        if (i > 0) {
            const Label& before = labels[i - 1];
            if (label.start <= before.start) {
                return LineError(
                    label.line,
                    "the label at " + FrameText(label.start, rate) +
                        (label.start == before.start ? " starts with" : " comes before") +
                        " the label on line " + std::to_string(before.line) +
                        ": labels must stand in order");
            }
            // A region may begin exactly where the one before ends. For a point label before this
            // one, end equals start, so the order check above has already covered it.
            if (label.start < before.end) {
                return LineError(label.line, "the label at " + FrameText(label.start, rate) +
                                                 " starts inside the region on line " +
                                                 std::to_string(before.line));
            }
        }
        ListedPiece piece;
        piece.firstFrame = label.start;
        // A point label among regions runs to the next label. With 500 frames, a region 0-100, a
        // point at 200 and a region 300-400, the pieces are 0-100, 200-300 and 300-400; 100-200
        // and 400-500 are in none.
        piece.endFrame = label.start < label.end ? label.end
                         : i + 1 < labels.size() ? labels[i + 1].start
                                                 : total;
        piece.label = label.text;
        piece.tags.title = label.text;
        // A point at the very end of the data gives an empty piece, which is dropped without using
        // up a track number.
        if (piece.firstFrame < piece.endFrame) {
            piece.tags.trackNumber = static_cast<std::int32_t>(list.pieces.size() + 1);
            list.pieces.push_back(std::move(piece));
        }
    }
    if (list.pieces.empty()) {
        return TextError{"the labels give no piece of the data", 0};
    }
    return list;
}

Parsed<CutList> ReadPlainList(std::string_view text, const CutListContext& context) {
    std::vector<Mark> marks;
    std::vector<std::int32_t> lines;
    for (const Line& line : SplitLines(text)) {
        const std::string_view content = Trim(line.text);
        // Blank lines and # comments add no mark but still count as lines, so errors name the
        // right one.
        if (content.empty() || content.front() == '#') {
            continue;
        }
        // Without a tab, substr takes the whole line as the position. With one, everything after
        // the first tab is the label.
        const auto tab = content.find('\t');
        const std::string_view position = Trim(content.substr(0, tab));
        const auto frame = ParseFrame(position, context.sampleRate, context.totalFrames);
        if (!frame) {
            return LineError(line.number, frame.Error().reason);
        }
        marks.push_back({*frame, tab == std::string_view::npos
                                     ? std::string()
                                     : std::string(Trim(content.substr(tab + 1)))});
        lines.push_back(line.number);
    }
    // A list without any position is not an error: CutAtMarks then returns the whole data as one
    // piece.
    auto pieces = CutAtMarks(marks, lines, context.totalFrames, context.sampleRate);
    if (!pieces) {
        return pieces.Error();
    }
    CutList list;
    list.kind = CutListKind::kPlainList;
    list.pieces = std::move(*pieces);
    return list;
}

Parsed<CutList> ReadCutList(std::string_view bytes, const CutListContext& context) {
    // The decoded string must stay alive during the call, since the readers work on views into it;
    // the pieces they return hold their own copies of the text.
    const std::string text = DecodeListText(bytes);
    switch (SniffCutList(text)) {
        case CutListKind::kCueSheet:
            return ReadCueSheet(text, context);
        case CutListKind::kLabels:
            return ReadLabelFile(text, context);
        case CutListKind::kPlainList:
            break;
    }
    return ReadPlainList(text, context);
}

Parsed<CutList> ReadCutListFile(const std::string& path, const CutListContext& context) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return TextError{"cannot open " + Quoted(path) + ": " + std::strerror(errno), 0};
    }
    std::string bytes;
    std::array<char, 65536> buffer{};
    std::size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
        bytes.append(buffer.data(), read);
        // Checked while reading, so an endless or huge file is given up at most one buffer past
        // the limit. A file of exactly 16 MiB is still accepted.
        if (bytes.size() > kMaxListBytes) {
            (void)std::fclose(file);
            return TextError{Quoted(path) + " is too large for a cut list (over 16 MiB)", 0};
        }
    }
    const bool failed = std::ferror(file) != 0;
    // Saved before fclose, which may change errno.
    const int error = errno;
    (void)std::fclose(file);
    if (failed) {
        return TextError{"cannot read " + Quoted(path) + ": " + std::strerror(error), 0};
    }
    return ReadCutList(bytes, context);
}

Parsed<std::vector<ListedPiece>> PiecesOfMarks(const std::vector<Mark>& marks,
                                               std::int64_t totalFrames, std::uint32_t sampleRate) {
    // Marks given directly have no lines, so each one's 1-based position takes that place, and an
    // error's line number then means the mark's number.
    std::vector<std::int32_t> numbers(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        numbers[i] = static_cast<std::int32_t>(i + 1);
    }
    return CutAtMarks(marks, numbers, totalFrames, sampleRate);
}

// Turns each listed frame range into a planned piece through PieceOfFrames and carries the label
// and tags over, keeping the order. The pieces are not checked again here, so they should come
// from one of the readers above or from PiecesOfMarks.
CutPlan PlanOfPieces(const std::vector<ListedPiece>& pieces, const WavLayout& layout,
                     std::int64_t dataEnd) {
    CutPlan plan;
    plan.pieces.reserve(pieces.size());
    for (const ListedPiece& listed : pieces) {
        PlannedPiece piece = PieceOfFrames(layout, dataEnd, listed.firstFrame, listed.endFrame);
        piece.label = listed.label;
        piece.tags = listed.tags;
        plan.pieces.push_back(std::move(piece));
    }
    return plan;
}

namespace {

// Text for one field of a written list: the characters given (and control characters) as a
// space.
std::string Flattened(std::string_view text, std::string_view replaced, char with = ' ') {
    std::string out(text);
    for (char& c : out) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Control characters are handled first, so a tab or line break in a label can not split a
        // field or a line of the written list. Bytes from 80 on match neither test for the ASCII
        // characters passed here, so UTF-8 text stays whole.
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        } else if (replaced.find(c) != std::string_view::npos) {
            c = with;
        }
    }
    return out;
}

// Splits a count of 75ths into mm:ss:ff: 15415 / 75 = 205 seconds with 40 left over, which gives
// 03:25:40. The minutes do not roll over into hours, so 100 minutes are written as 100:00:00.
std::string CueTimeText(std::int64_t cueFrames) {
    std::array<char, 40> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%02lld:%02lld:%02lld",
                                     static_cast<long long>(cueFrames / kCueFramesPerSecond / 60),
                                     static_cast<long long>(cueFrames / kCueFramesPerSecond % 60),
                                     static_cast<long long>(cueFrames % kCueFramesPerSecond));
    return {buffer.data(), static_cast<std::size_t>(length)};
}

// Pads to two digits at least; track 100 is written with three.
std::string TwoDigits(std::size_t number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

}  // namespace

std::string WriteCueSheet(const std::vector<Mark>& marks, std::uint32_t sampleRate,
                          std::int64_t totalFrames, std::string_view sourcePath,
                          std::string_view albumTitle) {
    // The tracks are the pieces PiecesOfMarks would cut; marks it would refuse are left out.
    std::vector<Mark> starts;
    // The data before a later first mark needs a track too, so an untitled one is put at 0, just
    // as CutAtMarks makes an unlabelled first piece.
    if (marks.empty() || marks.front().frame > 0) {
        starts.push_back({0, {}});
    }
    for (const Mark& mark : marks) {
        // Only marks inside the data and after the last one kept become tracks. A mark at
        // totalFrames would start an empty piece, so it is left out as well.
        if (mark.frame >= 0 && mark.frame < totalFrames &&
            (starts.empty() || mark.frame > starts.back().frame)) {
            starts.push_back(mark);
        }
    }
    std::string text;
    if (!albumTitle.empty()) {
        // A double quote inside the value becomes an apostrophe, because CueValue and similar
        // readers take quotes as the value's limits.
        text += "TITLE \"" + Flattened(albumTitle, "\"", '\'') + "\"\n";
    }
    text += "FILE \"" + Flattened(FileNamePart(sourcePath), "\"", '\'') + "\" WAVE\n";
    std::int64_t previous = -1;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::int64_t cueFrames = 0;
        if (sampleRate > 0) {
            // round(frame x 75 / rate), halves up; frames below 2^56 keep this inside 63 bits.
            const std::int64_t rate = sampleRate;
            const std::int64_t frame = starts[i].frame;
            // Whole seconds and the remainder are converted apart to keep the products small.
            // Frame 9,064,020 at 44100 Hz is 205 seconds and 23,520 frames: 15375 + (3,528,000 +
            // 44,100) / 88,200 = 15415, the inverse of the example in CueTime.
            cueFrames = frame / rate * kCueFramesPerSecond +
                        (frame % rate * kCueFramesPerSecond * 2 + rate) / (2 * rate);
        }
        // Marks closer than a 75th of a second can round to the same time, which CutCueSheet would
        // refuse as a repeat. At 44100 Hz, frames 100 and 200 both round to 0, so the second is
        // moved to 1. Starting previous at -1 lets the first track stay at 0.
        cueFrames = std::max(cueFrames, previous + 1);
        previous = cueFrames;
        text += "  TRACK " + TwoDigits(i + 1) + " AUDIO\n";
        if (!starts[i].label.empty()) {
            text += "    TITLE \"" + Flattened(starts[i].label, "\"", '\'') + "\"\n";
        }
        text += "    INDEX 01 " + CueTimeText(cueFrames) + "\n";
    }
    return text;
}

// Writes each mark as a point label, with the same time as start and end, so ReadLabelFile finds
// points only and cuts them as marks. Both tabs are written even for an empty label, which is what
// SniffCutList needs to recognise the file.
std::string WriteLabelFile(const std::vector<Mark>& marks, std::uint32_t sampleRate) {
    std::string text;
    for (const Mark& mark : marks) {
        const std::int64_t micros = FrameToMicroseconds(mark.frame, sampleRate);
        std::array<char, 48> buffer{};
        // The fraction is padded to six digits: 1,050,000 microseconds must read 1.050000, not
        // 1.50000. Printing two integers also keeps the decimal point a point in every locale.
        const int length = std::snprintf(buffer.data(), buffer.size(), "%lld.%06lld",
                                         static_cast<long long>(micros / 1'000'000),
                                         static_cast<long long>(micros % 1'000'000));
        const std::string seconds(buffer.data(), static_cast<std::size_t>(length));
        text.append(seconds).append("\t").append(seconds).append("\t");
        text.append(Flattened(mark.label, "\t")).append("\n");
    }
    return text;
}

}  // namespace korvane
