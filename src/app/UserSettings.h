#pragma once
// What the workbench remembers between the simulator's sessions, in its settings
// (platform/AppSettings.h): the models opened last and a folder per kind of file.

#include <QString>
#include <QStringList>

namespace zorv {

inline constexpr int RecentModelLimit = 8;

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
