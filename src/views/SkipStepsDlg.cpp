/*
 * Holds the dialog for a number of steps to skip and the parser that both step dialogs use to
 * check their edit field. Ok passes the typed text through ReadStepCount and stores the result in
 * Steps before closing; a refused text keeps the dialog open.
 */
#include "views/SkipStepsDlg.h"

#include "platform/UserDialogs.h"

#include <QLineEdit>

#include <charconv>
#include <string>

namespace zorv {

namespace {

const DialogTemplate SkipStepsTemplate{
    QStringLiteral("SkipStepsDlg"),
    QStringLiteral("Skip the first steps"),
    {30, 30, 180, 50},
    true,
    {
        // Wide enough for the whole text in the usual fonts.
        {NoId, ControlKind::Label, QStringLiteral("Steps not drawn at the start:"), {6, 8, 112, 8}},
        {SkipStepsDlg::IdSteps,
         ControlKind::Edit,
         QStringLiteral("0"),
         {122, 6, 52, 12},
         ControlStyle::Bordered},
        {IdOk, ControlKind::DefaultPushButton, QStringLiteral("OK"), {40, 30, 40, 14}},
        {IdCancel, ControlKind::PushButton, QStringLiteral("Cancel"), {100, 30, 40, 14}},
    },
};

} // namespace

std::optional<int64_t> ReadStepCount(const QString& text, int64_t least) {
    // from_chars skips no leading blanks, so they are trimmed first. The pointers below point into
    // bytes, which must outlive the check.
    const std::string bytes = text.trimmed().toStdString();
    int64_t number = 0;
    const char* last = bytes.data() + bytes.size();
    const auto [end, error] = std::from_chars(bytes.data(), last, number);
    // end != last refuses trailing characters, as in "12a" or "1e3"; error also covers a number
    // too large for int64_t.
    if (bytes.empty() || error != std::errc() || end != last || number < least)
        return std::nullopt;
    return number;
}

SkipStepsDlg::SkipStepsDlg(QWidget* parent, int64_t steps)
    : TemplateDialog(SkipStepsTemplate, parent), Steps(steps) {}

void SkipStepsDlg::SetupWindow() {
    SetControlText(IdSteps, QString::number(Steps));
}

void SkipStepsDlg::Ok() {
    const std::optional<int64_t> number = ReadStepCount(ControlText(IdSteps), 0);
    if (!number) {
        ShowMessageBox(this, SkipStepsMessage, BoxIcon::Exclamation);
        if (QLineEdit* edit = Edit(IdSteps))
            edit->setFocus();
        return;
    }
    Steps = *number;
    EndDialog(IdOk);
}

} // namespace zorv
