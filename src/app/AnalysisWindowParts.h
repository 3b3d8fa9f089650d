#pragma once
// What the analysis windows (orbit diagram, parameter plane, cobweb, cycles) share: the fields
// and buttons of their settings dialogs, the reopening of a dialog, the history of settings
// that Back and Forward go through, and the picture items of their menus.

#include "platform/UserDialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class QComboBox;
class QSpinBox;
class QWidget;

namespace zorv {

class FormulaSystem;

// The shortest text of a value that reads back to it, as a field shows it.
QString ShortestText(double value);

// The names a sweep may vary: the constants, then the state variables' start values.
std::vector<std::string> VariedNames(const FormulaSystem& model);
// The state variables, in the model's order.
std::vector<std::string> StateNames(const FormulaSystem& model);

// A choice of names as the model spells them, `chosen` selected (else the first);
// ChosenName gives the selected name back in the model's spelling (empty when there is none).
QComboBox* NameChoice(QWidget* parent, const std::vector<std::string>& names,
                      const std::string& chosen);
std::string ChosenName(const QComboBox* box);

// The threads field: 0 is every core.
QSpinBox* ThreadsField(QWidget* parent, unsigned threads);

// OK and Cancel at the foot of a settings dialog: OK closes it only when the fields give
// settings (dialog.Result()), else a box tells dialog.Problem. Gives the OK button.
template <typename Dialog> QPushButton* AddOkAndCancel(Dialog& dialog, QFormLayout& form) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form.addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog] {
        if (dialog.Result())
            dialog.accept();
        else
            ShowMessageBox(&dialog, dialog.Problem, BoxIcon::Exclamation);
    });
    return buttons->button(QDialogButtonBox::Ok);
}

// A window's settings dialog, made anew in place of the one open and shown (not modal); the
// settings it gives on OK go to apply.
template <typename Dialog, typename Apply>
Dialog* ShowSettingsDialog(QPointer<Dialog>& open, Dialog* made, Apply apply) {
    delete open.data();
    open = made;
    made->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(made, &QDialog::accepted, made, [made, apply] {
        if (const auto settings = made->Result())
            apply(*settings);
    });
    made->show();
    return made;
}

// The settings computed, in order, and the one shown: new settings drop those after the one
// shown; Back and Forward move through them. Before any, the initial settings are shown.
template <typename Settings> class SettingsHistory {
public:
    const Settings& Shown() const { return Entries.empty() ? Initial : Entries[Position]; }
    void SetInitial(const Settings& settings) { Initial = settings; }
    void Add(const Settings& settings) {
        if (!Entries.empty())
            Entries.resize(Position + 1);
        Entries.push_back(settings);
        Position = Entries.size() - 1;
    }
    bool CanGoBack() const { return Position > 0; }
    bool CanGoForward() const { return Position + 1 < Entries.size(); }
    // False, with nothing changed, at the end.
    bool Back() { return CanGoBack() && (--Position, true); }
    bool Forward() { return CanGoForward() && (++Position, true); }

private:
    Settings Initial;
    std::vector<Settings> Entries;
    std::size_t Position = 0;
};

// The picture items of a window's menu: PNG, SVG where the build writes it, and the copy.
template <typename Window> void AddPictureActions(QMenu& menu, Window& window, bool svg) {
    window.SavePictureAction = menu.addAction(QStringLiteral("&Save picture as PNG…"), &window,
                                              [&window] { window.SavePicture(); });
    if (svg)
        window.SaveSvgAction = menu.addAction(QStringLiteral("Save picture as SV&G…"), &window,
                                              [&window] { window.SaveSvg(); });
    window.CopyAction = menu.addAction(QStringLiteral("&Copy picture"), &window,
                                       [&window] { window.CopyPicture(); });
}

} // namespace zorv
