/*
 * Keeps settings in a map and logs the reads and writes made through the store's interface; Find
 * looks a value up without logging it.
 */
#include "tests/fakes/FakeSettings.h"

namespace korvane::fakes {

const std::string* FakeSettings::Find(std::string_view section, std::string_view entry) const {
    auto it = values.find({std::string(section), std::string(entry)});
    return it != values.end() ? &it->second : nullptr;
}

std::string FakeSettings::GetProfileString(std::string_view section, std::string_view entry,
                                           std::string_view defaultValue) {
    reads.emplace_back(section, entry);
    const std::string* value = Find(section, entry);
    return value != nullptr ? *value : std::string(defaultValue);
}

bool FakeSettings::WriteProfileString(std::string_view section, std::string_view entry,
                                      std::string_view value) {
    // Recorded before the outcome is decided, so a refused write still shows in writes while
    // values keeps what it had.
    writes.push_back(Write{std::string(section), std::string(entry), std::string(value)});
    if (!writeSucceeds) {
        return false;
    }
    values[{std::string(section), std::string(entry)}] = std::string(value);
    return true;
}

}  // namespace korvane::fakes
