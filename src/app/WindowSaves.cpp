/*
 * Runs one save from question to failure box: the kind picks the dialog's texts, the dialog gives
 * a file, and the caller's function writes it. A cancelled dialog ends it before anything is
 * written.
 */
#include "app/WindowSaves.h"

#include "platform/UserDialogs.h"

namespace zorv {

namespace {

struct KindText {
    const char* Name;   // in the title
    const char* Filter; // the filter's name
    const char* Ending; // without the dot
};

// Indexed by the value of SavedKind, so the rows must keep the order of that enum.
constexpr KindText Kinds[] = {{"PNG", "PNG pictures *.png", "png"},
                              {"SVG", "SVG pictures *.svg", "svg"},
                              {"CSV", "CSV files *.csv", "csv"}};

} // namespace

bool SaveFileAs(QWidget* owner, SavedKind kind, const QString& what,
                const std::function<std::optional<QString>(const QString& file)>& save) {
    const KindText& text = Kinds[static_cast<int>(kind)];
    const QString ending = QString::fromLatin1(text.Ending);
    const std::optional<QString> file = Dialogs().ChooseSaveFile(
        {owner,
         QStringLiteral("Save ") + what + QStringLiteral(" as ") + QString::fromLatin1(text.Name),
         {{QString::fromLatin1(text.Filter), QStringLiteral("*.") + ending},
          {QStringLiteral("All files *.*"), QStringLiteral("*.*")}},
         QString(),
         ending});
    if (!file)
        return false;
    // An empty optional means the file was written; a text is the failure to show.
    const std::optional<QString> failure = save(*file);
    if (!failure)
        return true;
    ShowMessageBox(owner, *failure, BoxIcon::Exclamation);
    return false;
}

} // namespace zorv
