/*
 * Keeps the recent models and one folder per kind of file in the settings. Each function goes to
 * the settings directly and keeps no copy here.
 */
#include "app/UserSettings.h"

#include "platform/AppSettings.h"

#include <QFileInfo>

namespace zorv {

namespace {

const QString RecentKey = QStringLiteral("models/recent");

QString FolderKey(char kind) {
    return QStringLiteral("folders/") + QLatin1Char(kind);
}

} // namespace

QStringList RecentModels() {
    QStringList files = AppSettings().value(RecentKey).toStringList();
    while (files.size() > RecentModelLimit)
        files.removeLast();
    return files;
}

void RememberRecentModel(const QString& file) {
    const QString name = QFileInfo(file).absoluteFilePath();
    // An older entry of the same absolute path is taken out before the new one goes in front, so
    // reopening a file moves it up instead of listing it twice.
    QStringList files = RecentModels();
    files.removeAll(name);
    files.prepend(name);
    while (files.size() > RecentModelLimit)
        files.removeLast();
    AppSettings().setValue(RecentKey, files);
}

QString RememberedFolder(char kind) {
    return AppSettings().value(FolderKey(kind)).toString();
}

void RememberFolderOf(char kind, const QString& file) {
    AppSettings().setValue(FolderKey(kind), QFileInfo(file).absolutePath());
}

QString FolderStart(const QString& folder) {
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

} // namespace zorv
