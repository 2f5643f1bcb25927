// Piece names from templates, and the dry run's listing.

#include "engine/PieceNames.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <utility>

#include "engine/Paths.h"

namespace korvane {

namespace {

constexpr std::size_t kMaxNameBytes = 255;  // NAME_MAX of the file systems pieces go to
// ParseNameTemplate's error text spells this limit out as "1 to 20", so the two change together.
constexpr int kMaxWidth = 20;
// Lower case is required: EndsWithExtension lowers only the text it compares with this.
constexpr std::string_view kExtension = ".wav";

bool IsControl(char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test below
    // 0x20; the cast keeps accented letters from counting as control characters.
    const auto byte = static_cast<std::uint8_t>(c);
    return byte < 0x20 || byte == 0x7F;
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Ignores ASCII case, so "Take.WAV" counts as having the extension.
bool EndsWithExtension(std::string_view text) {
    if (text.size() < kExtension.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - kExtension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        if (AsciiLower(tail[i]) != kExtension[i]) {
            return false;
        }
    }
    return true;
}

// A value as it may stand in a file name: "/" and control characters become "-".
std::string Safe(std::string_view value) {
    // Each replaced byte gives one "-", so the length stays the same: "AC/DC" becomes "AC-DC".
    std::string out(value);
    for (char& c : out) {
        if (c == '/' || IsControl(c)) {
            c = '-';
        }
    }
    return out;
}

// The width is a minimum and never cuts a number: with width 2, 7 gives "07" and 123 stays "123".
// Width 0, a token written without one, pads nothing.
std::string Padded(std::size_t number, int width) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    }
    return digits;
}

struct TokenName {
    std::string_view name;
    NameTemplate::Token token;
};

// Names are matched exactly, case included. {label} and {title} share one token, so both print the
// piece's label, not the title in its tags.
constexpr std::array<TokenName, 9> kTokens = {{
    {"source", NameTemplate::Token::kSource},
    {"i", NameTemplate::Token::kIndex},
    {"n", NameTemplate::Token::kNumber},
    {"label", NameTemplate::Token::kLabel},
    {"title", NameTemplate::Token::kLabel},
    {"performer", NameTemplate::Token::kPerformer},
    {"album", NameTemplate::Token::kAlbum},
    {"start", NameTemplate::Token::kStart},
    {"end", NameTemplate::Token::kEnd},
}};

// A filled-in name without the spaces at its ends, and without leading dots unless the template
// itself starts with one: a label of "." or ".hidden" must not make a hidden file (or "..wav").
std::string TidiedName(std::string name, const NameTemplate& nameTemplate) {
    // The trimming must work on the stem alone. With "{label}.wav" and the label " .Intro ", the
    // name comes in as " .Intro .wav"; the stem " .Intro " is trimmed to "Intro" and the
    // template's own extension goes back on, giving "Intro.wav". Trimming the whole name would
    // leave the space before the extension.
    const bool ownExtension = !nameTemplate.AddsExtension() && name.size() >= kExtension.size();
    const std::size_t stemLength = ownExtension ? name.size() - kExtension.size() : name.size();
    std::string_view stem(name.data(), stemLength);
    const auto& parts = nameTemplate.Parts();
    // Calling front() on the text is sound because the parser never stores an empty text part.
    const bool dotWanted = !parts.empty() && parts.front().token == NameTemplate::Token::kText &&
                           parts.front().text.front() == '.';
    const std::string_view leading = dotWanted ? " " : " .";
    while (!stem.empty() && (leading.find(stem.front()) != std::string_view::npos)) {
        stem.remove_prefix(1);
    }
    while (!stem.empty() && stem.back() == ' ') {
        stem.remove_suffix(1);
    }
    std::string tidied(stem);
    tidied += ownExtension ? std::string_view(name).substr(stemLength) : kExtension;
    return tidied;
}

Failure Refuse(std::string_view text, const std::string& why) {
    return {ErrorCode::kRefused, {}, 0, "the name template \"" + std::string(text) + "\": " + why};
}

}  // namespace

// Goes over the template once, gathering plain characters in literal until a token or the end
// flushes them as one text part, so the parts stand in template order. "{{{n}" gives the text "{"
// and then the number token. The first problem met ends the parse with a refusal.
Parsed<NameTemplate> ParseNameTemplate(std::string_view text) {
    if (text.empty()) {
        return Refuse(text, "it is empty");
    }
    NameTemplate result;
    std::string literal;
    const auto flush = [&] {
        if (!literal.empty()) {
            result.parts_.push_back({NameTemplate::Token::kText, literal, 0});
            literal.clear();
        }
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '/') {
            return Refuse(text, "it names a file, so it holds no \"/\"");
        }
        if (IsControl(c)) {
            return Refuse(text, "it holds a control character");
        }
        // Doubled braces have to be tested before single ones, or "{{" would be taken for the
        // start of a token. The extra step over the second brace keeps it from being read again.
        if ((c == '{' || c == '}') && at + 1 < text.size() && text[at + 1] == c) {
            literal.push_back(c);
            ++at;
            continue;
        }
        if (c == '}') {
            return Refuse(text, "a \"}\" closes no token (write \"}}\" for the brace itself)");
        }
        if (c != '{') {
            literal.push_back(c);
            continue;
        }
        const auto close = text.find('}', at);
        if (close == std::string_view::npos) {
            return Refuse(text, "a \"{\" is not closed (write \"{{\" for the brace itself)");
        }
        // Leaves out both braces: for "{n:02}" the inside is "n:02", split at the colon into the
        // name "n" and the width "02". Without a colon the name is the whole inside.
        const std::string_view inside = text.substr(at + 1, close - at - 1);
        const auto colon = inside.find(':');
        const std::string_view name = inside.substr(0, colon);
        const auto known = std::find_if(kTokens.begin(), kTokens.end(),
                                        [&](const TokenName& t) { return t.name == name; });
        if (known == kTokens.end()) {
            return Refuse(text, "{" + std::string(inside) +
                                    "} is not a token; the tokens are {source} {i} {n} {label} "
                                    "{title} {performer} {album} {start} {end}");
        }
        NameTemplate::Part part{known->token, {}, 0};
        if (colon != std::string_view::npos) {
            const std::string_view width = inside.substr(colon + 1);
            if (part.token != NameTemplate::Token::kIndex &&
                part.token != NameTemplate::Token::kNumber) {
                return Refuse(text, "only {i} and {n} take a width");
            }
            // At most two characters, all digits, keeps std::stoi from throwing and turns away
            // signs and spaces. Malformed widths become 0, so the range check below refuses them
            // together with "0" and "00"; "02" gives 2, while "020" is refused for its length.
            const bool digits = !width.empty() && width.size() <= 2 &&
                                std::all_of(width.begin(), width.end(),
                                            [](char d) { return d >= '0' && d <= '9'; });
            const int value = digits ? std::stoi(std::string(width)) : 0;
            if (value < 1 || value > kMaxWidth) {
                return Refuse(text, "the width in {" + std::string(inside) +
                                        "} is a number of digits from 1 to 20, as in {n:02}");
            }
            part.width = value;
        }
        // The text before the token must be stored first, or it would land after the token in the
        // name.
        flush();
        result.parts_.push_back(part);
        // The loop's own increment then steps past the closing brace.
        at = close;
    }
    flush();
    // A token ends in "}", so a template that ends in the extension ends in literal text.
    // TidiedName relies on this when it takes the last four bytes of a filled-in name as the
    // extension.
    result.addsExtension_ = !EndsWithExtension(text);
    return result;
}

// The index counts from 0: the first piece gets 0 for {i} and 1 for {n}. Labels, tags and the
// source's stem go through Safe here, since the parser has checked only the template's own text.
// The result can be a bare extension, which NamePieces refuses.
std::string PieceFileName(const NameTemplate& nameTemplate, const PlannedPiece& piece,
                          std::size_t index, const NamingContext& context) {
    std::string name;
    for (const NameTemplate::Part& part : nameTemplate.Parts()) {
        switch (part.token) {
            case NameTemplate::Token::kText:
                name += part.text;
                break;
            case NameTemplate::Token::kSource:
                name += Safe(StemOf(context.sourcePath));
                break;
            case NameTemplate::Token::kIndex:
                name += Padded(index, part.width);
                break;
            case NameTemplate::Token::kNumber:
                name += Padded(index + 1, part.width);
                break;
            case NameTemplate::Token::kLabel:
                name += Safe(piece.label);
                break;
            case NameTemplate::Token::kPerformer:
                name += Safe(piece.tags.performer);
                break;
            case NameTemplate::Token::kAlbum:
                name += Safe(piece.tags.album);
                break;
            case NameTemplate::Token::kStart:
                name += FrameToNameTime(piece.firstFrame, context.sampleRate);
                break;
            // The end frame is one past the piece's last, so where two pieces meet, the {end} of
            // one equals the {start} of the next.
            case NameTemplate::Token::kEnd:
                name += FrameToNameTime(piece.endFrame, context.sampleRate);
                break;
        }
    }
    return TidiedName(std::move(name), nameTemplate);
}

// All or nothing: the output paths are set only after every name has passed, so a refusal leaves
// the plan as it was. An empty result means success.
std::optional<Failure> NamePieces(CutPlan& plan, std::string_view templateText,
                                  const NamingContext& context) {
    const Parsed<NameTemplate> nameTemplate = ParseNameTemplate(templateText);
    if (!nameTemplate) {
        return nameTemplate.Error();
    }
    std::vector<std::string> names;
    names.reserve(plan.pieces.size());
    std::map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        std::string name = PieceFileName(*nameTemplate, plan.pieces[i], i, context);
        const std::string piece = "piece " + std::to_string(i + 1);
        // Nothing is left but the extension, as when "{label}" meets the label " . ": tidying
        // strips it all and the name is ".wav".
        if (name.size() <= kExtension.size()) {
            return Refuse(templateText, "it gives " + piece + " an empty name");
        }
        // Counts bytes, not letters, and includes the extension but not the folder: a stem has
        // room for 251 bytes.
        if (name.size() > kMaxNameBytes) {
            return Refuse(templateText, "it gives " + piece + " a name longer than " +
                                            std::to_string(kMaxNameBytes) + " bytes");
        }
        // When the name is already there, emplace keeps the old entry, so at->second is the
        // earlier piece's index for the message. The map takes a copy, which leaves name free to
        // be moved into names below.
        const auto [at, added] = seen.emplace(name, i);
        if (!added) {
            return Refuse(templateText, "it gives pieces " + std::to_string(at->second + 1) +
                                            " and " + std::to_string(i + 1) + " the same name \"" +
                                            name + "\"; {n} tells pieces apart");
        }
        names.push_back(std::move(name));
    }
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        plan.pieces[i].outputPath = JoinPath(context.folder, names[i]);
    }
    return std::nullopt;
}

namespace {

// A path as one field of a line: a backslash, a tab, a line break or another control character
// is written as an escape, so that every piece keeps to its own line.
std::string EscapedField(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            // Escaping the backslash itself keeps the output unambiguous: a path holding a real
            // backslash followed by "n" shows two backslashes, a line break only one.
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (IsControl(c)) {
                    // The longest escape is four characters and the closing null, as in "\x7F", so
                    // 8 bytes are enough.
                    char escape[8];
                    (void)std::snprintf(escape, sizeof escape, "\\x%02X",
                                        static_cast<unsigned>(static_cast<std::uint8_t>(c)));
                    out += escape;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// A frame count with its sign: "+12", "-3", "0".
std::string SignedFrames(std::int64_t frames) {
    // std::to_string writes the minus sign itself; only the plus has to be added.
    return (frames > 0 ? "+" : "") + std::to_string(frames);
}

}  // namespace

// Each line has six fields parted by tabs: number from 1, first frame, end frame, the same two as
// times, and the path. Only the path is escaped.
std::string DryRunLines(const CutPlan& plan, std::uint32_t sampleRate,
                        const std::vector<SnapShift>* shifts) {
    std::string text;
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const PlannedPiece& piece = plan.pieces[i];
        text += std::to_string(i + 1) + "\t" + std::to_string(piece.firstFrame) + "\t" +
                std::to_string(piece.endFrame) + "\t" +
                FrameToDisplayTime(piece.firstFrame, sampleRate) + "\t" +
                FrameToDisplayTime(piece.endFrame, sampleRate) + "\t" +
                EscapedField(piece.outputPath);
        // Shifts are matched to pieces by position and add two signed fields, start then end. With
        // a null pointer, or for a piece past the list's end, the line keeps its six fields.
        if (shifts != nullptr && i < shifts->size()) {
            text.append("\t").append(SignedFrames((*shifts)[i].first));
            text.append("\t").append(SignedFrames((*shifts)[i].end));
        }
        text += "\n";
    }
    return text;
}

}  // namespace korvane
