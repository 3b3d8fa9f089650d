#include "app/UserSettings.h"

#include <QFileInfo>

namespace zorv {

namespace {

const QString RecentKey = QStringLiteral("models/recent");

QString FolderKey(char kind) {
    return QStringLiteral("folders/") + QLatin1Char(kind);
}

} // namespace

QSettings UserSettings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, SettingsOrganization,
                     SettingsApplication);
}

QStringList RecentModels() {
    QStringList files = UserSettings().value(RecentKey).toStringList();
    while (files.size() > RecentModelLimit)
        files.removeLast();
    return files;
}

void RememberRecentModel(const QString& file) {
    const QString name = QFileInfo(file).absoluteFilePath();
    QStringList files = RecentModels();
    files.removeAll(name);
    files.prepend(name);
    while (files.size() > RecentModelLimit)
        files.removeLast();
    UserSettings().setValue(RecentKey, files);
}

QString RememberedFolder(char kind) {
    return UserSettings().value(FolderKey(kind)).toString();
}

void RememberFolderOf(char kind, const QString& file) {
    UserSettings().setValue(FolderKey(kind), QFileInfo(file).absolutePath());
}

QString FolderStart(const QString& folder) {
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

} // namespace zorv
