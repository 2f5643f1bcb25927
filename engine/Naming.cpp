// The window's piece names.

#include "engine/Naming.h"

#include <string>

namespace korvane {

std::string MakePieceName(std::string_view sourcePath, std::int32_t i) {
    // The extension is cut inside the file name only: a folder's dot never shortens it.
    const auto separator = sourcePath.find_last_of("/\\");
    std::string stem(separator == std::string_view::npos ? sourcePath
                                                         : sourcePath.substr(separator + 1));
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) {
        stem.resize(dot);
    }
    return stem + "_" + std::to_string(i) + ".wav";
}

}  // namespace korvane
