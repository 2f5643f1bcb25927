#pragma once

// The files opened last, the latest first, kept in the settings store between runs.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Settings.h"

namespace korvane {

class RecentFiles {
  public:
    static constexpr std::size_t kMaximum = 10;

    explicit RecentFiles(SettingsStore& settings);

    const std::vector<std::string>& List() const { return m_paths; }
    // path goes first (once), the eleventh goes.
    void Add(const std::string& path);
    void Remove(const std::string& path);

  private:
    void Write();

    SettingsStore& m_settings;
    std::vector<std::string> m_paths;
};

}  // namespace korvane
