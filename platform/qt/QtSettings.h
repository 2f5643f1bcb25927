#pragma once

#include <QString>

#include "platform/Settings.h"

namespace korvane::qt {

// The settings store: QSettings in its native form (an INI file on Linux) in the user's
// configuration folder: <organization>/<program name>.conf, values as "section/entry".
class QtSettingsStore : public SettingsStore {
  public:
    QtSettingsStore();

    void SetRegistryKey(std::string_view company) override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue) override;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) override;

    const QString& Application() const { return application_; }

  private:
    QString organization_;
    QString application_;
};

}  // namespace korvane::qt
