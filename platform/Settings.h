#pragma once

#include <string>
#include <string_view>

namespace korvane {

// The per-user settings store: text values by section and name, kept under a company key and the
// application's name.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual void SetRegistryKey(std::string_view company) = 0;
    // A missing or unreadable value gives defaultValue.
    virtual std::string GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view defaultValue) = 0;
    // Returns false when the value could not be written.
    virtual bool WriteProfileString(std::string_view section, std::string_view entry,
                                    std::string_view value) = 0;
};

}  // namespace korvane
