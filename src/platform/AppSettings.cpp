/*
 * Holds one QSettings object for the whole process, made at the first request unless
 * UseSettingsFile came earlier; a later UseSettingsFile destroys the old object, so references to
 * it must not be kept.
 */
#include "platform/AppSettings.h"

#include <memory>

namespace zorv {

namespace {

std::unique_ptr<QSettings>& Current() {
    static std::unique_ptr<QSettings> settings;
    return settings;
}

} // namespace

QSettings& AppSettings() {
    std::unique_ptr<QSettings>& settings = Current();
    if (!settings)
        settings = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                               QStringLiteral("Zorv"), QStringLiteral("zorv"));
    return *settings;
}

void UseSettingsFile(const QString& path) {
    Current() = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

} // namespace zorv
