// Cue sheets read into pieces: the sheet's FILEs, tracks and INDEX times, then the pieces of the
// FILE that names the source, with the gaps placed as the pregap mode says.

#include <limits>
#include <optional>

#include "engine/CutListReading.h"
#include "engine/CutLists.h"
#include "engine/Paths.h"

namespace korvane {

using namespace cutlists;

namespace {

// The line number serves the error messages and the order checks: INDEX 00 and INDEX 01 of one
// track may stand under different FILEs, where their frames can't be compared but their lines can.
struct CueIndex {
    std::int64_t frame = 0;
    std::int32_t line = 0;
    std::int32_t file = -1;  // the FILE it stands under (-1: before any FILE)
};

// Once ParseCueSheet has succeeded, index01 is set in every track, and the functions after it
// dereference it without asking. index00 stays optional throughout.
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

// Files keep the order of their FILE lines, because CueIndex::file is a position in that vector.
// Tracks keep sheet order too, which the point checks and the piece bounds build on.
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
    const auto close = rest.rfind('"');
    // With a single quote in the line, open and close are the same position and everything after
    // it is taken. Taking the last quote as the end keeps inner ones: "The "Big" One" gives The
    // "Big" One.
    return close > open ? rest.substr(open + 1, close - open - 1) : rest.substr(open + 1);
}

// FILE's name: quoted, or every word but the last (the file type).
std::string_view CueFileName(std::string_view rest) {
    if (rest.find('"') != std::string_view::npos) {
        return CueValue(rest);
    }
    // An unquoted name may hold blanks: my take.wav WAVE gives my take.wav. A single word has no
    // type after it and is taken whole as the name.
    const auto lastBlank = rest.find_last_of(" \t");
    return lastBlank == std::string_view::npos ? rest : Trim(rest.substr(0, lastBlank));
}

// mm:ss:ff to the nearest sample frame.
Parsed<std::int64_t> CueTime(std::string_view text, std::uint32_t rate, std::int32_t line) {
    const auto first = text.find(':');
    const auto second = first == std::string_view::npos ? first : text.find(':', first + 1);
    const auto bad = [&](const std::string& why) {
        return LineError(line, "INDEX time " + Quoted(text) + ": " + why);
    };
    // Exactly two colons are accepted, so both 03:25 and 00:03:25:40 are refused here, before any
    // number is read.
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
    if (rate == 0) {
        return LineError(line, "the source gives no sample rate to place INDEX times by");
    }
    // Whole seconds times the rate, then round(ff x rate / 75); a time too large for 63 bits
    // lies past the end of any data.
    std::int64_t frame = 0;
    // Adding half the divisor before dividing rounds to the nearest frame, in integers throughout.
    // At 32000 Hz, 00:00:01 is 426.67 frames: (1 x 32000 x 2 + 75) / 150 gives 427. At 44100 Hz
    // each 75th is exactly 588 frames.
    if (__builtin_mul_overflow(*minutes * 60 + *seconds, std::int64_t{rate}, &frame) ||
        __builtin_add_overflow(
            frame, (*frames * rate * 2 + kCueFramesPerSecond) / (2 * kCueFramesPerSecond),
            &frame)) {
        // An overflowing time is no error at this point: under the chosen FILE, CheckCuePoints
        // reports it as past the end with its line, while under another FILE it does not matter.
        return std::numeric_limits<std::int64_t>::max();
    }
    return frame;
}

// One pass over the lines, where each line acts on the last TRACK and the last FILE seen so far.
// Unknown keywords and blank lines are passed over; the first malformed TRACK or INDEX refuses the
// whole sheet, even when it belongs to a FILE that is not cut.
Parsed<CueSheet> ParseCueSheet(std::string_view text, std::uint32_t rate) {
    CueSheet sheet;
    std::int32_t currentFile = -1;
    for (const Line& line : SplitLines(text)) {
        const std::string_view content = Trim(line.text);
        const auto wordEnd = content.find_first_of(" \t");
        const std::string_view keyword = content.substr(0, wordEnd);
        const std::string_view rest =
            wordEnd == std::string_view::npos ? std::string_view{} : Trim(content.substr(wordEnd));
        // Looked up anew for each line, since adding a track may move the vector's elements and
        // leave an older pointer dangling. Null means no TRACK yet, so TITLE and PERFORMER then
        // describe the album.
        CueTrack* track = sheet.tracks.empty() ? nullptr : &sheet.tracks.back();
        if (EqualsIgnoringCase(keyword, "FILE")) {
            sheet.files.push_back({std::string(CueFileName(rest)), line.number});
            // Stays in force across TRACK lines. A FILE line may also fall between a track's INDEX
            // 00 and INDEX 01, which is why the file is stored with each index and not with the
            // track.
            currentFile = static_cast<std::int32_t>(sheet.files.size() - 1);
        } else if (EqualsIgnoringCase(keyword, "TRACK")) {
            // The first word after TRACK is the number; the track type behind it is not looked at,
            // and numbers are not checked for order or repeats.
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
            // The time is read before the index number is judged, so a malformed INDEX 02 refuses
            // the sheet as well, although its position is not kept.
            const Parsed<std::int64_t> frame =
                CueTime(Trim(rest.substr(numberEnd)), rate, line.number);
            if (!frame) {
                return frame.Error();
            }
            // Numbers from 2 up mark points inside a track and do not bound a piece, so they are
            // dropped.
            if (*number <= 1) {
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
    // This has to wait for the end of the sheet, as a track's INDEX 01 may come on any line before
    // the next TRACK.
    for (const CueTrack& track : sheet.tracks) {
        if (!track.index01) {
            return LineError(track.line,
                             "track " + std::to_string(track.number) + " has no INDEX 01");
        }
        // Lines are compared, not frames, because the two may lie in different FILEs. With this
        // order kept, CollectChosenFile can add INDEX 00 before INDEX 01 and still have its points
        // in sheet order.
        if (track.index00 && track.index00->line > track.index01->line) {
            return LineError(track.index00->line, "INDEX 00 stands after the track's INDEX 01");
        }
    }
    if (sheet.tracks.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the cue sheet has no TRACK", 0};
    }
    return sheet;
}

// The FILE whose tracks are cut: the one naming the source's file name (exactly, then ignoring
// case), else the first; -1 when the sheet has no FILE line.
std::int32_t ChooseCueFile(const CueSheet& sheet, std::string_view sourcePath) {
    const std::string source = FileNameOf(sourcePath);
    // Two full passes, so an exact name further down wins over an earlier one that differs in
    // case: for source Side.wav, the FILEs SIDE.WAV and Side.wav give position 1.
    for (const bool ignoreCase : {false, true}) {
        for (std::size_t i = 0; i < sheet.files.size(); ++i) {
            const std::string name = FileNameOf(sheet.files[i].name);
            if (ignoreCase ? EqualsIgnoringCase(name, source) : name == source) {
                return static_cast<std::int32_t>(i);
            }
        }
    }
    // The -1 equals the file of an index that stands before any FILE, so in a sheet without FILE
    // lines every track still counts as belonging to the chosen one.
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
    // With one FILE or none, nothing was skipped. Returning here also keeps chosen = -1, which
    // needs an empty list of files, away from the lookups below.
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
        // A track is counted under the FILE of its INDEX 01, wherever its gap lies. One placed
        // before any FILE has -1, which is no position in the vector.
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

// The tracks and positions of the FILE whose tracks are cut.
struct ChosenFile {
    std::int32_t index = -1;
    // These pointers lead into the sheet's own track vector, so the sheet must outlive this struct
    // and keep its tracks unchanged.
    std::vector<const CueTrack*> tracks;    // INDEX 01 in the chosen FILE
    std::vector<const CueTrack*> trailing;  // only INDEX 00 in it: gaps before the next FILE
    std::vector<CuePoint> points;
};

// Sorts each track by where its indexes lie: INDEX 01 here makes it a track to cut, INDEX 00 alone
// makes it a trailing gap, and neither leaves it out. A track whose gap lies under another FILE
// adds just its INDEX 01 to the points.
ChosenFile CollectChosenFile(const CueSheet& sheet, std::int32_t chosen) {
    ChosenFile file;
    file.index = chosen;
    for (const CueTrack& track : sheet.tracks) {
        const bool gapHere = track.index00 && track.index00->file == chosen;
        if (gapHere) {
            file.points.push_back({track.index00->frame, track.index00->line, false});
        }
        if (track.index01->file == chosen) {
            file.tracks.push_back(&track);
            file.points.push_back({track.index01->frame, track.index01->line, true});
        } else if (gapHere) {
            file.trailing.push_back(&track);
        }
    }
    return file;
}

// The chosen FILE's positions lie inside the data and rise.
std::optional<Failure> CheckCuePoints(const std::vector<CuePoint>& points, std::int64_t total,
                                      std::uint32_t rate) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        const CuePoint& point = points[i];
        const std::string what = point.isIndex01 ? "INDEX 01" : "INDEX 00";
        // A track starting exactly at the end would hold no frames and is refused. A gap may start
        // there: it is merely empty, and Add drops it.
        if (point.frame > total || (point.isIndex01 && point.frame == total)) {
            return LineError(point.line, what + " at " + FrameText(point.frame, rate) +
                                             (point.frame == total ? " is at" : " lies past") +
                                             " the end of the data, which is " +
                                             FrameText(total, rate) + " long");
        }
        // Equal positions are refused too, so an INDEX 00 at the same time as its INDEX 01 counts
        // as a repeat. Comparing neighbours is enough for the whole list to rise strictly.
        if (i > 0 && point.frame <= points[i - 1].frame) {
            return LineError(
                point.line,
                what + " at " + FrameText(point.frame, rate) +
                    (point.frame == points[i - 1].frame ? " repeats" : " comes before") +
                    " the INDEX on line " + std::to_string(points[i - 1].line) +
                    ": the positions of a FILE must rise");
        }
    }
    return std::nullopt;
}

// The chosen FILE has a track, its gaps before the next FILE come after its last track, and its
// positions are sound.
std::optional<Failure> CheckChosenFile(const CueSheet& sheet, const ChosenFile& file,
                                       const CutListContext& context) {
    // This check comes first because the next one, and later Prepend, take the last element of
    // tracks.
    if (file.tracks.empty()) {
        const auto chosen = static_cast<std::size_t>(file.index);
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "no track has its INDEX 01 under FILE " +
                           Quoted(file.index >= 0 ? sheet.files[chosen].name : "") + " (line " +
                           std::to_string(file.index >= 0 ? sheet.files[chosen].line : 0) + ")",
                       0};
    }
    // Split ends the last track where the first trailing gap starts, so that gap has to follow the
    // track's INDEX 01 in the sheet.
    if (!file.trailing.empty() &&
        file.tracks.back()->index01->line > file.trailing.front()->index00->line) {
        return LineError(file.trailing.front()->index00->line,
                         "INDEX 00 of a track under another FILE stands before the last track "
                         "of this FILE");
    }
    return CheckCuePoints(file.points, context.totalFrames, context.sampleRate);
}

// Adds the pieces of the chosen FILE to a list, tagged from the sheet and their track.
class CuePieces {
  public:
    // Keeps references to the sheet, the chosen file and the list, which must all outlive this
    // object. The file must have passed CheckChosenFile, since the three modes rely on rising
    // points and at least one track.
    CuePieces(const CueSheet& sheet, const ChosenFile& file, std::int64_t total, CutList& list)
        : sheet_(sheet), file_(file), total_(total), list_(list) {}

    void Append();
    void Prepend();
    void Split();

  private:
    // Where the track's gap starts, when it has one in the chosen FILE.
    std::optional<std::int64_t> GapStart(const CueTrack* track) const {
        // A gap under another FILE is ignored: its frame counts from the start of that FILE's data
        // and means nothing here.
        if (track->index00 && track->index00->file == file_.index) {
            return track->index00->frame;
        }
        return std::nullopt;
    }
    std::int64_t Index01(std::size_t i) const { return file_.tracks[i]->index01->frame; }
    // A piece of a track (none: a gap piece); empty ones are left out.
    void Add(const CueTrack* track, std::int64_t first, std::int64_t end);

    const CueSheet& sheet_;
    const ChosenFile& file_;
    std::int64_t total_;
    CutList& list_;
};

void CuePieces::Add(const CueTrack* track, std::int64_t first, std::int64_t end) {
    // Catches, for example, a trailing gap whose INDEX 00 is exactly the end of the data.
    if (first >= end) {
        return;
    }
    ListedPiece piece;
    piece.firstFrame = first;
    piece.endFrame = end;
    piece.tags.album = sheet_.album;
    // The album's performer is the default, replaced below when the track names its own. Gap
    // pieces keep this default and get no title, label or track number.
    piece.tags.performer = sheet_.albumPerformer;
    if (track != nullptr) {
        piece.label = track->title;
        piece.tags.title = track->title;
        piece.tags.trackNumber = track->number;
        if (!track->performer.empty()) {
            piece.tags.performer = track->performer;
        }
    }
    list_.pieces.push_back(std::move(piece));
}

// Each track from its INDEX 01 to the next one's: a gap ends the track before it.
void CuePieces::Append() {
    // The first piece starts at 0 whatever its INDEX 01 says, so no frames are lost. With 1000
    // frames, INDEX 01 at 100 and 500 and track 2's INDEX 00 at 450, the pieces are 0 to 500 and
    // 500 to 1000.
    const std::size_t count = file_.tracks.size();
    for (std::size_t i = 0; i < count; ++i) {
        Add(file_.tracks[i], i == 0 ? 0 : Index01(i), i + 1 < count ? Index01(i + 1) : total_);
    }
}

// Each track from its gap: a gap starts its own track.
void CuePieces::Prepend() {
    const std::vector<const CueTrack*>& tracks = file_.tracks;
    // The same function gives a track's start and the end of the one before, so the pieces meet
    // without hole or overlap. INDEX 01 at 100 and 500 with a gap at 450, in 1000 frames, gives 0
    // to 450 and 450 to 1000.
    const auto start = [&](std::size_t i) {
        return i == 0 ? 0 : GapStart(tracks[i]).value_or(Index01(i));
    };
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Add(tracks[i], start(i), i + 1 < tracks.size() ? start(i + 1) : total_);
    }
    // A trailing gap's own track is not cut from this FILE, so the gap can't start it. The last
    // piece already runs to the end of the data and takes it in; the note tells the user.
    for (const CueTrack* track : file_.trailing) {
        list_.notes.push_back("the gap before track " + std::to_string(track->number) +
                              " stays in track " + std::to_string(tracks.back()->number) +
                              ": its INDEX 01 lies under another FILE");
    }
}

// Each gap a piece of its own, the tracks from their INDEX 01.
void CuePieces::Split() {
    const std::vector<const CueTrack*>& tracks = file_.tracks;
    const std::vector<const CueTrack*>& trailing = file_.trailing;
    const std::size_t count = tracks.size();
    for (std::size_t i = 0; i < count; ++i) {
        const CueTrack* track = tracks[i];
        const std::int64_t first = Index01(i);
        // The first gap piece starts at 0 and not at its INDEX 00, so that frames before that
        // index are kept as well.
        if (i == 0 && GapStart(track) && first > 0) {
            Add(nullptr, 0, first);
        } else if (i > 0 && GapStart(track)) {
            Add(nullptr, *GapStart(track), first);
        }
        std::int64_t end = total_;
        if (i + 1 < count) {
            // The track stops where the next one's gap starts, which is where the next round
            // begins its gap piece. Without a gap, the two tracks meet at INDEX 01.
            end = GapStart(tracks[i + 1]).value_or(Index01(i + 1));
        } else if (!trailing.empty()) {
            end = trailing.front()->index00->frame;
        }
        // A first track without INDEX 00 takes in what lies before its INDEX 01. For INDEX 01 at
        // 100 and 500 and a gap at 450, in 1000 frames, the pieces are 0 to 450, the gap 450 to
        // 500, and 500 to 1000.
        Add(track, i == 0 && !GapStart(track) ? 0 : first, end);
    }
    for (std::size_t i = 0; i < trailing.size(); ++i) {
        Add(nullptr, trailing[i]->index00->frame,
            i + 1 < trailing.size() ? trailing[i + 1]->index00->frame : total_);
    }
}

Parsed<CutList> CutCueSheet(const CueSheet& sheet, const CutListContext& context) {
    CutList list;
    list.kind = CutListKind::kCueSheet;
    // The file's pointers lead into sheet, which the caller holds until the pieces are made.
    const ChosenFile file = CollectChosenFile(sheet, ChooseCueFile(sheet, context.sourcePath));
    NoteSkippedFiles(sheet, file.index, list.notes);
    if (const auto refusal = CheckChosenFile(sheet, file, context)) {
        return *refusal;
    }
    CuePieces pieces(sheet, file, context.totalFrames, list);
    switch (context.pregap) {
        case PregapMode::kAppend:
            pieces.Append();
            break;
        case PregapMode::kPrepend:
            pieces.Prepend();
            break;
        case PregapMode::kSplit:
            pieces.Split();
            break;
    }
    if (list.pieces.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the cue sheet gives no piece of the data", 0};
    }
    return list;
}

}  // namespace

// Syntax is checked over the whole sheet first; that positions rise and lie inside the data is
// then checked for the chosen FILE alone, as the length of the others is not known.
Parsed<CutList> ReadCueSheet(std::string_view text, const CutListContext& context) {
    const Parsed<CueSheet> sheet = ParseCueSheet(text, context.sampleRate);
    if (!sheet) {
        return sheet.Error();
    }
    return CutCueSheet(*sheet, context);
}

}  // namespace korvane
