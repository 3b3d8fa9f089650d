#pragma once
// The open-file dialog for the three model files: its title and filters by the kind of file.

#include "platform/UserDialogs.h"

#include <QString>

class QWidget;

namespace zorv {

enum class FileKind : char { Formulas = 'f', InitialValues = 'v', Bounds = 'b' };

// The request the dialog is shown with; the commands always pass an empty name.
OpenFileRequest FileRequest(QWidget* owner, FileKind kind, const QString& name);

// Asks for an existing file of that kind: true and its full name in name, or false when the
// user cancelled (name is then unchanged). The current directory is left as it was.
bool ChooseFile(QWidget* owner, FileKind kind, QString& name);

} // namespace zorv
