#pragma once
// The program's resources by the names its windows and dialogs give them. They are shipped as
// Qt resources: bitmaps as ":/bitmaps/<name>.png" (resources/bitmaps.qrc), icons as
// ":/icons/<name>.png" (an .qrc of the window that owns them), help pages as ":/help/<page>".

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace zorv {

// A null pixmap when there is no bitmap of that name.
QPixmap LoadBitmapResource(const QString& name);
// A null icon when there is no icon of that name.
QIcon LoadIconResource(const QString& name);

} // namespace zorv
