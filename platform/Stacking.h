#pragma once

namespace korvane {

// Where a top-level window goes among the others, and whether it shows.
enum class WindowStacking {
    Topmost,  // shown, and kept above the windows that are not
    Normal,   // shown, among the other windows
    Hidden,   // hidden, among the other windows
    Raised,   // shown and raised, whether kept above the others or not
};

}  // namespace korvane
