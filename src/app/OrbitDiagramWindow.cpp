/*
 * Sweeps one constant or start value over a range and draws the values a state variable takes at
 * each step of it. Settings come from the dialog, a drag or the history, and all of these end in
 * computing the current history entry anew. The sweep runs in the background over its own copy of
 * the model, while a timer polls how many values are delivered. Picture and CSV use just that
 * delivered part, so a running or cancelled sweep can be shown and saved. A short drag counts as a
 * click and sets the varied value in the live model.
 */
#include "app/OrbitDiagramWindow.h"

#include "analysis/FamilyPoints.h"
#include "analysis/OrbitRows.h"
#include "app/AnalysisWindowParts.h"
#include "app/ConstantsWindow.h"
#include "app/DragArea.h"
#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/PictureSvg.h"
#include "app/WindowSaves.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"
#include "model/RealText.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace zorv {

namespace {

// The double that the shortest text of a float reads back to, as a command line would give it.
double TextValue(float value) {
    // Widening the float 0.1 directly would give 0.10000000149...; going through its text "0.1"
    // gives the double nearest 0.1, so a zoomed range reads as it would be typed.
    return std::stod(RealText(value));
}

} // namespace

// The settings passed in fill the fields and are also kept as Base, from which Result starts.
OrbitSettingsDialog::OrbitSettingsDialog(QWidget* parent, const FormulaSystem& model,
                                         const OrbitDiagramSettings& settings)
    : QDialog(parent), Base(settings) {
    setWindowTitle(QStringLiteral("Orbit diagram settings"));
    auto* form = new QFormLayout(this);
    Varied = NameChoice(this, VariedNames(model), settings.Varied);
    From = new QLineEdit(ShortestText(settings.From), this);
    To = new QLineEdit(ShortestText(settings.To), this);
    Count = new QSpinBox(this);
    Count->setRange(1, 100000);
    Count->setValue(static_cast<int>(settings.Count));
    Plotted = NameChoice(this, StateNames(model), settings.Plotted);
    // The transient is a text field because its count may be larger than the int a spin box holds;
    // Result parses it as an unsigned 64-bit number.
    Transient = new QLineEdit(QString::number(settings.Transient), this);
    Record = new QSpinBox(this);
    Record->setRange(1, 1000000);
    Record->setValue(static_cast<int>(settings.Record));
    Threads = ThreadsField(this, settings.Threads);
    form->addRow(QStringLiteral("&Vary"), Varied);
    form->addRow(QStringLiteral("&From"), From);
    form->addRow(QStringLiteral("&To"), To);
    form->addRow(QStringLiteral("&Values"), Count);
    form->addRow(QStringLiteral("&Plot"), Plotted);
    form->addRow(QStringLiteral("T&ransient steps"), Transient);
    form->addRow(QStringLiteral("&Recorded steps"), Record);
    form->addRow(QStringLiteral("T&hreads"), Threads);
    Ok = AddOkAndCancel(*this, *form);
}

// The rules of `--vary NAME=FROM:TO:COUNT`: FROM below TO, or equal with one value.
std::optional<OrbitDiagramSettings> OrbitSettingsDialog::Result() {
    OrbitDiagramSettings settings = Base;
    bool fromOk = false;
    bool toOk = false;
    bool transientOk = false;
    settings.Varied = ChosenName(Varied);
    settings.From = From->text().trimmed().toDouble(&fromOk);
    settings.To = To->text().trimmed().toDouble(&toOk);
    settings.Count = static_cast<std::size_t>(Count->value());
    settings.Plotted = ChosenName(Plotted);
    settings.Transient = Transient->text().trimmed().toULongLong(&transientOk);
    settings.Record = static_cast<std::size_t>(Record->value());
    settings.Threads = static_cast<unsigned>(Threads->value());
    // A row range belongs to the diagram in which it was dragged. Settings accepted here go back
    // to rows fitted to the recorded values.
    settings.YRange.reset();
    if (settings.Varied.empty() || settings.Plotted.empty())
        Problem = QStringLiteral("The model has no constant or variable to vary and plot");
    else if (!fromOk || !toOk || !std::isfinite(settings.From) || !std::isfinite(settings.To))
        Problem = QStringLiteral("The range's ends must be numbers");
    else if (!(settings.From < settings.To) &&
             !(settings.From == settings.To && settings.Count == 1))
        Problem = QStringLiteral("The range's start must be below its end");
    else if (!transientOk)
        Problem = QStringLiteral("The transient steps must be a whole number");
    else
        return settings;
    return std::nullopt;
}

OrbitDiagramWindow::OrbitDiagramWindow(MainWindow& main) : Main(main) {
    setObjectName(QStringLiteral("OrbitDiagramWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("&Diagram"));
    SettingsAction =
        menu->addAction(QStringLiteral("S&ettings…"), this, [this] { ShowSettings(); });
    menu->addSeparator();
    BackAction = menu->addAction(QStringLiteral("&Back"), this, &OrbitDiagramWindow::Back);
    ForwardAction = menu->addAction(QStringLiteral("&Forward"), this, &OrbitDiagramWindow::Forward);
    menu->addSeparator();
    AddPictureActions(*menu, *this, WindowSvgAvailable());
    SaveCsvAction = menu->addAction(QStringLiteral("Save as CS&V…"), this, [this] { SaveCsv(); });
    layout->setMenuBar(bar);
    Area = new DragArea(
        this, DragArea::Choice::Columns, [this] { return Picture(); },
        [this](QPoint from, QPoint to) { DragOver(from, to); });
    Area->setMinimumSize(120, 90);
    layout->addWidget(Area, 1);
    auto* bottom = new QHBoxLayout;
    Status = new QLabel(this);
    Progress = new QProgressBar(this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(Status, 1);
    bottom->addWidget(Progress);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);
    connect(CancelButton, &QPushButton::clicked, this, &OrbitDiagramWindow::Cancel);
    Timer.setInterval(PollMilliseconds);
    connect(&Timer, &QTimer::timeout, this, &OrbitDiagramWindow::Poll);
    // The defaults become the first history entry but nothing is computed; the diagram stays empty
    // until Start, Back or Forward runs a sweep.
    if (main.Model)
        History.SetInitial(DefaultSettings(*main.Model));
    ShowState();
}

OrbitDiagramWindow::~OrbitDiagramWindow() {
    // The background work holds a reference to the sweep this window owns, so it is cancelled
    // before the members are destroyed.
    Work.Cancel();
}

OrbitDiagramSettings OrbitDiagramWindow::DefaultSettings(const FormulaSystem& model) {
    OrbitDiagramSettings settings;
    const std::vector<std::string> names = VariedNames(model);
    if (!names.empty()) {
        settings.Varied = names.front();
        // The proposed range is built around the value the model has now, by the same rule as in
        // the constants window.
        if (const auto target = FindValueTarget(model, settings.Varied)) {
            const auto [from, to] = ConstantsWindow::DefaultRange(ValueOf(model, *target));
            settings.From = from;
            settings.To = to;
        }
    }
    // The names of the variables are counted from 1, so the first one is at index 1 and needs
    // VarCount to be at least 1.
    if (model.VarCount >= 1)
        settings.Plotted = model.VarNames[1];
    return settings;
}

QString OrbitDiagramWindow::Title() const {
    const OrbitDiagramSettings& settings = Settings();
    if (settings.Varied.empty())
        return QStringLiteral("Orbit diagram");
    return QStringLiteral("Orbit diagram: ") + Cp1251ToUnicode(settings.Varied) +
           QStringLiteral(" from ") + ShortestText(settings.From) + QStringLiteral(" to ") +
           ShortestText(settings.To);
}

OrbitSettingsDialog* OrbitDiagramWindow::ShowSettings() {
    if (!Main.Model)
        return nullptr;
    return ShowSettingsDialog(Dialog, new OrbitSettingsDialog(this, *Main.Model, Settings()),
                              [this](const OrbitDiagramSettings& settings) { Start(settings); });
}

void OrbitDiagramWindow::Start(const OrbitDiagramSettings& settings) {
    // The entry is added first because Compute takes its settings from the history, not from an
    // argument.
    History.Add(settings);
    Compute();
}

void OrbitDiagramWindow::Back() {
    if (History.Back())
        Compute();
}

void OrbitDiagramWindow::Forward() {
    if (History.Forward())
        Compute();
}

void OrbitDiagramWindow::Cancel() {
    Work.Cancel();
    // Polling at once brings the status line and the buttons up to date without waiting for the
    // next timer tick.
    Poll();
}

// The sweep runs over a copy of the model taken now, so that the run in the simulator may go
// on meanwhile.
void OrbitDiagramWindow::Compute() {
    // The order matters: the work uses the sweep and the sweep was built over the model copy, so
    // they are let go in that sequence. Clearing Shown as well keeps the drawing code from reading
    // results that no longer exist.
    Work.Cancel();
    Sweep.reset();
    Model.reset();
    Shown = 0;
    Failure.clear();
    const OrbitDiagramSettings& settings = Settings();
    std::optional<ValueTarget> varied;
    std::optional<ValueTarget> plotted;
    if (Main.Model) {
        varied = FindValueTarget(*Main.Model, settings.Varied);
        plotted = FindValueTarget(*Main.Model, settings.Plotted);
    }
    // Any value target may be varied, but the plotted one must be a start value, because its index
    // selects the state variable to record. History entries may date from another model, so the
    // names are looked up again each time.
    if (!varied || !plotted || plotted->Is != ValueTarget::Kind::StartValue) {
        Failure = QStringLiteral("The model has no ") +
                  Cp1251ToUnicode(!varied ? settings.Varied : settings.Plotted);
        ShowState();
        return;
    }
    Model = Main.Model->Copy();
    Range = VaryRange::Whole(*varied, settings.From, settings.To, settings.Count);
    // Kept beside the results for the CSV rows, so they are numbered from the step this sweep
    // began at, even if the live model has moved on.
    StartStep = Model->StartStep;
    OrbitSettings orbit;
    orbit.Transient = settings.Transient;
    orbit.Record = settings.Record;
    // The sweep's storage grows with the number of values times the recorded steps, so large
    // settings can exhaust memory here. Sweep then stays null, and the window shows the failure
    // with an empty picture.
    try {
        Sweep = std::make_unique<OrbitSweep>(*Model, Range, plotted->Index, orbit);
    } catch (const std::bad_alloc&) {
        Failure = QStringLiteral("Not enough memory for this diagram");
        ShowState();
        return;
    }
    // The work captures the sweep object itself, not the window. The object lives on the heap and
    // outlasts this function; it is released in Compute or with the window, after the work is
    // cancelled.
    OrbitSweep& sweep = *Sweep;
    Work.Start(settings.Threads,
               [&sweep](const SweepControl& control, const DeliverChunk& deliver) {
                   return sweep.Run(control, deliver);
               });
    Timer.start();
    ShowState();
}

void OrbitDiagramWindow::Poll() {
    // The end is asked for before the delivered count. The other way round, the last results could
    // arrive between the two calls, and the timer would stop with Shown still short of them.
    const bool ended = Work.Finished();
    if (Sweep)
        Shown = Work.Delivered();
    if (ended) {
        Timer.stop();
        // Running out of memory in the background cannot be caught in Compute, so it is picked up
        // here once the work has ended.
        if (Work.OutOfMemory())
            Failure = QStringLiteral("Not enough memory for this diagram");
    }
    ShowState();
    Area->update();
}

void OrbitDiagramWindow::WaitForResults() {
    Work.Wait();
    // The poll after the wait brings in the final count; without it Shown would stay at the last
    // timer tick.
    Poll();
}

void OrbitDiagramWindow::ShowState() {
    setWindowTitle(Title());
    const std::size_t count = Sweep ? Range.Points() : 0;
    Progress->setRange(0, 1000);
    // Progress is counted in thousandths. The multiplication comes before the integer division: 30
    // of 120 values give 250, while dividing first would give 0.
    Progress->setValue(count == 0 ? 0 : static_cast<int>(1000 * Shown / count));
    CancelButton->setEnabled(Work.Running());
    BackAction->setEnabled(CanGoBack());
    ForwardAction->setEnabled(CanGoForward());
    // The first case that holds decides: a failure hides everything else, and a sweep that has
    // stopped short of its count is reported as cancelled.
    if (!Failure.isEmpty())
        Status->setText(Failure);
    else if (!Sweep)
        Status->setText(QString());
    else if (Work.Running())
        Status->setText(QStringLiteral("%1 of %2 values").arg(Shown).arg(count));
    else if (Shown < count)
        Status->setText(QStringLiteral("Cancelled after %1 of %2 values").arg(Shown).arg(count));
    else
        Status->setText(QStringLiteral("%1 values").arg(count));
}

// The rows a drag chose, else the range of the values recorded so far.
std::pair<float, float> OrbitDiagramWindow::Rows() const {
    if (Settings().YRange)
        return *Settings().YRange;
    float low = 0.0f;
    float high = 1.0f;
    bool any = false;
    // Each varied value owns a block of Record slots, of which Counts[k] are filled. With 200
    // recorded steps, value 3 and point 5 are at 3 * 200 + 5 = 605. Going no further than Shown
    // keeps the loop away from blocks still being computed.
    for (std::size_t k = 0; Sweep && k < Shown; ++k)
        for (uint32_t j = 0; j < Sweep->Counts[k]; ++j) {
            const float v = Sweep->Values[k * Settings().Record + j];
            // One infinite value would stretch the rows until nothing else could be told apart, so
            // such points do not take part in the range.
            if (!std::isfinite(v))
                continue;
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    // The range must have some height, as the drawing divides by it. If every point is 2, the rows
    // become 1.5 to 2.5; with no points at all the initial 0 to 1 stands.
    if (!(low < high)) {
        low -= 0.5f;
        high += 0.5f;
    }
    return {low, high};
}

float OrbitDiagramWindow::ColumnValue(int column) const {
    // The width is at least 1 and the column is held inside the area, so a drag ending outside the
    // window gives the value at its edge.
    const int columns = std::max(1, Area->width());
    return SweepValueAt(Settings().From, Settings().To, static_cast<std::size_t>(columns),
                        static_cast<std::size_t>(std::clamp(column, 0, columns - 1)));
}

QImage OrbitDiagramWindow::Picture() const {
    QImage image = Density();
    QPainter painter(&image);
    PaintMarks(painter, image.width(), image.height());
    return image;
}

std::string OrbitDiagramWindow::SvgText() const {
    const QImage density = Density();
    return WindowSvg(density.size(), [&](QPainter& painter) {
        // The density goes into the SVG as an image, while the marks are painted through the SVG
        // painter. The picture is taken once, so size and content agree.
        painter.drawImage(0, 0, density);
        PaintMarks(painter, density.width(), density.height());
    });
}

// A density picture: each pixel darker with the logarithm of the points in it.
QImage OrbitDiagramWindow::Density() const {
    const int width = std::max(1, Area->width());
    const int height = std::max(1, Area->height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto [low, high] = Rows();
    if (Sweep && Shown > 0) {
        // One counter per pixel, row by row from the top. The points are counted first, because
        // the shading of each pixel depends on the fullest one.
        std::vector<uint32_t> hits(static_cast<std::size_t>(width) * height, 0);
        const std::size_t count = Range.Points();
        const std::size_t record = Settings().Record;
        uint32_t most = 0;
        for (std::size_t k = 0; k < Shown; ++k) {
            // The first value falls on the left edge and the last on the right: of 5 values over
            // 101 pixels, number 1 is at column 25. A single value goes to the middle, which also
            // avoids dividing by zero.
            const int column =
                count == 1 ? width / 2
                           : static_cast<int>(std::lround(double(k) * (width - 1) / (count - 1)));
            for (uint32_t j = 0; j < Sweep->Counts[k]; ++j) {
                const float v = Sweep->Values[k * record + j];
                // Points outside the rows are left out, and so is a NaN, since it fails both
                // comparisons. The row index below therefore stays inside the picture.
                if (!(v >= low && v <= high))
                    continue;
                // Rows count downwards, so the highest value is at row 0. With rows from 0 to 1
                // and a height of 101, the value 0.25 lands on row 75.
                const int row = static_cast<int>(
                    std::lround((double(high) - v) / (double(high) - low) * (height - 1)));
                uint32_t& hit = hits[static_cast<std::size_t>(row) * width + column];
                most = std::max(most, ++hit);
            }
        }
        // With no point inside the rows most is 0 and its logarithm too; taking at least 1 keeps
        // the division defined.
        const double scale = 1.0 / std::log1p(double(std::max(most, 1u)));
        for (int row = 0; row < height; ++row) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
            for (int column = 0; column < width; ++column) {
                const uint32_t hit = hits[static_cast<std::size_t>(row) * width + column];
                if (hit == 0)
                    continue;
                // The fullest pixel becomes black and a sparse one stays visibly grey. If the
                // fullest has 7 points, a pixel with 1 gets 200 - 66 = 134, because log 2 is a
                // third of log 8.
                const int grey = 200 - static_cast<int>(200 * std::log1p(double(hit)) * scale);
                line[column] = qRgb(grey, grey, grey);
            }
        }
    }
    return image;
}

// The run's value of the constant.
void OrbitDiagramWindow::PaintMarks(QPainter& painter, int width, int height) const {
    // The value is read from the live model, not from the sweep's copy, so the line follows later
    // changes at the next repaint. Equal ends are excluded because the position is divided by
    // their distance.
    if (Main.Model && Settings().From < Settings().To) {
        if (const auto target = FindValueTarget(*Main.Model, Settings().Varied)) {
            const double value = ValueOf(*Main.Model, *target);
            const double at =
                (value - Settings().From) / (Settings().To - Settings().From) * (width - 1);
            // A value outside the swept range has no column, so no line is drawn for it.
            if (at >= 0 && at <= width - 1) {
                painter.setPen(QColor(200, 0, 0));
                const int column = static_cast<int>(std::lround(at));
                painter.drawLine(column, 0, column, height - 1);
            }
        }
    }
}

std::string OrbitDiagramWindow::CsvText() const {
    const OrbitDiagramSettings& settings = Settings();
    std::string text = OrbitCsvHeader(settings.Varied, settings.Plotted);
    // The chunk runs from the first value up to Shown, so a cancelled sweep saves the values it
    // finished. Before any arrive, the text is the header alone.
    if (Sweep && Shown > 0)
        text += OrbitCsvRows(*Sweep, Range, SweepChunk{0, Shown, 0}, StartStep, settings.Transient,
                             settings.Record);
    return text;
}

void OrbitDiagramWindow::DragOver(QPoint from, QPoint to) {
    // The horizontal distance alone decides: a drag of under 3 columns is a click, however far it
    // went up or down, because it would leave no range to sweep.
    if (std::abs(from.x() - to.x()) < 3) {
        ClickAt(to);
        return;
    }
    const int height = std::max(1, Area->height());
    const auto [low, high] = Rows();
    // The inverse of the row formula in Density: row 0 gives the high end and the last row the low
    // end. The captures are spelled out because low and high are structured bindings.
    const auto rowValue = [&, low = low, high = high](int row) {
        const double at = std::clamp(row, 0, height - 1) / double(std::max(1, height - 1));
        return static_cast<float>(high - (double(high) - low) * at);
    };
    OrbitDiagramSettings zoomed = Settings();
    // Taking the smaller and larger column makes a drag to the left choose the same range as one
    // to the right.
    zoomed.From = TextValue(ColumnValue(std::min(from.x(), to.x())));
    zoomed.To = TextValue(ColumnValue(std::max(from.x(), to.x())));
    // At a deep zoom neighbouring columns may round to the same float. There is then nothing left
    // to sweep, and the diagram stays as it is.
    if (!(zoomed.From < zoomed.To))
        return;
    // A nearly level drag chooses columns only, and the rows are fitted to the new points.
    // Otherwise the lower edge, which has the larger row number, gives the pair's first and
    // smaller value.
    if (std::abs(from.y() - to.y()) >= 3) {
        const std::pair<float, float> rows{rowValue(std::max(from.y(), to.y())),
                                           rowValue(std::min(from.y(), to.y()))};
        zoomed.YRange = rows;
        // Fewer of the recorded points fall in fewer rows: the record grows as the rows shrink.
        const double shrink =
            (double(high) - low) / std::max(1e-30, double(rows.second) - rows.first);
        // Dragging a quarter of the height with 200 recorded steps asks for 800. The result is
        // never below the present record and never above MostRecordGrowth times it in one zoom.
        zoomed.Record = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::llround(double(Settings().Record) * shrink)),
            Settings().Record, Settings().Record * MostRecordGrowth);
    } else {
        zoomed.YRange.reset();
    }
    Start(zoomed);
}

// As the constants window sets a value: the values line with the value's shortest text,
// which reads back to the same float.
void OrbitDiagramWindow::ClickAt(QPoint at) {
    if (Settings().Varied.empty())
        return;
    const std::string line = Settings().Varied + "=" + RealText(ColumnValue(at.x()));
    Main.SetValueLine(line);
    // The constants window is refreshed if it is there, so that it shows the value just set.
    if (Main.ConstantsList)
        Main.ConstantsList->ShowModel();
    // The sweep is not run again: it covers the whole range anyway, and the repaint just moves the
    // line at the run's value.
    Area->update();
}

bool OrbitDiagramWindow::SavePicture() {
    // The picture is made inside the callback, from whatever has been delivered when SaveFileAs
    // calls it, at the area's present size in pixels.
    return SaveFileAs(this, SavedKind::Png, QStringLiteral("the orbit diagram"),
                      [&](const QString& file) { return SaveWholePng(file, Picture()); });
}

bool OrbitDiagramWindow::SaveSvg() {
    return SaveFileAs(this, SavedKind::Svg, QStringLiteral("the orbit diagram"),
                      [&](const QString& file) { return SaveWholeFile(file, SvgText()); });
}

bool OrbitDiagramWindow::SaveCsv() {
    // Unlike the pictures, the table takes no notice of the chosen rows; every recorded point of
    // the delivered values is handed to it.
    return SaveFileAs(this, SavedKind::Csv, QStringLiteral("the orbit diagram"),
                      [&](const QString& file) { return SaveWholeFile(file, CsvText()); });
}

void OrbitDiagramWindow::CopyPicture() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(Picture());
}

} // namespace zorv
