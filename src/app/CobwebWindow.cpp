/*
 * Draws the cobweb of one state variable of the main window's run. A timer calls Poll, which steps
 * a private copy of the model up to the run's step counter and keeps the latest states in Shown;
 * states the copy made beyond the run wait in Made. A change of model, constants or start values
 * makes Poll begin again from the start, as Apply does for new settings. Paint combines Shown with
 * a graph computed from the model's formula, and serves the window, the PNG, the clipboard and the
 * SVG alike.
 */
#include "app/CobwebWindow.h"

#include "app/AnalysisWindowParts.h"
#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/PictureSvg.h"
#include "app/WindowSaves.h"
#include "files/ValueTargets.h"
#include "model/Evaluator.h"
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
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

namespace zorv {

namespace {

// Steps made again in one poll at most, so that a run far ahead is caught up over a few.
constexpr uint64_t StepsPerPoll = 2'000'000;

// Needs exactly one colon and two finite ends in rising order: "0:1" gives {0, 1}, while "0.5",
// "1:1", "1:0" and "0:inf" give nothing.
std::optional<std::pair<float, float>> RangeOf(const QString& text) {
    const QStringList ends = text.trimmed().split(QLatin1Char(':'));
    if (ends.size() != 2)
        return std::nullopt;
    bool lowOk = false;
    bool highOk = false;
    const float low = ends[0].trimmed().toFloat(&lowOk);
    const float high = ends[1].trimmed().toFloat(&highOk);
    if (!lowOk || !highOk || !std::isfinite(low) || !std::isfinite(high) || !(low < high))
        return std::nullopt;
    return std::pair{low, high};
}

// Step a lies at or before step b, the step numbers running on modulo 2^32.
bool NotAfter(int32_t a, int32_t b) {
    // A distance under half the circle counts as forward: from 3 to 5 it is 2, so true; from 5 to
    // 3 it is 2^32 - 2, so false. A plain a <= b would fail where the numbers wrap.
    return FormulaSystem::StepsBetween(a, b) < (uint32_t{1} << 31);
}

class CobwebArea : public QWidget {
public:
    explicit CobwebArea(CobwebWindow& window) : Window(window) { setMinimumSize(120, 120); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Picture takes its size from this widget, so the image covers it pixel for pixel.
        painter.drawImage(0, 0, Window.Picture());
    }

private:
    CobwebWindow& Window;
};

} // namespace

CobwebSettingsDialog::CobwebSettingsDialog(QWidget* parent, const FormulaSystem& model,
                                           const CobwebSettings& settings)
    : QDialog(parent), Base(settings) {
    setWindowTitle(QStringLiteral("Cobweb settings"));
    auto* form = new QFormLayout(this);
    Variable = NameChoice(this, StateNames(model), settings.Variable);
    Steps = new QSpinBox(this);
    Steps->setRange(1, 100000);
    Steps->setValue(static_cast<int>(settings.Steps));
    Range = new QLineEdit(this);
    Range->setPlaceholderText(QStringLiteral("that of the steps shown"));
    if (settings.Range)
        Range->setText(QString::fromStdString(RealText(settings.Range->first) + ":" +
                                              RealText(settings.Range->second)));
    form->addRow(QStringLiteral("&Variable"), Variable);
    form->addRow(QStringLiteral("&Steps"), Steps);
    form->addRow(QStringLiteral("&Range LOW:HIGH"), Range);
    Ok = AddOkAndCancel(*this, *form);
}

// Runs twice for one OK: first to decide whether the dialog may close, then to fetch the settings
// for Apply. Both calls must therefore give the same answer. On failure Problem holds the text for
// the message box.
std::optional<CobwebSettings> CobwebSettingsDialog::Result() {
    CobwebSettings settings = Base;
    settings.Variable = ChosenName(Variable);
    settings.Steps = static_cast<std::size_t>(Steps->value());
    settings.Range.reset();
    if (settings.Variable.empty()) {
        Problem = QStringLiteral("The model has no variable");
        return std::nullopt;
    }
    if (!Range->text().trimmed().isEmpty()) {
        settings.Range = RangeOf(Range->text());
        if (!settings.Range) {
            Problem = QStringLiteral("The range must be LOW:HIGH with LOW below HIGH");
            return std::nullopt;
        }
    }
    return settings;
}

CobwebWindow::CobwebWindow(MainWindow& main) : Main(main) {
    setObjectName(QStringLiteral("CobwebWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("&Cobweb"));
    SettingsAction =
        menu->addAction(QStringLiteral("S&ettings…"), this, [this] { ShowSettings(); });
    menu->addSeparator();
    AddPictureActions(*menu, *this, WindowSvgAvailable());
    SaveCsvAction =
        menu->addAction(QStringLiteral("Save the steps as CS&V…"), this, [this] { SaveCsv(); });
    layout->setMenuBar(bar);
    Area = new CobwebArea(*this);
    layout->addWidget(Area, 1);
    auto* bottom = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("&Iterate"), this);
    Iterate = new QSpinBox(this);
    Iterate->setRange(1, 64);
    label->setBuddy(Iterate);
    bottom->addWidget(label);
    bottom->addWidget(Iterate);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    // The iterate affects the graph and the title but not the states kept, so a repaint is enough
    // and the run is not followed anew.
    connect(Iterate, &QSpinBox::valueChanged, this, [this] {
        setWindowTitle(Title());
        Area->update();
    });
    Timer.setInterval(PollMilliseconds);
    connect(&Timer, &QTimer::timeout, this, &CobwebWindow::Poll);
    if (main.Model && main.Model->VarCount >= 1)
        Current.Variable = main.Model->VarNames[1];
    // Apply polls at once, which reads Iterate and updates Area, so both must exist by now.
    Apply(Current);
    Timer.start();
}

CobwebWindow::~CobwebWindow() = default;

QString CobwebWindow::Title() const {
    QString title = QStringLiteral("Cobweb: ") + Cp1251ToUnicode(Current.Variable);
    if (Iterate->value() > 1)
        title += QStringLiteral(", iterate ") + QString::number(Iterate->value());
    return title;
}

CobwebSettingsDialog* CobwebWindow::ShowSettings() {
    if (!Main.Model)
        return nullptr;
    return ShowSettingsDialog(Dialog, new CobwebSettingsDialog(this, *Main.Model, Current),
                              [this](const CobwebSettings& settings) { Apply(settings); });
}

void CobwebWindow::Apply(const CobwebSettings& settings) {
    Current = settings;
    StartAgain();
    Poll();
}

// The run followed is of the model in force (a reload makes another), with its constants and
// start values.
bool CobwebWindow::SameRun() const {
    // The address tells a replaced model, and the values tell edits within the same one. The last
    // test catches a run that was set back: its step counter then lies before the newest state
    // shown.
    return Follower && Main.Model && Main.Model.get() == Followed &&
           Main.Model->VarCount == Follower->VarCount && Main.Model->ConstValues == Constants &&
           Main.Model->InitialValues == Starts && Main.Model->StartStep == StartStep &&
           (Shown.empty() || NotAfter(Shown.back().Step, Main.Model->StepCounter));
}

void CobwebWindow::StartAgain() {
    Follower.reset();
    Made.clear();
    Shown.clear();
    Var = 0;
    if (!Main.Model)
        return;
    const auto target = FindValueTarget(*Main.Model, Current.Variable);
    // A constant or an unknown name leaves Var at 0 and no Follower, so nothing is drawn. SameRun
    // then stays false and each Poll tries again, which picks up a model loaded later.
    if (!target || target->Is != ValueTarget::Kind::StartValue)
        return;
    Var = target->Index;
    Follower = Main.Model->Copy();
    Followed = Main.Model.get();
    // The copy is taken from a run that may be well under way; the reset brings it back to the
    // start, from where its steps are made again.
    Follower->ResetToInitialState();
    Constants = Main.Model->ConstValues;
    Starts = Main.Model->InitialValues;
    StartStep = Main.Model->StartStep;
    // Shown holds at least this state whenever there is a Follower; Poll relies on that when it
    // reads Shown.back().
    Shown.push_back({Follower->StepCounter, Follower->Values[static_cast<std::size_t>(Var)]});
}

void CobwebWindow::Poll() {
    if (!SameRun())
        StartAgain();
    if (Follower) {
        const int32_t target = Main.Model->StepCounter;
        const auto keep = [this](const State& state) {
            Shown.push_back(state);
            // N steps join N + 1 states: with Steps at 3, four states stay and the oldest go
            // first.
            while (Shown.size() > Current.Steps + 1)
                Shown.pop_front();
        };
        // States made too early by a previous poll come first, since they precede whatever the
        // Follower makes next.
        while (!Made.empty() && NotAfter(Made.front().Step, target)) {
            keep(Made.front());
            Made.pop_front();
        }
        // The run's steps made again, engine call by engine call, until the run's step.
        uint64_t made = 0;
        // One engine call can fill several steps and so overshoot the run. If it makes steps 1 to
        // 10 while the run is at 4, then 1 to 4 go to Shown and 5 to 10 wait in Made. A filled
        // Made therefore means the run has been reached, and the Follower rests until Made is used
        // up.
        while (Made.empty() && Shown.back().Step != target && made < StepsPerPoll &&
               !Follower->AllVariablesUndefined()) {
            Follower->Step();
            const int filled = Follower->BufferCount;
            // A call that filled nothing moves neither Shown nor made, so the loop would not end
            // by itself.
            if (filled < 1)
                break;
            for (int k = 1; k <= filled; ++k) {
                // Only the call's last step can have made the variable undefined.
                if (k == filled && Follower->Undefined[static_cast<std::size_t>(Var)])
                    break;
                const State state{Follower->StepOfBuffer(k),
                                  static_cast<float>(Follower->BufferValue(k, Var))};
                if (NotAfter(state.Step, target))
                    keep(state);
                else
                    Made.push_back(state);
            }
            // The bound is tested between engine calls, so a poll may exceed it by part of one
            // call; the next tick carries on from there.
            made += static_cast<uint64_t>(filled);
            if (Follower->Undefined[static_cast<std::size_t>(Var)])
                break;
        }
    }
    setWindowTitle(Title());
    Area->update();
}

std::pair<float, float> CobwebWindow::AxisRange() const {
    if (Current.Range)
        return *Current.Range;
    float low = 0.0f;
    float high = 1.0f;
    bool any = false;
    for (const State& state : Shown) {
        if (!std::isfinite(state.Value))
            continue;
        low = any ? std::min(low, state.Value) : state.Value;
        high = any ? std::max(high, state.Value) : state.Value;
        any = true;
    }
    // A tenth of the spread is added at each end: values from 0.2 to 0.7 give 0.15 to 0.75. A lone
    // value 3 has no spread and gets 2.5 to 3.5, and with no finite value the axis runs from -0.1
    // to 1.1.
    const float margin = high > low ? 0.1f * (high - low) : 0.5f;
    return {low - margin, high + margin};
}

QSize CobwebWindow::PictureSize() const {
    // A QImage without width or height is null and cannot be painted on, so each side is at least
    // 1.
    return {std::max(1, Area->width()), std::max(1, Area->height())};
}

QImage CobwebWindow::Picture() const {
    QImage image(PictureSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter);
    return image;
}

std::string CobwebWindow::SvgText() const {
    return WindowSvg(PictureSize(), [&](QPainter& painter) {
        // Paint leaves the background to its callers; Picture fills its image white for the same
        // reason.
        painter.fillRect(QRect(QPoint(0, 0), PictureSize()), Qt::white);
        Paint(painter);
    });
}

// The diagonal, the graph and the cobweb over the picture's white.
void CobwebWindow::Paint(QPainter& painter) const {
    const int width = PictureSize().width();
    const int height = PictureSize().height();
    if (!Main.Model || Var == 0)
        return;
    const auto [low, high] = AxisRange();
    const double span = double(high) - low;
    // Both ends of the range fall on the outermost pixels, and rows count downwards. For a range
    // of 0 to 1 and a picture of 101 by 101, x = 0.5 lands in column 50 and y = 0.25 in row 75.
    // low is copied by name because a C++17 lambda cannot capture a structured binding directly.
    const auto px = [&, low = low](double x) { return (x - low) / span * (width - 1); };
    const auto py = [&, low = low](double y) {
        return (height - 1) - (y - low) / span * (height - 1);
    };
    painter.setPen(QColor(160, 160, 160));
    painter.drawLine(QPointF(px(low), py(low)), QPointF(px(high), py(high)));

    // The graph of the n-th iterate of the variable's formula, the others held at the run's
    // values, by the model's own evaluator.
    const FormulaSystem& model = *Main.Model;
    // A copy, because the loop below overwrites the variable's value and must not disturb the run.
    // inputs keeps pointers into these vectors, so they must not be resized while it is in use.
    std::vector<float> state(model.Values.begin(), model.Values.end());
    std::vector<uint8_t> undefined(state.size(), 0);
    FormulaInputs inputs;
    inputs.Values = state.data();
    inputs.WasUndefined = undefined.data();
    inputs.VarCount = model.VarCount;
    inputs.ConstValues = model.ConstValues.data();
    inputs.ConstCount = model.ConstCount;
    // Time is the same for the whole graph, one step after the start, so a formula that depends on
    // time is drawn for that moment and not for the run's present step.
    inputs.Time = static_cast<float>(FormulaSystem::StepsAfter(model.StartStep, 1));
    CodeList stack;
    QPainterPath graph;
    bool drawing = false;
    const std::size_t var = static_cast<std::size_t>(Var);
    for (int c = 0; c < width; ++c) {
        const double x = low + span * c / std::max(1, width - 1);
        // Set again for each column, since the iterations leave their last result here. With the
        // iterate at 2 and a formula that doubles x, 0.25 becomes 0.5 and then 1, which is the
        // height drawn.
        state[var] = static_cast<float>(x);
        std::optional<float> y = state[var];
        for (int n = 0; n < Iterate->value() && y; ++n) {
            y = EvaluateFormula(model.Formulas[var], inputs, stack);
            if (y)
                state[var] = *y;
        }
        // A column without a finite value lifts the pen: the next good one starts a new piece, so
        // no line bridges the gap.
        if (!y || !std::isfinite(*y)) {
            drawing = false;
            continue;
        }
        // Column c is where px would put x. The clamp keeps steep graphs from handing the painter
        // enormous coordinates.
        const QPointF point(c, std::clamp(py(*y), -1e6, 1e6));
        if (drawing)
            graph.lineTo(point);
        else
            graph.moveTo(point);
        drawing = true;
    }
    painter.setPen(QColor(0, 0, 160));
    painter.drawPath(graph);

    // The cobweb: from (x, x) up or down to (x, f(x)), across to (f(x), f(x)).
    painter.setPen(QColor(200, 0, 0));
    // For a = 0.5 and b = 0.8 the line rises at x = 0.5 from 0.5 to 0.8, then runs across to (0.8,
    // 0.8), where the next pair begins. The values come from the run itself, so with several
    // variables the corners need not touch the graph, which holds the others fixed.
    for (std::size_t k = 1; k < Shown.size(); ++k) {
        const double a = Shown[k - 1].Value;
        const double b = Shown[k].Value;
        painter.drawLine(QPointF(px(a), py(a)), QPointF(px(a), py(b)));
        painter.drawLine(QPointF(px(a), py(b)), QPointF(px(b), py(b)));
    }
}

std::string CobwebWindow::CsvText() const {
    std::string text = "t," + Current.Variable + "\n";
    // Oldest first, and the starting state counts too: with Steps at 3 there are at most four rows
    // under the heading.
    for (const State& state : Shown)
        text += std::to_string(state.Step) + "," + RealText(state.Value) + "\n";
    return text;
}

bool CobwebWindow::SavePicture() {
    return SaveFileAs(this, SavedKind::Png, QStringLiteral("the cobweb"),
                      [&](const QString& file) { return SaveWholePng(file, Picture()); });
}

bool CobwebWindow::SaveSvg() {
    return SaveFileAs(this, SavedKind::Svg, QStringLiteral("the cobweb"),
                      [&](const QString& file) { return SaveWholeFile(file, SvgText()); });
}

bool CobwebWindow::SaveCsv() {
    return SaveFileAs(this, SavedKind::Csv, QStringLiteral("the cobweb's steps"),
                      [&](const QString& file) { return SaveWholeFile(file, CsvText()); });
}

void CobwebWindow::CopyPicture() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(Picture());
}

} // namespace zorv
