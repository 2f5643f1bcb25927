#pragma once

// The window's piece names.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

// The file name of piece i (no folder): the source's file name (what follows the last "/" or "\")
// cut at its last ".", then "%s_%d.wav".
std::string MakePieceName(std::string_view sourcePath, std::int32_t i);

}  // namespace korvane
