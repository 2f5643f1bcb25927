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

const std::vector<std::string>& CueSheets() {
    static const std::vector<std::string> sheets = {
        "REM GENRE Rock\nPERFORMER \"The Band\"\nTITLE \"Greatest\"\nFILE \"Album.wav\" WAVE\n"
        "  TRACK 01 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:02:00\n  TRACK 02 AUDIO\n"
        "    TITLE \"Second\"\n    PERFORMER \"Guest\"\n    INDEX 01 03:00:10\n"
        "  track 03 audio\n    title Unquoted\n    index 01 05:30:74\n",
        // Gaps: track 1's at the start, others between tracks.
        "FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 00 00:00:00\n    INDEX 01 00:00:32\n"
        "  TRACK 02 AUDIO\n    INDEX 00 02:58:00\n    INDEX 01 03:00:00\n  TRACK 03 AUDIO\n"
        "    INDEX 01 05:00:00\n",
        // Two FILEs, a gap at the end of the first whose track starts in the second.
        "FILE \"Side A.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n"
        "    INDEX 01 00:04:00\n  TRACK 03 AUDIO\n    INDEX 00 00:08:00\n"
        "FILE \"sub/Side B.wav\" WAVE\n    INDEX 01 00:00:00\n  TRACK 04 AUDIO\n"
        "    INDEX 01 00:10:00\n",
        "\xEF\xBB\xBF"
        "FILE \"Album.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Caf\xC3\xA9\"\r\n"
        "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    INDEX 01 00:00:01\r\n",
        "FILE \"Album.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"Caf\xE9 \x80\"\n"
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
