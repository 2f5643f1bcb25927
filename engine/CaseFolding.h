#pragma once

// Names that a folder which does not tell case apart (FAT and exFAT cards, ext4 casefold folders)
// takes for one: the folder is asked, and names are compared folded.

#include <string>
#include <string_view>

namespace korvane {

// The name with its letters folded to one case: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic letters, as UTF-8; other bytes as they stand. Two names that fold alike are one name
// to a folder that folds case (a few rarer letters are missed; the rename that never replaces
// still refuses those).
std::string FoldCase(std::string_view name);

// Whether the open folder takes names that differ only in case for one: a hidden probe file is
// made there and looked up by its name in the other case (free before it was made), then removed.
// False when the folder can not be asked (a probe can not be made there).
bool FolderFoldsCase(int folder);

}  // namespace korvane
