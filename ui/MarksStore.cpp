/*
 * Keeps marks in a line-based text file whose name is a hash of the source's path. A header comes
 * first, then the path, size and modification time, then one line per mark, so Load and Save must
 * agree on that order and on the escaping of labels. IdentityOf makes the key for both: the path
 * picks the file, while size and time tell whether the marks still fit the source. An empty folder
 * turns loading and saving off.
 */
#include "ui/MarksStore.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace korvane {

namespace {

constexpr const char* kHeader = "korvane marks 1";

// A label on one line: backslash, tab and line ends escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Undoes Escaped in one pass from the left, so an escaped backslash followed by a plain t stays
// those two characters and does not become a tab.
std::string Unescaped(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// A mark's line: frame TAB end (or -) TAB label; nothing for a line that is not one.
std::optional<Mark> ParseMarkLine(const std::string& line) {
    const std::size_t tab1 = line.find('\t');
    // A missing first tab is carried over as npos, so the one test below catches both cases. Later
    // tabs need no search, since Escaped leaves none in a label.
    const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) {
        return std::nullopt;
    }
    try {
        // stoll throws when a field has no number or one too large for its type; the catch below
        // turns either into no mark.
        Mark mark(std::stoll(line.substr(0, tab1)), Unescaped(line.substr(tab2 + 1)));
        const std::string end = line.substr(tab1 + 1, tab2 - tab1 - 1);
        if (end != "-") {
            mark.end = std::stoll(end);
        }
        return mark;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// 64-bit FNV-1a of the path, in hex: the kept file's name.
std::string HashName(const std::string& text) {
    std::uint64_t hash = 1469598103934665603ULL;
    for (const char c : text) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // give another name for the same path.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char name[17];
    (void)std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // lexically_normal works on the text alone: /a/./b/../c becomes /a/c, and symbolic links stay
    // unresolved. A time of 2 s and 5 ns gives 2000000005.
    return FileIdentity{
        error ? path : absolute.lexically_normal().string(), static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

std::string MarksStore::DefaultFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return std::string(data) + "/korvane";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/share/korvane";
    }
    return {};
}

std::string MarksStore::FileFor(const std::string& sourcePath) const {
    return m_folder + "/marks/" + HashName(sourcePath) + ".marks";
}

MarksStore::Loaded MarksStore::Load(const FileIdentity& file) const {
    if (m_folder.empty()) {
        return {};
    }
    std::ifstream in(FileFor(file.path));
    std::string header;
    std::string path;
    std::string size;
    std::string modified;
    if (!std::getline(in, header) || header != kHeader || !std::getline(in, path) ||
        !std::getline(in, size) || !std::getline(in, modified) || path != "path\t" + file.path) {
        return {};  // nothing kept, or kept for another path of the same name
    }
    // Tested only once the path has matched, so Changed is not reported for another source whose
    // path has the same hash.
    if (size != "size\t" + std::to_string(file.size) ||
        modified != "modified\t" + std::to_string(file.modified)) {
        return {Found::Changed, {}};
    }
    Loaded loaded{Found::Kept, {}};
    for (std::string line; std::getline(in, line);) {
        if (std::optional<Mark> mark = ParseMarkLine(line)) {
            loaded.marks.push_back(std::move(*mark));
        }
    }
    return loaded;
}

bool MarksStore::Save(const FileIdentity& file, const std::vector<Mark>& marks) const {
    if (m_folder.empty()) {
        return false;
    }
    const std::string target = FileFor(file.path);
    std::error_code error;
    if (marks.empty()) {
        // Removing a file that does not exist sets no error, so forgetting marks that were never
        // kept succeeds.
        std::filesystem::remove(target, error);
        return !error;
    }
    // The error is not tested here: without the folder the temporary file does not open, and Save
    // returns false there.
    std::filesystem::create_directories(m_folder + "/marks", error);
    std::ostringstream text;
    text << kHeader << "\npath\t" << file.path << "\nsize\t" << file.size << "\nmodified\t"
         << file.modified << '\n';
    for (const Mark& mark : marks) {
        text << mark.frame << '\t' << (mark.end ? std::to_string(*mark.end) : "-") << '\t'
             << Escaped(mark.label) << '\n';
    }
    // Whole or not at all: a run that stops half way leaves the kept marks as they were.
    const std::string temporary = target + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text.str();
        // Closing flushes what is still buffered, so a write that fails only then, as on a full
        // disk, is seen by the test below.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    std::filesystem::rename(temporary, target, error);
    return !error;
}

}  // namespace korvane
