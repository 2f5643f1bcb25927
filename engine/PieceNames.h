#pragma once

// The names of a plan's pieces, from a template such as "{n:02} {title}", and the plan as lines of
// text for a dry run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Plan.h"
#include "engine/Snap.h"
#include "engine/Times.h"

namespace korvane {

// The names every split has always given: Song.wav's pieces are Song_0.wav, Song_1.wav, ...
inline constexpr std::string_view kDefaultNameTemplate = "{source}_{i}";

// A template read into its parts. Tokens:
//   {source}     the source's file name without its extension
//   {i} {n}      the piece's index from 0, its number from 1; a width pads with zeros: {n:02}
//   {label}      the text of the mark or label that starts the piece ({title} is the same)
//   {performer} {album}   the piece's tags
//   {start} {end}         the piece's first and end frame as HH-MM-SS.mmm
// "{{" and "}}" stand for single braces. ".wav" is added unless the template ends with it (in any
// letter case). A template is a file name: a "/" or a control character in its own text is
// refused (a value filled in has them replaced by "-"). A filled-in name loses the spaces at its
// ends, and its leading dots unless the template starts with one.
class NameTemplate {
  public:
    enum class Token { kText, kSource, kIndex, kNumber, kLabel, kPerformer, kAlbum, kStart, kEnd };
    struct Part {
        Token token = Token::kText;
        std::string text;  // kText: the text itself
        int width = 0;     // kIndex, kNumber: pad to this many digits (0: as it comes)
    };

    const std::vector<Part>& Parts() const { return parts_; }
    bool AddsExtension() const { return addsExtension_; }

  private:
    friend Parsed<NameTemplate> ParseNameTemplate(std::string_view text);
    std::vector<Part> parts_;
    bool addsExtension_ = true;
};

Parsed<NameTemplate> ParseNameTemplate(std::string_view text);

// What names a plan's pieces besides the pieces themselves.
struct NamingContext {
    std::string sourcePath;        // gives {source}
    std::string folder;            // the pieces' folder; empty: the current folder
    std::uint32_t sampleRate = 0;  // gives {start} and {end}
};

// The file name (no folder) of piece index of the plan.
std::string PieceFileName(const NameTemplate& nameTemplate, const PlannedPiece& piece,
                          std::size_t index, const NamingContext& context);

// Fills every piece's outputPath (folder joined with its name) from the template, or leaves the
// plan as it was and says why: a template that can not be read, a piece whose name would be
// empty (nothing before ".wav") or longer than 255 bytes, or two pieces with the same name.
std::optional<Failure> NamePieces(CutPlan& plan, std::string_view templateText,
                                  const NamingContext& context);

// One line per piece, TAB between the fields, each line ended by "\n": its number (from 1), first
// frame, end frame, start and end time (H:MM:SS.mmm) and output path (a backslash, tab, line break
// or other control character in it written as \\, \t, \n, \r or \xHH). With shifts (one per
// piece), two more fields: how many frames its first and end frame moved ("+12", "-3", "0").
std::string DryRunLines(const CutPlan& plan, std::uint32_t sampleRate,
                        const std::vector<SnapShift>* shifts = nullptr);

}  // namespace korvane
