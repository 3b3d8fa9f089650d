/*
 * Searches a copy of the model for fixed points and cycles in the background and lists them in a
 * table. Start sets up Model and Search and hands the job to Work; the timer then calls Poll,
 * which waits for the end and moves Result and Model into Found and Shown. The table, the CSV and
 * a click on a row read only that second pair, so earlier points stay usable during a new search.
 * The job writes Result and Stopped, and Poll reads them only once Work has finished.
 */
#include "app/CyclesWindow.h"

#include "analysis/DoubleText.h"
#include "analysis/PeriodicPointRows.h"
#include "app/AnalysisWindowParts.h"
#include "app/ConstantsWindow.h"
#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/WindowSaves.h"
#include "model/FormulaSystem.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <fstream>
#include <new>

namespace zorv {

namespace {

// "LOW:HIGH", as --box reads it; nothing for a text that is not one.
std::optional<std::pair<double, double>> BoxOf(const QString& text) {
    const QStringList ends = text.trimmed().split(QLatin1Char(':'));
    // Exactly two parts: \"5\" and \"1:2:3\" are both refused.
    if (ends.size() != 2)
        return std::nullopt;
    bool lowOk = false;
    bool highOk = false;
    const double low = ends[0].trimmed().toDouble(&lowOk);
    const double high = ends[1].trimmed().toDouble(&highOk);
    if (!lowOk || !highOk || !std::isfinite(low) || !std::isfinite(high) || !(low < high))
        return std::nullopt;
    return std::pair{low, high};
}

QString Shortest(double value) {
    return QString::fromStdString(DoubleText(value));
}

} // namespace

// Base keeps the settings the dialog was opened with, and Result starts from it, so a setting
// without a field here passes through unchanged.
CyclesSettingsDialog::CyclesSettingsDialog(QWidget* parent, const CyclesSettings& settings)
    : QDialog(parent), Base(settings) {
    setWindowTitle(QStringLiteral("Cycles settings"));
    auto* form = new QFormLayout(this);
    MaxPeriod = new QSpinBox(this);
    MaxPeriod->setRange(1, 64);
    MaxPeriod->setValue(settings.MaxPeriod);
    Starts = new QSpinBox(this);
    // The range must come before the value: a new spin box ends at 99 and would cut a larger count
    // down to that.
    Starts->setRange(1, 100000000);
    Starts->setValue(static_cast<int>(settings.Starts));
    Box = new QLineEdit(this);
    Box->setPlaceholderText(QStringLiteral("the bounds, else -10:10"));
    if (settings.Box)
        Box->setText(Shortest(settings.Box->first) + QLatin1Char(':') +
                     Shortest(settings.Box->second));
    Orbits = new QCheckBox(QStringLiteral("Orbit &numbers, points orbit by orbit"), this);
    Orbits->setChecked(settings.Orbits);
    Threads = ThreadsField(this, settings.Threads);
    form->addRow(QStringLiteral("Largest &period"), MaxPeriod);
    form->addRow(QStringLiteral("&Starts"), Starts);
    form->addRow(QStringLiteral("&Box LOW:HIGH"), Box);
    form->addRow(Orbits);
    form->addRow(QStringLiteral("T&hreads"), Threads);
    Ok = AddOkAndCancel(*this, *form);
}

std::optional<CyclesSettings> CyclesSettingsDialog::Result() {
    CyclesSettings settings = Base;
    settings.MaxPeriod = MaxPeriod->value();
    settings.Starts = static_cast<std::size_t>(Starts->value());
    settings.Orbits = Orbits->isChecked();
    settings.Threads = static_cast<unsigned>(Threads->value());
    // An empty field is a valid answer that means no box, so the old box is dropped before the
    // text is looked at. A text that is no box, such as \"3:1\", sets Problem and gives no
    // settings at all.
    settings.Box.reset();
    if (!Box->text().trimmed().isEmpty()) {
        settings.Box = BoxOf(Box->text());
        if (!settings.Box) {
            Problem = QStringLiteral("The box must be LOW:HIGH with LOW below HIGH");
            return std::nullopt;
        }
    }
    return settings;
}

CyclesWindow::CyclesWindow(MainWindow& main) : Main(main) {
    setObjectName(QStringLiteral("CyclesWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("&Cycles"));
    SettingsAction =
        menu->addAction(QStringLiteral("S&ettings…"), this, [this] { ShowSettings(); });
    RecomputeAction = menu->addAction(QStringLiteral("&Recompute"), this, &CyclesWindow::Recompute);
    menu->addSeparator();
    CopyAction = menu->addAction(QStringLiteral("&Copy table"), this, &CyclesWindow::CopyTable);
    SaveCsvAction = menu->addAction(QStringLiteral("Save as CS&V…"), this, [this] { SaveCsv(); });
    layout->setMenuBar(bar);
    Table = new QTableWidget(this);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->verticalHeader()->hide();
    layout->addWidget(Table, 1);
    auto* bottom = new QHBoxLayout;
    Status = new QLabel(this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(Status, 1);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);
    connect(CancelButton, &QPushButton::clicked, this, &CyclesWindow::Cancel);
    // The column is ignored: a click on any cell of a row starts the run at that row's point.
    connect(Table, &QTableWidget::cellClicked, this, [this](int row, int) { StartRunAt(row); });
    Timer.setInterval(PollMilliseconds);
    connect(&Timer, &QTimer::timeout, this, &CyclesWindow::Poll);
    ShowPoints();
}

// The job uses this window's members through its captured pointer, so it is cancelled before they
// are destroyed.
CyclesWindow::~CyclesWindow() {
    Work.Cancel();
}

// The search is in double whatever the model's precision; the title says when the model, and so
// the start values a click sets, is in double too.
QString CyclesWindow::Title() const {
    // The model behind the points on show comes first, then the copy being searched, and the main
    // window's model only when there is neither.
    const FormulaSystem* model = Shown ? Shown.get() : Model ? Model.get() : Main.Model.get();
    return TitleText + QStringLiteral(": periods 1 to ") + QString::number(Settings.MaxPeriod) +
           (model && model->IsDouble() ? QStringLiteral(", double precision") : QString());
}

CyclesSettingsDialog* CyclesWindow::ShowSettings() {
    return ShowSettingsDialog(Dialog, new CyclesSettingsDialog(this, Settings),
                              [this](const CyclesSettings& settings) { Start(settings); });
}

// The search runs over a copy of the model taken now, as zorv-explore fixed searches the
// model its files give.
void CyclesWindow::Start(const CyclesSettings& settings) {
    // An earlier job reads Model and Search and writes Result, all of which are replaced below, so
    // it is cancelled first.
    Work.Cancel();
    Settings = settings;
    Failure.clear();
    if (!Main.Model) {
        Failure = QStringLiteral("No formulas loaded");
        ShowPoints();
        return;
    }
    // The job works on its own copy, so the main window can run or change its model meanwhile.
    Model = Main.Model->Copy();
    Search = FixedPointSettings{};
    Search.MaxPeriod = settings.MaxPeriod;
    Search.Starts = settings.Starts;
    Search.OrbitOrder = settings.Orbits;
    SetSearchBox(*Model, settings.Box, Search);
    Result.clear();
    Stopped = false;
    // The points come back as one list in Result, so the chunk callback is left unused. The lambda
    // refers to Model and Search as members, which therefore have to stay in place until the job
    // ends.
    Work.Start(settings.Threads, [this](const SweepControl& control, const DeliverChunk&) {
        SweepOutcome outcome;
        const std::atomic<bool>* stop = control.Stop;
        try {
            // The search calls the small lambda as it goes and gives up when it returns false,
            // which happens once the stop flag is set; Stopped then tells Poll that the list is
            // not complete.
            Result = FindPeriodicPoints(
                *Model, Search, control.Threads, [stop](std::size_t) { return !stop->load(); },
                &Stopped);
        } catch (const std::bad_alloc&) {
            // Running out of memory becomes a flag in the outcome, which Poll turns into a
            // message.
            outcome.OutOfMemory = true;
        }
        return outcome;
    });
    Timer.start();
    ShowPoints();
}

void CyclesWindow::Cancel() {
    Work.Cancel();
    // Polled at once, so that the status does not wait for the next tick.
    Poll();
}

void CyclesWindow::Poll() {
    if (!Work.Finished()) {
        ShowPoints();
        return;
    }
    Timer.stop();
    // Model is set from Start until its outcome has been taken here, so a later Poll only redraws.
    // A Cancel that comes after the points were taken finds no Model and leaves them alone.
    if (Model) {
        // A failed or cancelled search changes only the status text; Found and Shown keep the last
        // complete result.
        if (Work.OutOfMemory())
            Failure = QStringLiteral("Not enough memory for this search");
        else if (Stopped || Work.Cancelled())
            Failure = QStringLiteral("Cancelled: no points");
        else {
            // The two move together, because the rows are written with the variable count and
            // names of the model they were found in.
            Found = std::move(Result);
            Shown = std::move(Model);
        }
        Result.clear();
        Model.reset();
    }
    ShowPoints();
}

// Blocks until the job ends, then takes the outcome by the same path as the timer.
void CyclesWindow::WaitForResults() {
    Work.Wait();
    Poll();
}

void CyclesWindow::ShowPoints() {
    setWindowTitle(Title());
    CancelButton->setEnabled(Work.Running());
    if (Work.Running())
        Status->setText(QStringLiteral("Searching…"));
    else if (!Failure.isEmpty())
        Status->setText(Failure);
    else
        Status->setText(QStringLiteral("%1 points").arg(Found.size()));
    // During a search the old rows stay in the table, and before the first result there is no
    // model to make a header from.
    if (Work.Running() || !Shown)
        return;
    // The table shows the CSV's fields, so that what is seen is what is saved.
    const QString header =
        QString::fromStdString(PeriodicPointHeader(*Shown, Settings.Orbits)).trimmed();
    const QStringList columns = header.split(QLatin1Char(','));
    Table->clear();
    Table->setColumnCount(static_cast<int>(columns.size()));
    QStringList labels;
    for (const QString& column : columns)
        labels << Cp1251ToUnicode(column.toStdString());
    Table->setHorizontalHeaderLabels(labels);
    Table->setRowCount(static_cast<int>(Found.size()));
    for (std::size_t k = 0; k < Found.size(); ++k) {
        // trimmed takes off the row's line end, so it does not end up in the last cell.
        const QStringList fields =
            QString::fromStdString(PeriodicPointRow(Found[k], Shown->VarCount, Settings.Orbits))
                .trimmed()
                .split(QLatin1Char(','));
        for (int c = 0; c < fields.size(); ++c)
            Table->setItem(static_cast<int>(k), c, new QTableWidgetItem(fields[c]));
    }
    Table->resizeColumnsToContents();
}

// Empty until a search has completed; a completed search without points gives the header alone.
std::string CyclesWindow::CsvText() const {
    if (!Shown)
        return {};
    std::string text = PeriodicPointHeader(*Shown, Settings.Orbits);
    for (const PeriodicPoint& point : Found)
        text += PeriodicPointRow(point, Shown->VarCount, Settings.Orbits);
    return text;
}

// As values lines would set them, one per variable; the run starts again with the last.
void CyclesWindow::StartRunAt(int row) {
    // The points may outlive the main window's model, so that is checked as well as the row.
    if (!Shown || row < 0 || static_cast<std::size_t>(row) >= Found.size() || !Main.Model)
        return;
    const PeriodicPoint& point = Found[static_cast<std::size_t>(row)];
    // State counts from 0 and VarNames from 1, so State[0] goes to VarNames[1].
    for (std::size_t i = 0; i < point.State.size(); ++i)
        Main.SetValueLine(Shown->VarNames[i + 1] + "=" + DoubleText(point.State[i]));
    // Rebuilds the lines of the constants window, if there is one, from the start values now in
    // force.
    if (Main.ConstantsList)
        Main.ConstantsList->ShowModel();
}

bool CyclesWindow::SaveCsv() {
    return SaveFileAs(this, SavedKind::Csv, QStringLiteral("the cycles"),
                      [&](const QString& file) { return SaveWholeFile(file, CsvText()); });
}

// Puts the same text on the clipboard that SaveCsv writes to a file.
void CyclesWindow::CopyTable() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromStdString(CsvText()));
}

} // namespace zorv
