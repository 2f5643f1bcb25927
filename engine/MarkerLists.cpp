/*
 * Converts in both directions between the markers of a WAV file and the pieces of a cut list, for
 * one source whose rate and length come in a CutListContext. A path is first probed by its leading
 * bytes: a WAV file's markers are read and moved to the source's rate, and other files go through
 * the text list readers. CutListOfMarkers then makes pieces out of markers, and MarkersOfPieces
 * makes markers out of pieces. Notes on what was passed over travel with the result, and a failure
 * is handed up as the error of a Parsed value.
 */
#include "engine/MarkerLists.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Failure.h"
#include "engine/OpenWav.h"

namespace korvane {

namespace {

// Used for notes, such as a time followed by " (Intro)"; an unlabelled marker shows the time
// alone.
std::string PointText(const WavMarker& marker, std::uint32_t rate) {
    std::string text = FrameToDisplayTime(marker.firstFrame, rate);
    if (!marker.label.empty()) {
        text += " (" + marker.label + ")";
    }
    return text;
}

// The label serves both as the piece's label and as its title tag; number counts from 1 and
// becomes the track number.
ListedPiece PieceOf(const WavMarker& marker, std::size_t number) {
    ListedPiece piece{marker.firstFrame, marker.endFrame, marker.label, {}};
    piece.tags.title = marker.label;
    piece.tags.trackNumber = static_cast<std::int32_t>(number);
    return piece;
}

// Frame at fromRate moved to the same time at toRate, to the nearest frame.
std::int64_t AtRate(std::int64_t frame, std::uint32_t fromRate, std::uint32_t toRate) {
    // A rate of zero on either side leaves the frame as it is, which also keeps the division below
    // from dividing by zero.
    if (fromRate == toRate || fromRate == 0 || toRate == 0) {
        return frame;
    }
    // Whole seconds and the rest are converted apart, so the product stays small even for large
    // frames; adding half of fromRate rounds to nearest. Frame 100000 from 44100 to 48000: 2
    // seconds give 96000, the rest 11800 gives 12844, together 108844.
    const auto whole = frame / fromRate;
    const auto rest = frame % fromRate;
    return whole * toRate + (rest * toRate + fromRate / 2) / fromRate;
}

constexpr std::size_t kLargestList = std::size_t{16} << 20;

// The bytes of a list file, refused as ReadCutListFile refuses them.
Parsed<std::string> ReadListFileBytes(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return Failure{
            ErrorCode::kRefused, {}, 0, "cannot open '" + path + "': " + std::strerror(errno), 0};
    }
    // One byte more than the limit is asked for, so a file of exactly 16 MiB passes and a longer
    // one shows itself without its size being queried.
    std::string bytes(kLargestList + 1, '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    // Saved at once, because fclose may change errno.
    const int error = errno;
    (void)std::fclose(file);
    if (failed) {
        return Failure{
            ErrorCode::kRefused, {}, 0, "cannot read '" + path + "': " + std::strerror(error), 0};
    }
    if (got > kLargestList) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "'" + path + "' is too large for a cut list (over 16 MiB)",
                       0};
    }
    bytes.resize(got);
    return bytes;
}

// The labels of a label file as they stand, points and regions (the file has been read as a cut
// list already, so every line is known to be good).
std::vector<WavMarker> LabelsAsMarkers(std::string_view text, const CutListContext& context) {
    std::vector<WavMarker> markers;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = text.find('\n', from);
        // A last line without a line feed runs to the end of the text.
        to = to == std::string_view::npos ? text.size() : to;
        std::string line(text.substr(from, to - from));
        from = to + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::size_t tab = line.find('\t');
        // Lines that are empty, start with a backslash or have no tab carry no start and end, and
        // are skipped.
        if (line.empty() || line.front() == '\\' || tab == std::string::npos) {
            continue;
        }
        const std::size_t second = line.find('\t', tab + 1);
        std::string start = line.substr(0, tab);
        // Without a second tab the end time runs to the end of the line and the label is empty.
        // "1,5", "2,0" and "Intro" between tabs become 1.5, 2.0 and the label Intro.
        std::string end = line.substr(
            tab + 1, second == std::string::npos ? std::string::npos : second - tab - 1);
        for (std::string* field : {&start, &end}) {
            // Only the two time fields have their decimal commas changed; a comma in the label
            // stays.
            std::replace(field->begin(), field->end(), ',', '.');
        }
        const auto first = ParseFrame(start, context.sampleRate, context.totalFrames);
        const auto last = ParseFrame(end, context.sampleRate, context.totalFrames);
        if (first && last) {
            // An end before its start is raised to the start, so the marker becomes a point.
            markers.push_back({*first,
                               std::max(*first, *last),
                               second == std::string::npos ? "" : line.substr(second + 1),
                               {}});
        }
    }
    return markers;
}

}  // namespace

Parsed<CutList> CutListOfMarkers(const WavMarkers& markers, const CutListContext& context) {
    CutList list;
    list.kind = CutListKind::kPlainList;
    list.notes = markers.notes;
    std::vector<Mark> points;
    for (const WavMarker& marker : markers.markers) {
        if (marker.IsRegion()) {
            // Regions are numbered in the order they come, points between them not counted.
            list.pieces.push_back(PieceOf(marker, list.pieces.size() + 1));
        } else if (!points.empty() && points.back().frame == marker.firstFrame) {
            // A second cut at the same frame would leave a piece without length. The comparison is
            // with the last kept point alone, so equal frames are found when they follow each
            // other.
            list.notes.push_back("the point at " + PointText(marker, context.sampleRate) +
                                 " stands where the one before it does: passed over");
        } else {
            points.push_back({marker.firstFrame, marker.label});
        }
    }
    if (!list.pieces.empty()) {
        // The points are named in the notes only now, since a region may come after them in the
        // list.
        for (const Mark& point : points) {
            list.notes.push_back(
                "the point at " +
                PointText({point.frame, point.frame, point.label, {}}, context.sampleRate) +
                " is passed over: the regions are the pieces");
        }
        return list;
    }
    if (points.empty()) {
        return Failure{ErrorCode::kRefused, {}, 0, "the WAV file holds no marker to cut at", 0};
    }
    auto pieces = PiecesOfMarks(points, context.totalFrames, context.sampleRate);
    if (!pieces) {
        return pieces.Error();
    }
    list.pieces = std::move(*pieces);
    return list;
}

std::vector<WavMarker> MarkersOfPieces(const std::vector<ListedPiece>& pieces,
                                       std::int64_t totalFrames) {
    // The empty list is tested first because front and back need an element. With 1000 frames,
    // pieces 0 to 400 and 400 to 1000 follow each other and give one point at 400; pieces 0 to 400
    // and 500 to 1000 leave a gap and give two regions.
    bool follow =
        !pieces.empty() && pieces.front().firstFrame == 0 && pieces.back().endFrame == totalFrames;
    for (std::size_t i = 1; follow && i < pieces.size(); ++i) {
        follow = pieces[i].firstFrame == pieces[i - 1].endFrame;
    }
    std::vector<WavMarker> markers;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const ListedPiece& piece = pieces[i];
        if (!follow) {
            markers.push_back({piece.firstFrame, piece.endFrame, piece.label, {}});
        } else if (i > 0 || !piece.label.empty()) {
            // A point has equal first and end frames. One unlabelled piece over the whole data
            // gives no marker at all.
            markers.push_back({piece.firstFrame, piece.firstFrame, piece.label, {}});
        }
    }
    return markers;
}

Parsed<WavMarkers> ReadWavFileMarkers(const std::string& path, const CutListContext& context) {
    const OpenWavResult opened = OpenWav(path);
    if (opened.failure) {
        // The cause is folded into the message and the code becomes kRefused, as for the other
        // list errors here.
        std::string reason = ErrorText(opened.failure.code);
        if (opened.failure.systemError != 0) {
            reason += std::string(" (") + std::strerror(opened.failure.systemError) + ")";
        }
        return Failure{ErrorCode::kRefused, {}, 0, "'" + path + "': " + reason, 0};
    }
    const OpenedWav& wav = opened.wav;
    WavMarkers markers;
    if (!ReadWavMarkers(*wav.source, wav.layout, wav.dataEnd, markers)) {
        return Failure{ErrorCode::kRefused,
                       {},
                       0,
                       "cannot read '" + path + "': " + std::strerror(wav.source->SystemError()),
                       0};
    }
    const std::uint32_t from = wav.layout.nSampleRate;
    std::vector<WavMarker> kept;
    for (WavMarker marker : markers.markers) {
        // Both ends are moved before the length test, because totalFrames counts frames at the
        // context's rate. A marker ending exactly at totalFrames is kept.
        marker.firstFrame = AtRate(marker.firstFrame, from, context.sampleRate);
        marker.endFrame = AtRate(marker.endFrame, from, context.sampleRate);
        if (marker.endFrame > context.totalFrames) {
            markers.notes.push_back("the marker at " + PointText(marker, context.sampleRate) +
                                    " lies past the end of the source's data: passed over");
            continue;
        }
        kept.push_back(std::move(marker));
    }
    markers.markers = std::move(kept);
    return markers;
}

bool IsWavFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        // A file that can not be opened counts as no WAV file, so the text reader goes on to meet
        // it and report the error.
        return false;
    }
    unsigned char head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    (void)std::fclose(file);
    // Passing the count read lets a file shorter than twelve bytes be judged by what it has.
    return LooksLikeWav(head, got);
}

Parsed<CutList> ReadAnyCutListFile(const std::string& path, const CutListContext& context) {
    if (!IsWavFile(path)) {
        return ReadCutListFile(path, context);
    }
    const Parsed<WavMarkers> markers = ReadWavFileMarkers(path, context);
    if (!markers) {
        return markers.Error();
    }
    return CutListOfMarkers(*markers, context);
}

Parsed<WavMarkers> ReadListMarkers(const std::string& path, const CutListContext& context) {
    if (IsWavFile(path)) {
        return ReadWavFileMarkers(path, context);
    }
    const Parsed<std::string> bytes = ReadListFileBytes(path);
    if (!bytes) {
        return bytes.Error();
    }
    const std::string text = DecodeListText(*bytes);
    // The whole list is parsed even when its labels are read again below, so a bad line is refused
    // here with the parser's own error.
    const Parsed<CutList> list = ReadCutList(*bytes, context);
    if (!list) {
        return list.Error();
    }
    WavMarkers markers;
    markers.notes = list->notes;
    // A label file may mix points and regions. MarkersOfPieces would make one choice for the whole
    // list, so the labels are taken from the text instead.
    if (list->kind == CutListKind::kLabels) {
        markers.markers = LabelsAsMarkers(text, context);
    } else {
        markers.markers = MarkersOfPieces(list->pieces, context.totalFrames);
    }
    return markers;
}

}  // namespace korvane
