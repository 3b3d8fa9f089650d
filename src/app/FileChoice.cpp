/*
 * Builds the open-file request for one kind of model file and shows it through the shared dialog
 * service. The kind selects a table row, which gives the title and the first filter; the text-file
 * and all-files filters are the same for every kind. The caller's name goes in as the initial name
 * and is overwritten only when a file was chosen.
 */
#include "app/FileChoice.h"

namespace zorv {

namespace {

struct KindTexts {
    FileKind Kind;
    const char* Title;
    const char* Description;
    const char* Pattern;
};

constexpr KindTexts KindTable[] = {
    {FileKind::Formulas, "Specify the file with formulas", "Formulas *.frm", "*.frm"},
    {FileKind::InitialValues, "Specify the file with initial values", "Initial values *.val",
     "*.val"},
    {FileKind::Bounds, "Specify the file with variables' bounds", "Bounds for variables *.bou",
     "*.bou"},
};

const KindTexts& TextsOf(FileKind kind) {
    for (const auto& texts : KindTable)
        if (texts.Kind == kind)
            return texts;
    // A kind without a row gets the formulas texts, so the returned reference is valid for any
    // value.
    return KindTable[0];
}

} // namespace

OpenFileRequest FileRequest(QWidget* owner, FileKind kind, const QString& name) {
    const KindTexts& texts = TextsOf(kind);
    OpenFileRequest request;
    request.Owner = owner;
    request.Title = QString::fromLatin1(texts.Title);
    request.Filters = {
        {QString::fromLatin1(texts.Description), QString::fromLatin1(texts.Pattern)},
        {QStringLiteral("Text files *.txt"), QStringLiteral("*.txt")},
        {QStringLiteral("All files *.*"), QStringLiteral("*.*")},
    };
    request.InitialName = name;
    // The default extension stays txt for all three kinds, whichever pattern the first filter has.
    request.DefaultExtension = QStringLiteral("txt");
    return request;
}

bool ChooseFile(QWidget* owner, FileKind kind, QString& name) {
    const std::optional<QString> chosen = Dialogs().ChooseOpenFile(FileRequest(owner, kind, name));
    if (!chosen)
        return false;
    name = *chosen;
    return true;
}

} // namespace zorv
