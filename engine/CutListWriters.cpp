// Cut lists written from marks: a cue sheet and a label file.

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/CutListReading.h"
#include "engine/CutLists.h"
#include "engine/Paths.h"

namespace korvane {

using namespace cutlists;

namespace {

// Text for one field of a written list: the characters given (and control characters) as a
// space.
std::string Flattened(std::string_view text, std::string_view replaced, char with = ' ') {
    std::string out(text);
    for (char& c : out) {
        const auto byte = static_cast<std::uint8_t>(c);
        // Control characters become spaces whatever replacement was asked for, so a line break in
        // a title can't break the list's lines. Bytes from 0x80 up are left alone unless listed,
        // which keeps UTF-8 text whole.
        if (byte < 0x20 || byte == 0x7F) {
            c = ' ';
        } else if (replaced.find(c) != std::string_view::npos) {
            c = with;
        }
    }
    return out;
}

// A minute is 4500 cue frames: 10000 gives 133 seconds and 25 frames, written 02:13:25. Minutes
// are not wrapped into hours and may take more than two digits.
std::string CueTimeText(std::int64_t cueFrames) {
    std::array<char, 40> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%02lld:%02lld:%02lld",
                                     static_cast<long long>(cueFrames / kCueFramesPerSecond / 60),
                                     static_cast<long long>(cueFrames / kCueFramesPerSecond % 60),
                                     static_cast<long long>(cueFrames % kCueFramesPerSecond));
    return {buffer.data(), static_cast<std::size_t>(length)};
}

std::string TwoDigits(std::size_t number) {
    return (number < 10 ? "0" : "") + std::to_string(number);
}

}  // namespace

std::string WriteCueSheet(const std::vector<Mark>& marks, std::uint32_t sampleRate,
                          std::int64_t totalFrames, std::string_view sourcePath,
                          std::string_view albumTitle) {
    // The tracks are the pieces PiecesOfMarks would cut; marks it would refuse are left out.
    std::vector<Mark> starts;
    // Sound before the first mark becomes an untitled track of its own: marks at 100 and 500 give
    // tracks from 0, 100 and 500.
    if (marks.empty() || marks.front().frame > 0) {
        starts.push_back({0, {}});
    }
    for (const Mark& mark : marks) {
        // Starts must rise strictly, so a repeated or backward mark is dropped, as is one at the
        // very end, which would begin an empty track.
        if (mark.frame >= 0 && mark.frame < totalFrames &&
            (starts.empty() || mark.frame > starts.back().frame)) {
            starts.push_back(mark);
        }
    }
    std::string text;
    if (!albumTitle.empty()) {
        text += "TITLE \"" + Flattened(albumTitle, "\"", '\'') + "\"\n";
    }
    // A double quote inside the name would end the quoted field early, so it is written as an
    // apostrophe.
    text += "FILE \"" + Flattened(FileNameOf(sourcePath), "\"", '\'') + "\" WAVE\n";
    std::int64_t previous = -1;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::int64_t cueFrames = 0;
        if (sampleRate > 0) {
            // round(frame x 75 / rate), halves up; frames below 2^56 keep this inside 63 bits.
            const std::int64_t rate = sampleRate;
            const std::int64_t frame = starts[i].frame;
            // Whole seconds are converted apart from the rest to keep the products small. At
            // 44100, frame 66150 gives 75 + (22050 x 150 + 44100) / 88200 = 75 + 38 = 113, rounded
            // up from 112.5.
            cueFrames = frame / rate * kCueFramesPerSecond +
                        (frame % rate * kCueFramesPerSecond * 2 + rate) / (2 * rate);
        }
        // Marks closer than a 75th of a second can round to the same time, so the later one moves
        // on by one to keep the indexes rising. Starting previous at -1 lets the first track begin
        // at 0.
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

std::string WriteLabelFile(const std::vector<Mark>& marks, std::uint32_t sampleRate) {
    std::string text;
    const auto seconds = [sampleRate](std::int64_t frame) {
        const std::int64_t micros = FrameToMicroseconds(frame, sampleRate);
        std::array<char, 48> buffer{};
        // The fraction is padded to six digits: 1,050,000 microseconds must read 1.050000, not
        // 1.50000.
        const int length = std::snprintf(buffer.data(), buffer.size(), "%lld.%06lld",
                                         static_cast<long long>(micros / 1'000'000),
                                         static_cast<long long>(micros % 1'000'000));
        return std::string(buffer.data(), static_cast<std::size_t>(length));
    };
    // Unlike the cue sheet, this writes every mark in the order given, without dropping any.
    for (const Mark& mark : marks) {
        text.append(seconds(mark.frame)).append("\t");
        // A mark without an end repeats its start, which makes it a point and not a range.
        text.append(seconds(mark.end.value_or(mark.frame))).append("\t");
        text.append(Flattened(mark.label, "\t")).append("\n");
    }
    return text;
}

}  // namespace korvane
