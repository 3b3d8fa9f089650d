#include "views/AboutDlg.h"

#include "platform/Cp1251.h"
#include "platform/DialogTemplate.h"
#include "platform/SystemFigures.h"

#include <QLabel>
#include <QPushButton>

namespace zorv {

namespace {

// "AboutDlg". Control 105 stands where the resource has its fixed version line, so that the
// box shows the version the program really has.
const DialogTemplate AboutTemplate{
    "AboutDlg",
    "О системе",
    34,
    27,
    146,
    141,
    {
        {-1, ControlKind::Icon, "AMainWinIco", 11, 10, 20, 20},
        {-1, ControlKind::CentredText, "ZORV II", 54, 6, 74, 8},
        {AboutDlg::ModeId, ControlKind::CentredText, "386 Enhanced Mode", 12, 97, 116, 8},
        {-1, ControlKind::CentredText, "User Resources", 8, 107, 76, 8},
        {AboutDlg::UserResourcesId, ControlKind::RightText, "xx %", 97, 107, 21, 8},
        {-1, ControlKind::CentredText, "Free memory", 8, 127, 76, 8},
        {AboutDlg::FreeMemoryId, ControlKind::RightText, "xxxxxxxx", 95, 127, 36, 8},
        {-1, ControlKind::CentredText, "GDI Resources", 8, 117, 76, 8},
        {AboutDlg::GdiResourcesId, ControlKind::RightText, "xx %", 97, 117, 21, 8},
        {-1, ControlKind::GroupBox, "", 35, -2, 108, 50},
        {1, ControlKind::DefaultPushButton, "OK", 7, 30, 24, 14},
        {-1, ControlKind::GroupBox, "", 4, 92, 138, 44},
        {AboutDlg::VersionId, ControlKind::CentredText, "Version 0.02 (12 Apr 1997)", 39, 16, 100,
         8},
        {2, ControlKind::PushButton, "", 152, 67, 24, 14},
    },
};

} // namespace

QString ModeText(bool enhancedMode) {
    return enhancedMode ? QStringLiteral("386 Enhanced Mode") : QStringLiteral("Standard Mode");
}

QString FreeMemoryText(uint64_t freeBytes) {
    return QString::number(freeBytes / 1024) + QStringLiteral(" K");
}

QString PercentText(int percent) {
    return QString::number(percent) + QStringLiteral(" %");
}

AboutDlg::AboutDlg(QWidget* parent, const std::string& version)
    : QDialog(parent), Version(version.substr(0, 255)) {
    BuildDialog(*this, AboutTemplate);
    connect(findChild<QPushButton*>(ControlName(1)), &QPushButton::clicked, this, &QDialog::accept);
    connect(findChild<QPushButton*>(ControlName(2)), &QPushButton::clicked, this, &QDialog::reject);
    SetUp(ReadSystemFigures());
}

// The figures are read once, when the box opens.
void AboutDlg::SetUp(const SystemFigures& figures) {
    auto setText = [this](int id, const QString& text) {
        if (auto* label = findChild<QLabel*>(ControlName(id)))
            label->setText(text);
    };
    setText(ModeId, ModeText(figures.EnhancedMode));
    setText(FreeMemoryId, FreeMemoryText(figures.FreeMemoryBytes));
    setText(UserResourcesId, PercentText(figures.FreeUserPercent));
    setText(GdiResourcesId, PercentText(figures.FreeGdiPercent));
    setText(VersionId, QStringLiteral("Version ") + Cp1251ToUnicode(Version));
}

QString AboutDlg::ControlText(int id) const {
    const auto* label = findChild<QLabel*>(ControlName(id));
    return label != nullptr ? label->text() : QString();
}

bool AboutDlg::event(QEvent* event) {
    if (DispatchMessageEvent(event))
        return true;
    return QDialog::event(event);
}

} // namespace zorv
