#pragma once
// What the simulator remembers between its sessions, in the user's settings under one
// organisation and application name: the models opened last and a folder per kind of file.
// Tests point QSettings at a folder of their own before the first use.

#include <QSettings>
#include <QString>
#include <QStringList>

namespace zorv {

inline const QString SettingsOrganization = QStringLiteral("Zorv");
inline const QString SettingsApplication = QStringLiteral("Zorv simulator");
inline constexpr int RecentModelLimit = 8;

// The user's settings of the simulator.
QSettings UserSettings();

// The formula files opened last, the newest first, at most RecentModelLimit.
QStringList RecentModels();
// The file goes to the front of the list (once).
void RememberRecentModel(const QString& file);

// The folder the last file of a kind ('f', 'v', 'b', 's' for sessions) came from or went to;
// empty before the first.
QString RememberedFolder(char kind);
void RememberFolderOf(char kind, const QString& file);
// The name a file dialog starts with to open in the folder: the folder and a slash, or empty
// for none.
QString FolderStart(const QString& folder);

} // namespace zorv
