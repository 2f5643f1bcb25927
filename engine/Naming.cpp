// The window's piece names.

#include "engine/Naming.h"

#include <string>

#include "engine/Paths.h"

namespace korvane {

std::string MakePieceName(std::string_view sourcePath, std::int32_t i) {
    return StemOf(sourcePath) + "_" + std::to_string(i) + ".wav";
}

}  // namespace korvane
