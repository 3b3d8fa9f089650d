#pragma once
// The settings the simulator remembers between sessions, in one file of the user's
// configuration. Tests point it at a file of their own before anything reads it, so that no
// test ever reads or writes the user's settings.

#include <QSettings>
#include <QString>

namespace zorv {

// The settings; the user's own file unless UseSettingsFile named another.
QSettings& AppSettings();
// From now on the settings are kept in this file (an INI file).
void UseSettingsFile(const QString& path);

} // namespace zorv
