#pragma once
// Message boxes and the open-file dialog, behind one interface: the program shows them with
// Qt, and tests install an implementation that answers and records.

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace zorv {

enum class BoxIcon { None, Information, Exclamation, Stop, Question };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

// The caption shown by boxes that give none of their own.
inline const QString DefaultBoxCaption = QStringLiteral("Zorv");

struct MessageBoxRequest {
    QWidget* Owner = nullptr;
    QString Text;
    std::optional<QString> Caption; // none: DefaultBoxCaption; an empty text: an empty caption
    BoxIcon Icon = BoxIcon::None;
    BoxButtons Buttons = BoxButtons::Ok;
};

struct OpenFileRequest {
    QWidget* Owner = nullptr;
    QString Title;
    std::vector<std::pair<QString, QString>> Filters; // description, pattern; the first is selected
    QString InitialName;
    QString DefaultExtension; // added to a name typed without one
};

// The file to save to: the same fields; the file need not exist, and one that does is
// replaced after the user has agreed.
using SaveFileRequest = OpenFileRequest;

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    virtual BoxAnswer ShowMessage(const MessageBoxRequest& request) = 0;
    // The chosen existing file's full name, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseOpenFile(const OpenFileRequest& request) = 0;
    // The full name of the file to save to, or nothing when the user cancelled. Dialogs that
    // offer no such choice cancel.
    virtual std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) {
        return (void)request, std::nullopt;
    }
};

// The implementation in force: Qt's dialogs unless a test installed its own.
UserDialogs& Dialogs();
// Installs dialogs (not owned); nullptr restores Qt's.
void InstallDialogs(UserDialogs* dialogs);
// The dialogs a test installed, or nullptr.
UserDialogs* InstalledDialogs();

// One message box through the dialogs in force: ShowMessageBox(this, "No formulas loaded",
// BoxIcon::Exclamation). No caption means DefaultBoxCaption.
BoxAnswer ShowMessageBox(QWidget* owner, const QString& text, BoxIcon icon,
                         BoxButtons buttons = BoxButtons::Ok,
                         std::optional<QString> caption = std::nullopt);

} // namespace zorv
