#pragma once

// Paths taken apart and joined, by one rule for the whole program. A file name follows the last
// '/' or '\' (so a path written with backslashes, as in a cue sheet from another system, still
// shows its name); a folder is joined to a name with '/', the only separator of the file system.
// Standard library only and all inline, so that every layer may use them.

#include <algorithm>
#include <string>
#include <string_view>

namespace korvane {

inline constexpr std::string_view kPathSeparators = "/\\";

// The part of path after its last separator; the whole path when it has none.
inline std::string FileNameOf(std::string_view path) {
    const std::size_t separator = path.find_last_of(kPathSeparators);
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// The name the file system finds in the folder: the part of path after its last '/' (a '\' is
// part of a name there).
inline std::string EntryNameOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The file name of path without its extension: cut at its last '.', inside the file name only (a
// folder's dot never shortens it).
inline std::string StemOf(std::string_view path) {
    std::string name = FileNameOf(path);
    name.resize(std::min(name.size(), name.rfind('.')));
    return name;
}

// path with extension (".wav") added when its file name has none: no dot, or only a leading one.
inline std::string WithExtensionIfNone(std::string_view path, std::string_view extension) {
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    std::string result(path);
    if (dot == std::string::npos || dot == 0) {
        result += extension;
    }
    return result;
}

// The folder that holds what path names, without a trailing separator: "/" for something in the
// root folder, "." when path names no folder. Only '/' ends a folder here: this is where the file
// system will look.
inline std::string FolderOf(std::string_view path) {
    const std::size_t separator = path.rfind('/');
    if (separator == std::string_view::npos) {
        return ".";
    }
    if (separator == 0) {
        return std::string(path.substr(0, 1));
    }
    return std::string(path.substr(0, separator));
}

// name inside folder: one '/' between them whether or not folder ends with one. An empty folder
// leaves name as it is; JoinPath(folder, "") is the folder with a trailing '/'.
inline std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/') {
        joined.push_back('/');
    }
    joined += name;
    return joined;
}

}  // namespace korvane
