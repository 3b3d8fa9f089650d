/*
 * Computes a measure over a grid of two varied values in the background and draws it as a coloured
 * map to zoom, click and save. Start, and a successful Back or Forward, lead to Compute, which
 * stops the earlier run, copies the model and hands Work a coarse sweep followed by the whole one.
 * The workers fill the sweeps' values; Poll takes the delivered count into Shown, and drawing,
 * colour range and CSV read the whole sweep no further than that. Compute reads its settings from
 * History, so they must be there first.
 */
#include "app/PlaneWindow.h"

#include "analysis/PlaneRows.h"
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

namespace zorv {

namespace {

// An 800 by 600 plane gets a coarse grid of 100 by 75, 7500 points instead of 480000.
constexpr std::size_t CoarseShare = 8; // the coarse grid has about 1/8 of each side
constexpr std::size_t FewestForCoarse = 32;

// Goes through text because 0.1f widened directly is 0.10000000149…; this way the double is the
// one that typing RealText's decimals would give.
double TextValue(float value) {
    return std::stod(RealText(value));
}

// Blue below 0, white at 0, red above; for the other measures, light to dark.
QRgb Colour(double value, double low, double high, PlaneMeasure measure) {
    // Clamp would pass NaN on, and converting it to int below is undefined.
    if (std::isnan(value))
        return qRgb(128, 128, 128);
    // Needs low < high. Values beyond the ends, infinities included, take the end colours.
    const double at = std::clamp((value - low) / (high - low), 0.0, 1.0);
    if (measure == PlaneMeasure::Lyapunov) {
        // Where 0 falls on the scale. With -2 to 2 it is 0.5, so -1 has s 0.5 and gives (147, 157,
        // 227), and 1 gives (228, 147, 147). A range wholly above 0 has white at its low end.
        const double zero = std::clamp(-low / (high - low), 0.0, 1.0);
        if (at < zero) {
            const double s = zero > 0 ? at / zero : 1.0;
            return qRgb(static_cast<int>(40 + 215 * s), static_cast<int>(60 + 195 * s),
                        200 + static_cast<int>(55 * s));
        }
        const double s = zero < 1 ? (at - zero) / (1 - zero) : 0.0;
        return qRgb(255 - static_cast<int>(55 * s), static_cast<int>(255 - 215 * s),
                    static_cast<int>(255 - 215 * s));
    }
    const int level = 250 - static_cast<int>(220 * at);
    return qRgb(level, level, std::min(255, level + 30));
}

} // namespace

PlaneSettingsDialog::PlaneSettingsDialog(QWidget* parent, const FormulaSystem& model,
                                         const PlaneWindowSettings& settings)
    : QDialog(parent), Base(settings) {
    setWindowTitle(QStringLiteral("Parameter plane settings"));
    auto* form = new QFormLayout(this);
    const auto axis = [&](AxisFields& fields, const PlaneAxis& given, const QString& label) {
        fields.Name = NameChoice(this, VariedNames(model), given.Name);
        fields.From = new QLineEdit(ShortestText(given.From), this);
        fields.To = new QLineEdit(ShortestText(given.To), this);
        fields.Count = new QSpinBox(this);
        // Result does not check the count itself, so this range is what keeps it at 1 or more.
        fields.Count->setRange(1, 100000);
        fields.Count->setValue(static_cast<int>(given.Count));
        auto* row = new QHBoxLayout;
        row->addWidget(fields.Name);
        row->addWidget(new QLabel(QStringLiteral("from"), this));
        row->addWidget(fields.From);
        row->addWidget(new QLabel(QStringLiteral("to"), this));
        row->addWidget(fields.To);
        row->addWidget(new QLabel(QStringLiteral("values"), this));
        row->addWidget(fields.Count);
        form->addRow(label, row);
    };
    axis(X, settings.X, QStringLiteral("&Across"));
    axis(Y, settings.Y, QStringLiteral("&Up"));
    Measure = new QComboBox(this);
    for (const PlaneMeasure measure :
         {PlaneMeasure::Lyapunov, PlaneMeasure::Period, PlaneMeasure::Escape})
        Measure->addItem(QString::fromLatin1(MeasureName(measure)), static_cast<int>(measure));
    Measure->setCurrentIndex(Measure->findData(static_cast<int>(settings.Measure.Measure)));
    Transient = new QLineEdit(QString::number(settings.Measure.Transient), this);
    Steps = new QLineEdit(QString::number(settings.Measure.Steps), this);
    MaxPeriod = new QSpinBox(this);
    MaxPeriod->setRange(1, 100000);
    MaxPeriod->setValue(settings.Measure.MaxPeriod);
    Threads = ThreadsField(this, settings.Threads);
    form->addRow(QStringLiteral("&Measure"), Measure);
    form->addRow(QStringLiteral("T&ransient steps"), Transient);
    form->addRow(QStringLiteral("&Steps"), Steps);
    form->addRow(QStringLiteral("Largest &period"), MaxPeriod);
    form->addRow(QStringLiteral("T&hreads"), Threads);
    Ok = AddOkAndCancel(*this, *form);
}

// Reads the fields into a copy of Base, so a setting without a field passes through unchanged.
// Problem is not cleared on success: judge by the returned value.
std::optional<PlaneWindowSettings> PlaneSettingsDialog::Result() {
    PlaneWindowSettings settings = Base;
    const auto read = [this](const AxisFields& fields, PlaneAxis& axis) {
        bool fromOk = false;
        bool toOk = false;
        axis.Name = ChosenName(fields.Name);
        axis.From = fields.From->text().trimmed().toDouble(&fromOk);
        axis.To = fields.To->text().trimmed().toDouble(&toOk);
        axis.Count = static_cast<std::size_t>(fields.Count->value());
        // Equal ends are accepted for a single value: 2 to 2 with count 1 passes, with count 2 it
        // does not.
        if (axis.Name.empty())
            Problem = QStringLiteral("The model has no constant or variable to vary");
        else if (!fromOk || !toOk || !std::isfinite(axis.From) || !std::isfinite(axis.To))
            Problem = QStringLiteral("The ranges' ends must be numbers");
        else if (!(axis.From < axis.To) && !(axis.From == axis.To && axis.Count == 1))
            Problem = QStringLiteral("A range's start must be below its end");
        else
            return true;
        return false;
    };
    if (!read(X, settings.X) || !read(Y, settings.Y))
        return std::nullopt;
    bool transientOk = false;
    bool stepsOk = false;
    settings.Measure.Measure = static_cast<PlaneMeasure>(Measure->currentData().toInt());
    settings.Measure.Transient = Transient->text().trimmed().toULongLong(&transientOk);
    settings.Measure.Steps = Steps->text().trimmed().toULongLong(&stepsOk);
    settings.Measure.MaxPeriod = MaxPeriod->value();
    settings.Threads = static_cast<unsigned>(Threads->value());
    if (!transientOk || !stepsOk || settings.Measure.Steps == 0) {
        Problem = QStringLiteral("The steps must be whole numbers, at least one measured");
        return std::nullopt;
    }
    return settings;
}

// Builds the menu and the controls but starts no computation; the default settings just fill the
// title and the dialog.
PlaneWindow::PlaneWindow(MainWindow& main) : Main(main) {
    setObjectName(QStringLiteral("PlaneWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("&Plane"));
    SettingsAction =
        menu->addAction(QStringLiteral("S&ettings…"), this, [this] { ShowSettings(); });
    menu->addSeparator();
    BackAction = menu->addAction(QStringLiteral("&Back"), this, &PlaneWindow::Back);
    ForwardAction = menu->addAction(QStringLiteral("&Forward"), this, &PlaneWindow::Forward);
    menu->addSeparator();
    AddPictureActions(*menu, *this, WindowSvgAvailable());
    SaveCsvAction = menu->addAction(QStringLiteral("Save as CS&V…"), this, [this] { SaveCsv(); });
    layout->setMenuBar(bar);
    Area = new DragArea(
        this, DragArea::Choice::Rectangle, [this] { return Picture(); },
        [this](QPoint from, QPoint to) { DragOver(from, to); });
    Area->setMinimumSize(160, 100);
    layout->addWidget(Area, 1);
    auto* bottom = new QHBoxLayout;
    Status = new QLabel(this);
    auto* colours = new QLabel(QStringLiteral("C&olours"), this);
    ColourLow = new QLineEdit(this);
    ColourHigh = new QLineEdit(this);
    colours->setBuddy(ColourLow);
    for (QLineEdit* end : {ColourLow, ColourHigh}) {
        end->setPlaceholderText(QStringLiteral("auto"));
        end->setMaximumWidth(80);
        // Both ends are read whichever was edited. A lone low end, or 5 to 2, goes back to the
        // automatic range.
        connect(end, &QLineEdit::editingFinished, this, [this] {
            bool lowOk = false;
            bool highOk = false;
            const double low = ColourLow->text().toDouble(&lowOk);
            const double high = ColourHigh->text().toDouble(&highOk);
            SetColourRange(lowOk && highOk && low < high
                               ? std::optional<std::pair<double, double>>(std::pair{low, high})
                               : std::nullopt);
        });
    }
    Progress = new QProgressBar(this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    bottom->addWidget(Status, 1);
    bottom->addWidget(colours);
    bottom->addWidget(ColourLow);
    bottom->addWidget(ColourHigh);
    bottom->addWidget(Progress);
    bottom->addWidget(CancelButton);
    layout->addLayout(bottom);
    connect(CancelButton, &QPushButton::clicked, this, &PlaneWindow::Cancel);
    Timer.setInterval(PollMilliseconds);
    connect(&Timer, &QTimer::timeout, this, &PlaneWindow::Poll);
    if (main.Model)
        History.SetInitial(DefaultSettings(*main.Model));
    ShowState();
}

// The worker function refers to Sweep and CoarseDone, so the run must end before the members are
// destroyed.
PlaneWindow::~PlaneWindow() {
    Work.Cancel();
}

// Takes the model's first name across and its second up. A single name goes on both axes; with
// none the names stay empty, which Title and ClickAt check for.
PlaneWindowSettings PlaneWindow::DefaultSettings(const FormulaSystem& model) {
    PlaneWindowSettings settings;
    const std::vector<std::string> names = VariedNames(model);
    const auto axis = [&](PlaneAxis& axis, std::size_t k) {
        if (names.empty())
            return;
        axis.Name = names[std::min(k, names.size() - 1)];
        if (const auto target = FindValueTarget(model, axis.Name)) {
            const auto [from, to] = ConstantsWindow::DefaultRange(ValueOf(model, *target));
            axis.From = from;
            axis.To = to;
        }
    };
    axis(settings.X, 0);
    axis(settings.Y, 1);
    return settings;
}

QString PlaneWindow::Title() const {
    const PlaneWindowSettings& s = Settings();
    if (s.X.Name.empty())
        return QStringLiteral("Parameter plane");
    return QStringLiteral("Parameter plane: ") +
           QString::fromLatin1(MeasureName(s.Measure.Measure)) + QStringLiteral(" over ") +
           Cp1251ToUnicode(s.X.Name) + QStringLiteral(" from ") + ShortestText(s.X.From) +
           QStringLiteral(" to ") + ShortestText(s.X.To) + QStringLiteral(", ") +
           Cp1251ToUnicode(s.Y.Name) + QStringLiteral(" from ") + ShortestText(s.Y.From) +
           QStringLiteral(" to ") + ShortestText(s.Y.To);
}

// Returns null without a model. Settings the dialog hands over go through Start and so become a
// new history entry.
PlaneSettingsDialog* PlaneWindow::ShowSettings() {
    if (!Main.Model)
        return nullptr;
    return ShowSettingsDialog(Dialog, new PlaneSettingsDialog(this, *Main.Model, Settings()),
                              [this](const PlaneWindowSettings& settings) { Start(settings); });
}

void PlaneWindow::Start(const PlaneWindowSettings& settings) {
    History.Add(settings);
    Compute();
}

// The history keeps settings, not results, so a move through it computes the plane again.
void PlaneWindow::Back() {
    if (History.Back())
        Compute();
}

void PlaneWindow::Forward() {
    if (History.Forward())
        Compute();
}

// Sweep is kept, so the points delivered before the stop stay on show and can be saved.
void PlaneWindow::Cancel() {
    Work.Cancel();
    Poll();
}

void PlaneWindow::Compute() {
    // The workers must have stopped before the sweeps they fill are released, and the sweeps go
    // before the Model they were built over. Shown limits the reading of Sweep's values, so it
    // returns to 0 with them.
    Work.Cancel();
    Sweep.reset();
    Coarse.reset();
    Model.reset();
    Shown = 0;
    CoarseDone = false;
    Failure.clear();
    const PlaneWindowSettings& settings = Settings();
    std::optional<ValueTarget> x;
    std::optional<ValueTarget> y;
    if (Main.Model) {
        // Looked up anew for each run, since a history entry may name something the model now in
        // force lacks.
        x = FindValueTarget(*Main.Model, settings.X.Name);
        y = FindValueTarget(*Main.Model, settings.Y.Name);
    }
    if (!x || !y) {
        Failure = QStringLiteral("The model has no ") +
                  Cp1251ToUnicode(!x ? settings.X.Name : settings.Y.Name);
        ShowState();
        return;
    }
    // The run works on a copy, so a click that sets values in Main.Model meanwhile does not
    // disturb it.
    Model = Main.Model->Copy();
    const VaryRange xRange = VaryRange::Whole(*x, settings.X.From, settings.X.To, settings.X.Count);
    const VaryRange yRange = VaryRange::Whole(*y, settings.Y.From, settings.Y.To, settings.Y.Count);
    try {
        Sweep = std::make_unique<PlaneSweep>(*Model, xRange, yRange, settings.Measure);
        if (settings.X.Count >= FewestForCoarse && settings.Y.Count >= FewestForCoarse)
            Coarse =
                std::make_unique<PlaneSweep>(*Model,
                                             VaryRange::Whole(*x, settings.X.From, settings.X.To,
                                                              settings.X.Count / CoarseShare),
                                             VaryRange::Whole(*y, settings.Y.From, settings.Y.To,
                                                              settings.Y.Count / CoarseShare),
                                             settings.Measure);
    } catch (const std::bad_alloc&) {
        // If building the coarse sweep failed, Sweep already exists; it goes too, so that this
        // failure leaves no plane behind.
        Sweep.reset();
        Failure = QStringLiteral("Not enough memory for this plane");
        ShowState();
        return;
    }
    // The worker function uses these directly. They hold until the next Compute or the destructor,
    // which both cancel the work first.
    PlaneSweep* coarse = Coarse.get();
    PlaneSweep& sweep = *Sweep;
    std::atomic<bool>& coarseDone = CoarseDone;
    Work.Start(settings.Threads, [coarse, &sweep, &coarseDone](const SweepControl& control,
                                                               const DeliverChunk& deliver) {
        // The coarse sweep runs first for a quick view of the whole plane. Its chunks bypass
        // deliver, because Poll takes the delivered count as one of Sweep's points.
        if (coarse) {
            const SweepOutcome outcome =
                coarse->Run(control, [](const SweepChunk&) { return true; });
            // A stopped coarse sweep may have gaps, so CoarseDone stays false for it.
            if (outcome.OutOfMemory || control.Stop->load())
                return outcome;
            // Release pairs with the acquire loads in ColourRange and Grid: a thread that sees
            // true also sees the coarse values written before.
            coarseDone.store(true, std::memory_order_release);
        }
        return sweep.Run(control, deliver);
    });
    Timer.start();
    ShowState();
}

// Shown changes here and in Compute alone, so painting between two polls works with a fixed count
// while the workers go on.
void PlaneWindow::Poll() {
    if (Sweep)
        Shown = Work.Delivered();
    if (Work.Finished()) {
        Timer.stop();
        if (Work.OutOfMemory())
            Failure = QStringLiteral("Not enough memory for this plane");
    }
    ShowState();
    Area->update();
}

void PlaneWindow::WaitForResults() {
    Work.Wait();
    Poll();
}

void PlaneWindow::ShowState() {
    setWindowTitle(Title());
    const std::size_t count = Sweep ? Sweep->Count() : 0;
    Progress->setRange(0, 1000);
    // In thousandths, since a progress bar takes int and a plane may have more points than that
    // holds. 120000 of 480000 give 250.
    Progress->setValue(count == 0 ? 0 : static_cast<int>(1000 * Shown / count));
    CancelButton->setEnabled(Work.Running());
    BackAction->setEnabled(CanGoBack());
    ForwardAction->setEnabled(CanGoForward());
    // Failure comes first: memory running out during the run leaves Sweep in place, and the counts
    // would hide the reason.
    if (!Failure.isEmpty())
        Status->setText(Failure);
    else if (!Sweep)
        Status->setText(QString());
    else if (Work.Running())
        Status->setText(QStringLiteral("%1 of %2 points").arg(Shown).arg(count));
    else if (Shown < count)
        Status->setText(QStringLiteral("Cancelled after %1 of %2 points").arg(Shown).arg(count));
    else
        Status->setText(QStringLiteral("%1 points").arg(count));
}

// The values stay as computed, so a repaint is enough; an empty range brings back the automatic
// one.
void PlaneWindow::SetColourRange(std::optional<std::pair<double, double>> range) {
    Colours = range;
    Area->update();
}

// Shared by Grid and PaintLegend, so the bar matches the map. Without a hand-set range it follows
// the values delivered, and colours may shift while points come in.
std::pair<double, double> PlaneWindow::ColourRange() const {
    if (Colours)
        return *Colours;
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    const auto take = [&](const PlaneSweep& sweep, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            const double v = sweep.Values[k];
            // One infinity would stretch the range until the finite values shared a colour.
            if (!std::isfinite(v))
                continue;
            low = any ? std::min(low, v) : v;
            high = any ? std::max(high, v) : v;
            any = true;
        }
    };
    // Once the whole sweep has points, the range comes from them alone, even while coarse blocks
    // still show elsewhere.
    if (Sweep && Shown > 0)
        take(*Sweep, Shown);
    else if (Coarse && CoarseDone.load(std::memory_order_acquire))
        take(*Coarse, Coarse->Count());
    // Symmetric, so that white falls in the middle: -0.5 to 0.2 becomes -0.5 to 0.5. The floor of
    // 1e-3 keeps the range open when the values are zero or there are none.
    if (Settings().Measure.Measure == PlaneMeasure::Lyapunov) {
        const double most = std::max({std::abs(low), std::abs(high), 1e-3});
        return {-most, most};
    }
    // Equal ends would make Colour divide by zero. A plane of 3 throughout gets 2.5 to 3.5, one
    // with no finite value -0.5 to 0.5.
    if (!(low < high))
        return {low - 0.5, high + 0.5};
    return {low, high};
}

// Leaves out the colour bar's strip; at least 1, because Grid divides by it.
int PlaneWindow::PlaneWidth() const {
    return std::max(1, Area->width() - ColourBarWidth);
}

// Values are spaced by the area's pixels, not the grid's points. A point outside takes the nearest
// edge, so a drag may end on the colour bar.
std::pair<float, float> PlaneWindow::PixelValues(QPoint at) const {
    const int width = PlaneWidth();
    const int height = std::max(1, Area->height());
    const PlaneWindowSettings& s = Settings();
    // Pixels count down and values up: in an area 100 high, y 99 gives index 0 and y 0 gives index
    // 99.
    return {SweepValueAt(s.X.From, s.X.To, static_cast<std::size_t>(width),
                         static_cast<std::size_t>(std::clamp(at.x(), 0, width - 1))),
            SweepValueAt(s.Y.From, s.Y.To, static_cast<std::size_t>(height),
                         static_cast<std::size_t>(std::clamp(height - 1 - at.y(), 0, height - 1)))};
}

QImage PlaneWindow::Picture() const {
    QImage image = Grid();
    QPainter painter(&image);
    PaintLegend(painter, image.height());
    return image;
}

// The grid goes in as one image, while the legend is drawn as lines and text.
std::string PlaneWindow::SvgText() const {
    const QImage grid = Grid();
    return WindowSvg(grid.size(), [&](QPainter& painter) {
        painter.drawImage(0, 0, grid);
        PaintLegend(painter, grid.height());
    });
}

// The whole grid's rows done so far over the coarse grid, each point a block of pixels.
QImage PlaneWindow::Grid() const {
    const int width = PlaneWidth();
    const int height = std::max(1, Area->height());
    QImage image(width + ColourBarWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const PlaneWindowSettings& s = Settings();
    const PlaneMeasure measure = s.Measure.Measure;
    const auto [low, high] = ColourRange();
    // Pixels of points not yet done keep what was there. Painting the coarse sweep first and the
    // whole one over it lets finer points replace the blocks as they arrive.
    const auto paint = [&, low = low, high = high](const PlaneSweep& sweep, std::size_t done) {
        const std::size_t columns = sweep.Columns();
        const std::size_t rows = sweep.Count() / std::max<std::size_t>(columns, 1);
        for (int py = 0; py < height; ++py) {
            // With 50 rows on 100 pixels, py 99 and 98 give row 0 and py 0 gives row 49. With more
            // rows than pixels, some rows are not drawn.
            const auto row = static_cast<std::size_t>((height - 1 - py) * double(rows) / height);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(py));
            for (int px = 0; px < width; ++px) {
                const auto column = static_cast<std::size_t>(px * double(columns) / width);
                const std::size_t k = row * columns + column;
                if (k < done)
                    line[px] = Colour(sweep.Values[k], low, high, measure);
            }
        }
    };
    if (Coarse && CoarseDone.load(std::memory_order_acquire))
        paint(*Coarse, Coarse->Count());
    if (Sweep)
        paint(*Sweep, Shown);
    return image;
}

// The colour bar, the range's ends written beside it, and the cross at the run's pair.
void PlaneWindow::PaintLegend(QPainter& painter, int height) const {
    const int width = PlaneWidth();
    const PlaneWindowSettings& s = Settings();
    const PlaneMeasure measure = s.Measure.Measure;
    const auto [low, high] = ColourRange();
    for (int py = 0; py < height; ++py) {
        // High is at the top: for -2 to 2 over 101 pixels, py 25 stands for 1.
        const double v = high - (high - low) * py / std::max(1, height - 1);
        painter.setPen(QColor::fromRgb(Colour(v, low, high, measure)));
        painter.drawLine(width + 4, py, width + 14, py);
    }
    painter.setPen(QColor(0, 0, 0)); // on the picture's white, whatever the theme
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // Three digits fit beside the bar.
    painter.drawText(QRect(width + 16, 0, ColourBarWidth - 16, 12), Qt::AlignLeft,
                     QString::number(high, 'g', 3));
    painter.drawText(QRect(width + 16, height - 12, ColourBarWidth - 16, 12), Qt::AlignLeft,
                     QString::number(low, 'g', 3));
    // The cross at the run's pair.
    if (Main.Model && s.X.From < s.X.To && s.Y.From < s.Y.To) {
        // Reads the live model, not the copy, so the cross follows values set since. The test
        // above rules out an axis of zero width, which is divided by below.
        const auto x = FindValueTarget(*Main.Model, s.X.Name);
        const auto y = FindValueTarget(*Main.Model, s.Y.Name);
        if (x && y) {
            // For 0 to 4 on 401 columns, a value of 1 lies at 100.
            const double px =
                (ValueOf(*Main.Model, *x) - s.X.From) / (s.X.To - s.X.From) * (width - 1);
            const double py = (height - 1) - (ValueOf(*Main.Model, *y) - s.Y.From) /
                                                 (s.Y.To - s.Y.From) * (height - 1);
            if (px >= 0 && px <= width - 1 && py >= 0 && py <= height - 1) {
                painter.setPen(QColor(0, 0, 0));
                const QPointF at(px, py);
                painter.drawLine(at - QPointF(6, 0), at + QPointF(6, 0));
                painter.drawLine(at - QPointF(0, 6), at + QPointF(0, 6));
            }
        }
    }
}

// With nothing delivered this is the header alone; after a cancelled run it has the points
// delivered by then.
std::string PlaneWindow::CsvText() const {
    const PlaneWindowSettings& s = Settings();
    std::string text = PlaneCsvHeader(s.X.Name, s.Y.Name, s.Measure.Measure);
    if (Sweep && Shown > 0)
        text += PlaneCsvRows(*Sweep, s.Measure.Measure, SweepChunk{0, Shown, 0});
    return text;
}

void PlaneWindow::DragOver(QPoint from, QPoint to) {
    // A zoom needs 3 pixels or more both ways: from (10, 10) to (200, 12) is a click at the second
    // point.
    if (std::abs(from.x() - to.x()) < 3 || std::abs(from.y() - to.y()) < 3) {
        ClickAt(to);
        return;
    }
    // The corners are sorted, so the drag may go in any direction; the greater y is the lower
    // value.
    const auto [x0, y0] =
        PixelValues(QPoint(std::min(from.x(), to.x()), std::max(from.y(), to.y())));
    const auto [x1, y1] =
        PixelValues(QPoint(std::max(from.x(), to.x()), std::min(from.y(), to.y())));
    // Counts and measure stay, so the smaller range is sampled more finely.
    PlaneWindowSettings zoomed = Settings();
    zoomed.X.From = TextValue(x0);
    zoomed.X.To = TextValue(x1);
    zoomed.Y.From = TextValue(y0);
    zoomed.Y.To = TextValue(y1);
    // PixelValues gives floats, so deep in a zoom neighbouring pixels can share a value; such a
    // drag is dropped.
    if (!(zoomed.X.From < zoomed.X.To) || !(zoomed.Y.From < zoomed.Y.To))
        return;
    Start(zoomed);
}

// Sets the model's two values to those under the pixel. The plane is not computed again; the
// repaint moves the cross.
void PlaneWindow::ClickAt(QPoint at) {
    const PlaneWindowSettings& s = Settings();
    // PixelValues would take a click on the colour bar for the last column.
    if (s.X.Name.empty() || at.x() >= PlaneWidth())
        return;
    const auto [x, y] = PixelValues(at);
    const std::string xLine = s.X.Name + "=" + RealText(x);
    const std::string yLine = s.Y.Name + "=" + RealText(y);
    Main.SetValueLine(xLine);
    Main.SetValueLine(yLine);
    if (Main.ConstantsList)
        Main.ConstantsList->ShowModel();
    Area->update();
}

// Saves the plane as drawn now, at the area's size, even while points are still coming.
bool PlaneWindow::SavePicture() {
    return SaveFileAs(this, SavedKind::Png, QStringLiteral("the parameter plane"),
                      [&](const QString& file) { return SaveWholePng(file, Picture()); });
}

bool PlaneWindow::SaveSvg() {
    return SaveFileAs(this, SavedKind::Svg, QStringLiteral("the parameter plane"),
                      [&](const QString& file) { return SaveWholeFile(file, SvgText()); });
}

bool PlaneWindow::SaveCsv() {
    return SaveFileAs(this, SavedKind::Csv, QStringLiteral("the parameter plane"),
                      [&](const QString& file) { return SaveWholeFile(file, CsvText()); });
}

void PlaneWindow::CopyPicture() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(Picture());
}

} // namespace zorv
