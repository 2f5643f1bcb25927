#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/Settings.h"

namespace korvane::fakes {

// The settings store in memory. Values are kept by section and name; every write is recorded.
class FakeSettings : public SettingsStore {
  public:
    struct Write {
        std::string section;
        std::string entry;
        std::string value;
    };

    std::string company;  // what SetRegistryKey was given
    std::map<std::pair<std::string, std::string>, std::string> values;
    std::vector<Write> writes;
    std::vector<std::pair<std::string, std::string>> reads;
    bool writeSucceeds = true;

    // The writes into section, in order.
    std::vector<Write> WritesIn(std::string_view section) const {
        std::vector<Write> found;
        for (const Write& write : writes) {
            if (write.section == section) {
                found.push_back(write);
            }
        }
        return found;
    }
    // The stored value, or nullptr.
    const std::string* Find(std::string_view section, std::string_view entry) const;

    void SetRegistryKey(std::string_view companyName) override { company = companyName; }
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue) override;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) override;
};

}  // namespace korvane::fakes
