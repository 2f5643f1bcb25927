// Seeds for the cut-list fuzzers: time spellings of every form (and broken ones), cue sheets with
// gaps, several FILE lines, a byte order mark and Windows-1252 text, label files of points and
// regions, and plain lists; each list behind headers of several rates, gap modes and sources.

#include "tests/fuzz/CutListSeeds.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace korvane::fuzz {

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The header CutListCheck.h reads: rate index, mode and source and frame size, frames.
std::string Header(std::uint8_t rate, std::uint8_t modes, std::uint32_t frames) {
    std::string header{static_cast<char>(rate), static_cast<char>(modes)};
    for (int shift = 0; shift < 32; shift += 8) {
        header.push_back(static_cast<char>(frames >> shift & 0xFF));
    }
    return header;
}

const std::vector<std::string>& Spellings() {
    static const std::vector<std::string> spellings = {"0",
                                                       "1.5",
                                                       "1.000000001",
                                                       "2.00006249999999999999",
                                                       "1:30",
                                                       "1:30.25",
                                                       "90:00",
                                                       "1:00:00",
                                                       "100:59:59.999",
                                                       "123s",
                                                       "end",
                                                       "END",
                                                       "-1",
                                                       "0:-1:61",
                                                       "1:60",
                                                       "1.",
                                                       ".5",
                                                       "1:2:3:4",
                                                       "99999999999999999999",
                                                       "9223372036854775807s",
                                                       "1,5"};
    return spellings;
}

// Text with its line ends as CR LF.
std::string CrLf(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out.push_back('\r');
        }
        out.push_back(c);
    }
    return out;
}

const std::vector<std::string>& CueSheets() {
    static const std::vector<std::string> sheets = {
        R"(REM GENRE Rock
PERFORMER "The Band"
TITLE "Greatest"
FILE "Album.wav" WAVE
  TRACK 01 AUDIO
    TITLE "Intro"
    INDEX 01 00:02:00
  TRACK 02 AUDIO
    TITLE "Second"
    PERFORMER "Guest"
    INDEX 01 03:00:10
  track 03 audio
    title Unquoted
    index 01 05:30:74
)",
        // Gaps: track 1's at the start, another between tracks.
        R"(FILE "Album.wav" WAVE
  TRACK 01 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:00:32
  TRACK 02 AUDIO
    INDEX 00 02:58:00
    INDEX 01 03:00:00
  TRACK 03 AUDIO
    INDEX 01 05:00:00
)",
        // Two FILEs, a gap at the end of the first whose track starts in the second.
        R"(FILE "Side A.wav" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:04:00
  TRACK 03 AUDIO
    INDEX 00 00:08:00
FILE "sub/Side B.wav" WAVE
    INDEX 01 00:00:00
  TRACK 04 AUDIO
    INDEX 01 00:10:00
)",
        std::string("\xEF\xBB\xBF") +
            CrLf(std::string(
                     "FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Caf\xC3\xA9\"\n") +
                 "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    INDEX 01 00:00:01\n"),
        // Windows-1252: e acute and the euro sign.
        std::string("FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Caf\xE9 \x80\"\n") +
            "    INDEX 01 00:00:00\n",
        // Refused: out of order, a bad time, no INDEX 01.
        "TRACK 01 AUDIO\nINDEX 01 00:10:00\nTRACK 02 AUDIO\nINDEX 01 00:05:00\n",
        "TRACK 01 AUDIO\nINDEX 01 00:60:75\n",
        "TRACK 01 AUDIO\nTITLE x\n",
    };
    return sheets;
}

const std::vector<std::string>& Lists() {
    static const std::vector<std::string> lists = {
        "1.5\t1.5\tVerse\r\n\\\t100.0\t2000.0\r\n3,25\t3,25\tChorus\r\n",
        "1.000000\t2.000000\tA\n2\t4.5\tB\n6\t7\tC\n8\t8\tPoint\n",
        "1\t2\tA\n1.5\t3\tB\n",
        "# positions\n\n0:30\tIntro\n  1:00.5 \t Verse one \n4410s\nend\n",
        "0\n0.5\n1\n",
        "10\n5\n",
    };
    return lists;
}

}  // namespace

void WriteCutListSeeds(const std::filesystem::path& folder) {
    for (const char* target : {"times", "cuesheet", "labels"}) {
        std::filesystem::create_directories(folder / target);
    }
    const auto& spellings = Spellings();
    for (std::size_t i = 0; i < spellings.size(); ++i) {
        const char rate = static_cast<char>(i % 8);
        Write(folder / "times" / ("seed-" + std::to_string(i)), rate + spellings[i]);
    }
    // Ten minutes at 44.1 kHz in 4-byte frames, then other rates, modes, sources and lengths.
    const std::vector<std::string> headers = {
        Header(0, 0x30, 600 * 44100), Header(1, 0x05, 600 * 48000), Header(0, 0x12, 26460000),
        Header(2, 0x09, 8000 * 30),   Header(7, 0x00, 1000),        Header(0, 0x00, 0)};
    const auto& sheets = CueSheets();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        for (std::size_t h = 0; h < headers.size(); ++h) {
            if (h < 3 || h % 3 == i % 3) {
                Write(folder / "cuesheet" / ("seed-" + std::to_string(i) + "-" + std::to_string(h)),
                      headers[h] + sheets[i]);
            }
        }
    }
    const auto& lists = Lists();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        for (std::size_t h = 0; h < headers.size(); ++h) {
            if (h < 3 || h % 3 == i % 3) {
                Write(folder / "labels" / ("seed-" + std::to_string(i) + "-" + std::to_string(h)),
                      headers[h] + lists[i]);
            }
        }
    }
}

}  // namespace korvane::fuzz
