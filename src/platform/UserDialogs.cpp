/*
 * Decides which dialogs the program gets and supplies the Qt ones. Callers go through Dialogs() or
 * ShowMessageBox, which pick the installed implementation if there is one and Qt's otherwise. The
 * installed pointer is shared by the whole program and not owned, so whoever installs an object
 * must take it out before destroying it.
 */
#include "platform/UserDialogs.h"

#include "platform/QtMessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace zorv {

namespace {

// "*.*" means every file, as it does on the system the program was designed for; here it
// would hide the names without a dot.
QString MatchingPattern(const QString& pattern) {
    return pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
}

class QtDialogs final : public UserDialogs {
public:
    BoxAnswer ShowMessage(const MessageBoxRequest& request) override {
        const int answer = MakeMessageBox(request)->exec();
        // However an OK box was closed, the answer is Ok. A Yes/No box counts as No for each
        // result but Yes.
        if (request.Buttons == BoxButtons::Ok)
            return BoxAnswer::Ok;
        return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    }

    std::optional<QString> ChooseOpenFile(const OpenFileRequest& request) override {
        return Choose(request, QFileDialog::AcceptOpen);
    }

    std::optional<QString> ChooseSaveFile(const SaveFileRequest& request) override {
        return Choose(request, QFileDialog::AcceptSave);
    }

private:
    static std::optional<QString> Choose(const OpenFileRequest& request,
                                         QFileDialog::AcceptMode mode) {
        // Qt reads the pattern from the brackets: "Formulas *.frm" with "*.frm" becomes "Formulas
        // *.frm (*.frm)". The entries are then joined by ";;", Qt's separator.
        QStringList filters;
        for (const auto& [description, pattern] : request.Filters)
            filters << QStringLiteral("%1 (%2)").arg(description, MatchingPattern(pattern));
        QFileDialog dialog(request.Owner, request.Title, QString(), filters.join(";;"));
        // Opening accepts existing files only; saving must also accept a name that is not there
        // yet.
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
        dialog.setAcceptMode(mode);
        dialog.setOption(QFileDialog::ReadOnly, false);
        // The description already names its pattern ("Formulas *.frm"): Qt would add it again.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        dialog.setDefaultSuffix(request.DefaultExtension);
        if (!filters.isEmpty())
            dialog.selectNameFilter(filters.front());
        if (!request.InitialName.isEmpty())
            dialog.selectFile(request.InitialName);
        // An accepted dialog with nothing selected counts as cancelled, which also keeps front()
        // below off an empty list.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return QFileInfo(dialog.selectedFiles().front()).absoluteFilePath();
    }
};

UserDialogs* Installed = nullptr;

} // namespace

UserDialogs& Dialogs() {
    // Made at the first call, also when another implementation is installed, and kept until the
    // program ends.
    static QtDialogs qtDialogs;
    return Installed != nullptr ? *Installed : qtDialogs;
}

void InstallDialogs(UserDialogs* dialogs) {
    Installed = dialogs;
}

// Gives nullptr, not Qt's dialogs, when none is installed. The value can be handed back to
// InstallDialogs later to restore the same state.
UserDialogs* InstalledDialogs() {
    return Installed;
}

BoxAnswer ShowMessageBox(QWidget* owner, const QString& text, BoxIcon icon, BoxButtons buttons,
                         std::optional<QString> caption) {
    // The braces follow the field order of MessageBoxRequest, where the caption comes before the
    // icon and buttons, unlike in the parameters.
    return Dialogs().ShowMessage({owner, text, std::move(caption), icon, buttons});
}

} // namespace zorv
