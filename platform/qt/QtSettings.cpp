/*
 * Keeps string settings in the platform's native per-user store through QSettings. Each read or
 * write opens its own QSettings object with the current organization, so SetRegistryKey affects
 * only the calls made after it.
 */
#include "platform/qt/QtSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include "platform/qt/QtTemplateForm.h"

namespace korvane::qt {

namespace {

// Section "View" and entry "Names" give "View/Names"; QSettings takes the slash as a group
// separator.
QString Key(std::string_view section, std::string_view entry) {
    return ToQString(section) + QLatin1Char('/') + ToQString(entry);
}

}  // namespace

// Only the last suffix is dropped: "tool.v2.exe" gives "tool.v2".
QtSettingsStore::QtSettingsStore()
    : application_(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()) {}

void QtSettingsStore::SetRegistryKey(std::string_view company) {
    organization_ = ToQString(company);
}

std::string QtSettingsStore::GetProfileString(std::string_view section, std::string_view entry,
                                              std::string_view defaultValue) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organization_, application_);
    const QVariant value = settings.value(Key(section, entry));
    // A store error, a missing entry and a value that is not convertible to text all give the
    // default.
    if (settings.status() != QSettings::NoError || !value.isValid() ||
        !value.canConvert<QString>()) {
        return std::string(defaultValue);
    }
    return value.toString().toStdString();
}

bool QtSettingsStore::WriteProfileString(std::string_view section, std::string_view entry,
                                         std::string_view value) {
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organization_, application_);
    settings.setValue(Key(section, entry), ToQString(value));
    // setValue may only cache the value; sync writes it now, so that status can report a failure.
    settings.sync();
    return settings.status() == QSettings::NoError && settings.isWritable();
}

}  // namespace korvane::qt
