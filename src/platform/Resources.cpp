/*
 * Turns a name into a resource path and loads it, testing an icon's path first.
 */
#include "platform/Resources.h"

#include <QFile>

namespace zorv {

QPixmap LoadBitmapResource(const QString& name) {
    return QPixmap(QStringLiteral(":/bitmaps/%1.png").arg(name));
}

QIcon LoadIconResource(const QString& name) {
    const QString path = QStringLiteral(":/icons/%1.png").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace zorv
