#pragma once

// Paths split into folder and name, and joined again. A name may follow either '/' or '\' (the
// engine names pieces by the same rule), so a path written with backslashes still shows its name.

#include <string>
#include <string_view>

namespace korvane {

inline constexpr std::string_view kPathSeparators = "/\\";

// The part of path after its last separator; the whole path when it has none.
inline std::string FileNameOf(std::string_view path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// The folder that holds what path names, without a trailing separator: "/" for something in the
// root folder, "." when path names no folder.
inline std::string FolderOf(std::string_view path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    if (separator == std::string_view::npos) {
        return ".";
    }
    if (separator == 0) {
        return std::string(path.substr(0, 1));
    }
    return std::string(path.substr(0, separator));
}

// name inside folder: one separator between them whether or not folder ends with one. An empty
// folder leaves name as it is.
inline std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && kPathSeparators.find(joined.back()) == std::string_view::npos) {
        joined.push_back('/');
    }
    joined += name;
    return joined;
}

}  // namespace korvane
