/*
 * Builds the about box from a fixed dialog template and fills its labels when the window is set
 * up. The system figures are turned into display texts by free functions that need no dialog, and
 * SetupWindow then writes those texts into the controls by id. Version, engine and precision come
 * from the constructor and are kept until then. The free-memory label is the one control whose
 * geometry may change, since its text can outgrow the template's width.
 */
#include "views/AboutDlg.h"

#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"
#include "platform/Cp1251.h"
#include "platform/SystemFigures.h"

#include <QLabel>

#include <algorithm>

namespace zorv {

namespace {

constexpr std::size_t MaxVersionCopy = 255;

// "AboutDlg". Control 105 stands where the resource has its fixed version line, so that the
// box shows the version the program really has; the cancel button lies outside the box.
const DialogTemplate AboutTemplate{
    QStringLiteral("AboutDlg"),
    QStringLiteral("О системе"),
    {34, 27, 146, 141},
    true,
    {
        {NoId, ControlKind::Icon, QStringLiteral("AMainWinIco"), {11, 10, 0, 0}},
        {NoId, ControlKind::CentredLabel, QStringLiteral("ZORV II"), {54, 6, 74, 8}},
        {AboutDlg::ModeId,
         ControlKind::CentredLabel,
         QStringLiteral("386 Enhanced Mode"),
         {12, 97, 116, 8}},
        {NoId, ControlKind::CentredLabel, QStringLiteral("User Resources"), {8, 107, 76, 8}},
        {AboutDlg::UserResourcesId,
         ControlKind::RightLabel,
         QStringLiteral("xx %"),
         {97, 107, 21, 8}},
        {NoId, ControlKind::CentredLabel, QStringLiteral("Free memory"), {8, 127, 76, 8}},
        {AboutDlg::FreeMemoryId,
         ControlKind::RightLabel,
         QStringLiteral("xxxxxxxx"),
         {95, 127, 36, 8}},
        {NoId, ControlKind::CentredLabel, QStringLiteral("GDI Resources"), {8, 117, 76, 8}},
        {AboutDlg::GdiResourcesId,
         ControlKind::RightLabel,
         QStringLiteral("xx %"),
         {97, 117, 21, 8}},
        {NoId, ControlKind::GroupBox, QString(), {35, -2, 108, 50}},
        {IdOk, ControlKind::DefaultPushButton, QStringLiteral("OK"), {7, 30, 24, 14}},
        {NoId, ControlKind::GroupBox, QString(), {4, 92, 138, 44}},
        {AboutDlg::VersionId,
         ControlKind::CentredLabel,
         QStringLiteral("Version 0.02 (12 Apr 1997)"),
         {39, 16, 100, 8}},
        {IdCancel, ControlKind::PushButton, QString(), {152, 67, 24, 14}},
        // Between the two boxes: which engine makes the steps.
        {AboutDlg::EngineId, ControlKind::CentredLabel, QString(), {4, 68, 138, 8}},
        // Beneath it: the arithmetic of the steps.
        {AboutDlg::PrecisionId, ControlKind::CentredLabel, QString(), {4, 78, 138, 8}},
    },
};

const QString Unknown = QStringLiteral("?");

} // namespace

// Integer division drops the remainder: 2047 bytes give "1 K", and anything below 1024 gives "0
// K". An absent figure gives "? K", so it stays distinct from a real zero.
QString FreeMemoryText(std::optional<long long> freeBytes) {
    return (freeBytes ? QString::number(*freeBytes / 1024) : Unknown) + QStringLiteral(" K");
}

QString PercentText(std::optional<int> percent) {
    return (percent ? QString::number(*percent) : Unknown) + QStringLiteral(" %");
}

// The values follow the member order of AboutReport: the free handles go to UserResources and the
// memory percentage to GdiResources. Reordering either side would put figures under the wrong
// captions, and the compiler would not notice, as all four are QString.
AboutReport ReportTexts(const SystemFigures& figures) {
    return {figures.SystemName.isEmpty() ? Unknown : figures.SystemName,
            PercentText(figures.FreeHandlesPercent), PercentText(figures.FreeMemoryPercent),
            FreeMemoryText(figures.FreeMemoryBytes)};
}

// The version is cut to MaxVersionCopy bytes while still a byte string, before SetupWindow
// converts it; an empty version is fine, as substr from 0 accepts it.
AboutDlg::AboutDlg(QWidget* parent, const std::string& version, EngineKind engine,
                   Precision precision)
    : TemplateDialog(AboutTemplate, parent), Version(version.substr(0, MaxVersionCopy)),
      Engine(engine), Real(precision) {}

// The figures are read once, when the box opens.
void AboutDlg::SetupWindow() {
    const AboutReport report = ReportTexts(ReadSystemFigures());
    SetControlText(ModeId, report.Mode);
    ShowFreeMemory(report.FreeMemory);
    SetControlText(UserResourcesId, report.UserResources);
    SetControlText(GdiResourcesId, report.GdiResources);
    SetControlText(VersionId, QStringLiteral("Version ") + Cp1251ToUnicode(Version));
    SetControlText(EngineId, EngineText(Engine));
    SetControlText(PrecisionId, PrecisionText(Real));
}

QString EngineText(EngineKind engine) {
    return QStringLiteral("Engine: ") + QString::fromLatin1(EngineKindName(engine));
}

QString PrecisionText(Precision precision) {
    // The name's length is passed along with its data, so the conversion does not depend on a
    // terminating zero.
    return QStringLiteral("Precision: ") +
           QString::fromLatin1(PrecisionName(precision).data(),
                               static_cast<qsizetype>(PrecisionName(precision).size()));
}

void AboutDlg::ShowFreeMemory(const QString& text) {
    SetControlText(FreeMemoryId, text);
    QLabel* label = Label(FreeMemoryId);
    // A figure is one line: wrapped, its unit would fall below the label's one line.
    label->setWordWrap(false);
    // Measured after the text is set and wrapping is off, so the hint is the width of the whole
    // line.
    const int needed = label->sizeHint().width();
    if (needed <= label->width())
        return;
    QRect place = label->geometry();
    // QRect::right() is left + width - 1, hence the + 1: a label at left 95, width 36 has right
    // 130, and needing 50 it moves to left 81 with right still 130. At 0 the growth stops, so a
    // still longer text gets less than it needs.
    place.setLeft(std::max(0, place.right() + 1 - needed));
    label->setGeometry(place);
}

} // namespace zorv
