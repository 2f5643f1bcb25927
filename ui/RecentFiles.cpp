#include "ui/RecentFiles.h"

#include <algorithm>

namespace korvane {

namespace {

// Section "Recent", entries "file1" to "file10"; an empty entry ends the list.
constexpr const char* kSection = "Recent";

std::string EntryName(std::size_t index) {
    return "file" + std::to_string(index + 1);
}

}  // namespace

RecentFiles::RecentFiles(SettingsStore& settings) : m_settings(settings) {
    for (std::size_t i = 0; i < kMaximum; ++i) {
        std::string path = m_settings.GetProfileString(kSection, EntryName(i), "");
        if (path.empty()) {
            break;
        }
        if (std::find(m_paths.begin(), m_paths.end(), path) == m_paths.end()) {
            m_paths.push_back(std::move(path));
        }
    }
}

void RecentFiles::Add(const std::string& path) {
    std::erase(m_paths, path);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kMaximum) {
        m_paths.resize(kMaximum);
    }
    Write();
}

void RecentFiles::Remove(const std::string& path) {
    const std::size_t before = m_paths.size();
    std::erase(m_paths, path);
    if (m_paths.size() != before) {
        Write();
    }
}

void RecentFiles::Write() {
    // Every entry is written, the unused ones empty, so that a shorter list leaves no old ones.
    for (std::size_t i = 0; i < kMaximum; ++i) {
        m_settings.WriteProfileString(kSection, EntryName(i),
                                      i < m_paths.size() ? m_paths[i] : std::string());
    }
}

}  // namespace korvane
