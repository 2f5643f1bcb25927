#pragma once

// The marks of each file, kept between runs in the user's data folder ($XDG_DATA_HOME/korvane,
// else ~/.local/share/korvane): one small text file per source, under the source's identity (its
// path, size and modification time), written whole under a temporary name and renamed into place.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Plan.h"

namespace korvane {

struct FileIdentity {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // nanoseconds of the file's modification time
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at path as it is now; nothing when it can not be read.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class MarksStore {
  public:
    // folder: where the marks are kept; empty keeps nothing.
    explicit MarksStore(std::string folder) : m_folder(std::move(folder)) {}
    // $XDG_DATA_HOME/korvane, else $HOME/.local/share/korvane; empty without either.
    static std::string DefaultFolder();

    enum class Found {
        None,     // nothing kept for the path
        Kept,     // the marks kept for the file as it is
        Changed,  // marks were kept for the path, but the file changed since
    };
    struct Loaded {
        Found found = Found::None;
        std::vector<Mark> marks;
    };
    Loaded Load(const FileIdentity& file) const;
    // Keeps marks for the file (none: forgets it); false when they could not be written.
    bool Save(const FileIdentity& file, const std::vector<Mark>& marks) const;

  private:
    std::string FileFor(const std::string& sourcePath) const;

    std::string m_folder;
};

}  // namespace korvane
