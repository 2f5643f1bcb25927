/*
 * Turns markers and cut plans into text and returns it as strings, leaving the printing to the
 * caller. Label files and dry runs share one conversion from frames to seconds, and both JSON
 * lists pass their texts through the same escaping. The lists are built by hand, with the
 * separator written before each object, so no comma trails the last one.
 */
#include "cli/MarkersOutput.h"

#include <array>
#include <cstdio>

#include "engine/Times.h"

namespace korvane::cli {

namespace {

// Splits whole microseconds with integer arithmetic, so no floating-point rounding comes in:
// 1,500,000 microseconds give "1.500000", and 2,000,042 give "2.000042". The zero padding matters,
// as 42 without it would read as .42.
std::string Seconds(std::int64_t frame, std::uint32_t rate) {
    const std::int64_t micros = FrameToMicroseconds(frame, rate);
    std::array<char, 48> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%lld.%06lld",
                                     static_cast<long long>(micros / 1'000'000),
                                     static_cast<long long>(micros % 1'000'000));
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

// A label on one line of a label file: tabs and line breaks as spaces.
std::string OneField(std::string text) {
    // A tab would begin another field and a line break another record, so each becomes one space;
    // a CR LF pair becomes two.
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the unsigned value prevents that.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            std::array<char, 8> escaped{};
            (void)std::snprintf(escaped.data(), escaped.size(), "\\u%04x", byte);
            out += escaped.data();
        } else {
            // Bytes from 0x80 up are copied as they are, so UTF-8 text stays intact.
            out += c;
        }
    }
    return out + "\"";
}

std::string MarkersLabelText(const std::vector<WavMarker>& markers, std::uint32_t sampleRate) {
    std::string text;
    for (const WavMarker& marker : markers) {
        text += Seconds(marker.firstFrame, sampleRate) + "\t" +
                Seconds(marker.endFrame, sampleRate) + "\t" + OneField(marker.label) + "\n";
    }
    return text;
}

// Positions are frame numbers here, not seconds, so no sample rate is needed. An empty list gives
// an opening and a closing bracket on two lines, which is still valid JSON.
std::string MarkersJson(const std::vector<WavMarker>& markers) {
    std::string text = "[";
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const WavMarker& marker = markers[i];
        text += std::string(i == 0 ? "\n" : ",\n") +
                "  {\"start\": " + std::to_string(marker.firstFrame) +
                ", \"end\": " + std::to_string(marker.endFrame) +
                ", \"label\": " + JsonString(marker.label) +
                ", \"note\": " + JsonString(marker.note) + "}";
    }
    return text + "\n]\n";
}

std::string DryRunJson(const CutPlan& plan, std::uint32_t sampleRate,
                       const std::vector<SnapShift>* shifts) {
    std::string text = "[";
    for (std::size_t i = 0; i < plan.pieces.size(); ++i) {
        const PlannedPiece& piece = plan.pieces[i];
        // Pieces are numbered from 1, while the index into the plan and the shifts starts at 0.
        // The times are written without quotes and so are JSON numbers.
        text += std::string(i == 0 ? "\n" : ",\n") + "  {\"number\": " + std::to_string(i + 1) +
                ", \"first_frame\": " + std::to_string(piece.firstFrame) +
                ", \"end_frame\": " + std::to_string(piece.endFrame) +
                ", \"start\": " + Seconds(piece.firstFrame, sampleRate) +
                ", \"end\": " + Seconds(piece.endFrame, sampleRate) +
                ", \"output\": " + JsonString(piece.outputPath) +
                ", \"label\": " + JsonString(piece.label);
        // The size test keeps the index inside a list of shifts shorter than the plan; such pieces
        // simply lack the two moved fields.
        if (shifts != nullptr && i < shifts->size()) {
            text += ", \"first_moved\": " + std::to_string((*shifts)[i].first) +
                    ", \"end_moved\": " + std::to_string((*shifts)[i].end);
        }
        text += "}";
    }
    return text + "\n]\n";
}

}  // namespace korvane::cli
