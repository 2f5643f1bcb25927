// Piece names and the window's time fields.

#include <string>

#include "engine/Engine.h"

namespace korvane {

std::int64_t HmsToSeconds(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
    return hours * 3600 + minutes * 60 + seconds;
}

std::string MakePieceName(std::string_view sourcePath, std::int32_t i) {
    // The last "." anywhere in the path, folder names included.
    std::string stem(sourcePath);
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) {
        stem.resize(dot);
    }
    const std::string numbered = stem + "_" + std::to_string(i) + ".wav";
    const auto separator = numbered.find_last_of("/\\");
    return separator == std::string::npos ? numbered : numbered.substr(separator + 1);
}

}  // namespace korvane
