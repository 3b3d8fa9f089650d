// The plot window's own tools: its menu, opened by a right click without a drag, the Menu key
// or Shift+F10, and what its commands do.

#include "views/PlotWindow.h"

#include "files/WholeFile.h"
#include "model/FormulaSystem.h"
#include "platform/UserDialogs.h"
#include "platform/paint/PngBytes.h"
#include "views/SkipStepsDlg.h"
#include "views/picture/PlotZoom.h"
#include "views/picture/PlottedStatesCsv.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <cmath>
#include <fstream>
#include <iterator>

namespace zorv {

namespace {

// The filter labels pair with the patterns given at each call: the PNG and CSV save dialogs each
// list their own type first and share the last label.
const QString PngFilter = QStringLiteral("PNG pictures *.png");
const QString CsvFilter = QStringLiteral("CSV files *.csv");
const QString AllFilter = QStringLiteral("All files *.*");

} // namespace

// The menu in its order; a separator goes before each tool that begins a group.
void PlotWindow::BuildToolsMenu() {
    // The window is the menu's parent, so the menu, its actions and the mode group below are
    // deleted with it.
    Tools = new QMenu(this);
    struct Entry {
        Tool Which;
        QString Text;
        bool BeginsGroup;
    };
    // This order is the menu's order only and differs from the enum's: RangesFromKeptStates is
    // sixth here but has the value 11 in Tool. A new tool needs an entry here, an enumerator and a
    // case in the switch below.
    const Entry entries[] = {
        {Tool::DrawPoints, QStringLiteral("Draw &points"), false},
        {Tool::DrawLines, QStringLiteral("Draw &lines"), false},
        {Tool::ZoomToMarked, QStringLiteral("&Zoom to the marked rectangle"), true},
        {Tool::ZoomOut, QStringLiteral("Zoom &out"), false},
        {Tool::BackToSetRanges, QStringLiteral("&Back to the set ranges"), false},
        {Tool::RangesFromKeptStates, QStringLiteral("&Ranges from the kept states"), false},
        {Tool::FitToWindow, QStringLiteral("&Fit the picture to the window"), true},
        {Tool::FollowSize, QStringLiteral("Follow the &window's size"), false},
        {Tool::Axes, QStringLiteral("&Axes with ticks and names"), false},
        {Tool::PointerPosition, QStringLiteral("Pointer positio&n in the status line"), false},
        {Tool::ScrollWithStep, QStringLiteral("Scroll with the s&tep"), false},
        {Tool::SavePng, QStringLiteral("&Save picture as PNG…"), true},
        {Tool::CopyPicture, QStringLiteral("&Copy picture"), false},
        {Tool::SaveCsv, QStringLiteral("Save the plotted states as CS&V…"), false},
        {Tool::SkipSteps, QStringLiteral("S&kip the first N steps…"), true},
    };
    // Sized by the entries but indexed by Tool, so there must be exactly one entry for each
    // enumerator. A Tool without an entry would leave a null action or an index past the end.
    ToolActions.assign(std::size(entries), nullptr);
    // A QActionGroup is exclusive by default: checking points unchecks lines and the reverse, so
    // the code elsewhere only has to check the one that applies.
    auto* modes = new QActionGroup(Tools);
    for (const auto& [tool, text, beginsGroup] : entries) {
        if (beginsGroup)
            Tools->addSeparator();
        QAction* action = Tools->addAction(text);
        ToolActions[static_cast<std::size_t>(tool)] = action;
        // Makes the action a check mark for one flag of PlotViewOptions. A click copies the
        // current options, changes that flag and passes the whole set to SetViewOptions, which
        // keeps the flags consistent. The connection outlives this loop, so the member pointer is
        // captured by value.
        const auto option = [this, action](bool PlotViewOptions::*field) {
            action->setCheckable(true);
            // QAction emits triggered when the user activates it but not for setChecked, so the
            // setChecked calls in SetViewOptions do not come back here.
            connect(action, &QAction::triggered, this, [this, field](bool checked) {
                PlotViewOptions options = View;
                options.*field = checked;
                SetViewOptions(options);
            });
        };
        switch (tool) {
        case Tool::DrawPoints:
        case Tool::DrawLines: {
            const bool points = tool == Tool::DrawPoints;
            action->setCheckable(true);
            // Lines start out checked.
            action->setChecked(!points);
            modes->addAction(action);
            connect(action, &QAction::triggered, this, [this, points] { SetDrawPoints(points); });
            break;
        }
        case Tool::ZoomToMarked:
            connect(action, &QAction::triggered, this, &PlotWindow::ZoomToMarked);
            break;
        case Tool::ZoomOut:
            connect(action, &QAction::triggered, this, [this] { ZoomTo(ZoomedOut(Ranges())); });
            break;
        case Tool::BackToSetRanges:
            // SetRanges is read at the click, so ranges replaced later by ApplySettings are the
            // ones returned to.
            connect(action, &QAction::triggered, this, [this] { ZoomTo(SetRanges); });
            break;
        case Tool::RangesFromKeptStates:
            connect(action, &QAction::triggered, this, &PlotWindow::RangesFromKeptStates);
            break;
        case Tool::FitToWindow:
            connect(action, &QAction::triggered, this, &PlotWindow::FitToWindow);
            break;
        case Tool::FollowSize:
            option(&PlotViewOptions::FollowSize);
            break;
        case Tool::Axes:
            option(&PlotViewOptions::Axes);
            break;
        case Tool::PointerPosition:
            option(&PlotViewOptions::PointerPosition);
            break;
        case Tool::ScrollWithStep:
            option(&PlotViewOptions::ScrollWithStep);
            // Only the step's own axis can follow the run.
            action->setEnabled(PlotImage.XVar == 0);
            break;
        case Tool::SavePng:
            connect(action, &QAction::triggered, this, &PlotWindow::SavePicture);
            break;
        case Tool::CopyPicture:
            connect(action, &QAction::triggered, this, &PlotWindow::CopyPicture);
            break;
        case Tool::SaveCsv:
            connect(action, &QAction::triggered, this, &PlotWindow::SaveStates);
            break;
        case Tool::SkipSteps:
            connect(action, &QAction::triggered, this, &PlotWindow::ChooseSkipSteps);
            break;
        }
    }
}

PlotRanges PlotWindow::Ranges() const {
    return {PlotImage.XFrom, PlotImage.XTo, PlotImage.YFrom, PlotImage.YTo};
}

// Takes a full set of options and acts on the differences from the old one. View is replaced first
// because PixelScale, ShowPointerPosition and ScrollToTheStep read it or depend on it.
void PlotWindow::SetViewOptions(const PlotViewOptions& options) {
    const PlotViewOptions old = View;
    View = options;
    // A request to scroll is dropped when the horizontal axis is not the step; ScrollToTheStep
    // relies on this and takes a state's X as the step.
    View.ScrollWithStep = options.ScrollWithStep && PlotImage.XVar == 0;
    ToolAction(Tool::FollowSize)->setChecked(View.FollowSize);
    ToolAction(Tool::Axes)->setChecked(View.Axes);
    ToolAction(Tool::PointerPosition)->setChecked(View.PointerPosition);
    ToolAction(Tool::ScrollWithStep)->setChecked(View.ScrollWithStep);
    // Without tracking, Qt sends move events only while a button is held, and the status line
    // would not follow a free pointer.
    setMouseTracking(View.PointerPosition);
    // The axes bring the screen's pixel ratio: a picture made for another ratio is made anew.
    if (View.Axes != old.Axes && ScreenPixelRatio() != 1) {
        const qreal scale = PixelScale();
        PlotImage.SetPixelRatio(scale);
        // The ratio before the change: 1 if the axes have just come on, the screen's if they have
        // just gone off. On a screen of ratio 2 a picture 400 wide becomes 400 / 1 * 2 = 800, and
        // turning the axes off gives 800 / 2 * 1 = 400 again.
        const qreal was = View.Axes ? 1.0 : ScreenPixelRatio();
        // Before the first update there is no picture to resize; paintEvent then works out the
        // size from the window each time.
        if (PlotImage.PictureActive && !PlotImage.Picture().isNull())
            PlotImage.FitTo(
                static_cast<int>(std::lround(PlotImage.Picture().width() / was * scale)),
                static_cast<int>(std::lround(PlotImage.Picture().height() / was * scale)));
        Marked.reset();
    }
    if (old.PointerPosition && !View.PointerPosition)
        ShowPointerPosition({-1, -1});
    // Only switching the option on fits the picture here; while it stays on, resizeEvent does so.
    if (View.FollowSize && !old.FollowSize)
        FitToWindow();
    // Catches up with the last kept state at once instead of waiting for the next update of the
    // run.
    if (View.ScrollWithStep)
        ScrollToTheStep();
    update();
}

void PlotWindow::FitToWindow() {
    // The ratio is read anew, so a window moved to another screen gets a picture for that screen.
    // With axes and a ratio of 2, a window 300 wide asks for 600 picture pixels.
    PlotImage.SetPixelRatio(PixelScale());
    PlotImage.FitTo(Scaled(width()), Scaled(height()));
    Marked.reset(); // marked in pixels that now show other values
    MarkerShown = false;
    update();
}

void PlotWindow::RangesFromKeptStates() {
    ZoomTo(RangesOfKeptStates(PlotImage));
}

// Half a range at a time, so that the kept states are drawn again only now and then.
void PlotWindow::ScrollToTheStep() {
    const PlottedStates& states = PlotImage.States();
    if (!View.ScrollWithStep || states.Empty())
        return;
    // The states are in the order of the run, so the last one holds the latest step.
    const double step = states[states.Size() - 1].X;
    PlotRanges ranges = Ranges();
    const double width = double{ranges.XTo} - double{ranges.XFrom};
    // Nothing moves until the step passes the right end. The negated comparison also stops a width
    // that is not a number, which would spoil the division below.
    if (step <= ranges.XTo || !(width > 0))
        return;
    // Rounds up to whole half widths, so that one move is enough however far the run has got. With
    // 0 to 100 and step 130, 30 / 50 rounds up to 1 and the range becomes 50 to 150; with step
    // 151, 51 / 50 rounds up to 2 and it becomes 100 to 200.
    const double shift = std::ceil((step - ranges.XTo) / (width / 2)) * (width / 2);
    ranges.XFrom = static_cast<float>(ranges.XFrom + shift);
    ranges.XTo = static_cast<float>(ranges.XTo + shift);
    // At large steps both ends can round to the same float; the old range then stays.
    if (ranges.XFrom < ranges.XTo)
        ZoomTo(ranges);
}

QAction* PlotWindow::ToolAction(Tool tool) const {
    return ToolActions[static_cast<std::size_t>(tool)];
}

// A zoom that single precision cannot make (ranges no wider than a float's step, or beyond
// its largest value) is shown disabled rather than doing nothing.
void PlotWindow::ShowToolsMenu(QPoint at) {
    // What can be done depends on the mark, the ranges and the kept states, which change between
    // openings, so these three are worked out each time the menu opens.
    ToolAction(Tool::ZoomToMarked)->setEnabled(Marked.has_value() && MarkedRanges().has_value());
    ToolAction(Tool::ZoomOut)->setEnabled(ZoomedOut(Ranges()).has_value());
    ToolAction(Tool::RangesFromKeptStates)->setEnabled(RangesOfKeptStates(PlotImage).has_value());
    Tools->popup(mapToGlobal(at));
}

// The mouse's own context-menu request comes with the button going down, which begins the
// marker: the menu waits for the button to come up without a drag.
void PlotWindow::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        ShowToolsMenu(event->pos());
}

void PlotWindow::keyPressEvent(QKeyEvent* event) {
    // The modifiers must be Shift alone; with Ctrl or Alt as well the key goes on to the base
    // class.
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (event->key() == Qt::Key_Menu || shiftF10) {
        event->accept();
        ShowToolsMenu(rect().center());
        return;
    }
    WindowWidget<QWidget>::keyPressEvent(event);
}

void PlotWindow::SetDrawPoints(bool points) {
    PlotImage.SetDrawPoints(points);
    // Needed when the call does not come from the menu; the exclusive group clears the other mode.
    ToolAction(points ? Tool::DrawPoints : Tool::DrawLines)->setChecked(true);
    MarkerShown = false;
    update();
}

PlotWindow::Settings PlotWindow::CurrentSettings() const {
    return {XName,
            YName,
            {PlotImage.XFrom, PlotImage.XTo, PlotImage.YFrom, PlotImage.YTo},
            SetRanges,
            PlotImage.DrawPoints,
            PlotImage.SkipSteps};
}

// Skip and mode are set before the ranges, and ZoomTo comes last because it also drops the marked
// rectangle and asks for a repaint. The names in the settings are not read.
void PlotWindow::ApplySettings(const Settings& settings) {
    SetRanges = settings.SetRanges;
    PlotImage.SetSkipSteps(settings.SkipSteps);
    PlotImage.SetDrawPoints(settings.DrawPoints);
    ToolAction(settings.DrawPoints ? Tool::DrawPoints : Tool::DrawLines)->setChecked(true);
    ZoomTo(settings.Ranges);
}

int16_t PlotWindow::VariableIndex(const FormulaSystem& model, const std::string& name) {
    if (name == "t")
        return 0;
    // Index 0 belongs to the step, so the search starts at 1 and ends at VarCount or at the end of
    // the names, whichever comes first. Of equal names the first is found.
    for (size_t i = 1; i < model.VarNames.size() && static_cast<int>(i) <= model.VarCount; ++i)
        if (model.VarNames[i] == name)
            return static_cast<int16_t>(i);
    return -1;
}

bool PlotWindow::Rebind(FormulaSystem& model) {
    const int16_t x = VariableIndex(model, XName);
    const int16_t y = VariableIndex(model, YName);
    // Both names are looked up before anything is assigned, so a failure leaves the window on its
    // old model. After a success the ranges, mode and skip stay as they were.
    if (x < 0 || y < 0)
        return false;
    Model = &model;
    PlotImage.XVar = x;
    PlotImage.YVar = y;
    Clear();
    return true;
}

// The one way by which menu, wheel, panning, scrolling and settings change the ranges. An empty
// value means the ranges could not be made and changes nothing, so callers pass on their results
// unchecked.
void PlotWindow::ZoomTo(const std::optional<PlotRanges>& ranges) {
    if (!ranges)
        return;
    PlotImage.SetRanges(ranges->XFrom, ranges->XTo, ranges->YFrom, ranges->YTo);
    // The rectangle was marked in the ranges that are gone.
    Marked.reset();
    MarkerShown = false;
    update();
}

// The marker is drawn in window pixels, the picture may hold more.
std::optional<PlotRanges> PlotWindow::MarkedRanges() const {
    if (!Marked)
        return std::nullopt;
    // The corners go in as dragged: after a drag up or to the left, Left exceeds Right or Top
    // exceeds Bottom.
    return RangesOfRectangle(PlotImage, Scaled(Marked->Left), Scaled(Marked->Top),
                             Scaled(Marked->Right), Scaled(Marked->Bottom));
}

void PlotWindow::ZoomToMarked() {
    if (!Marked)
        return;
    // The ranges are complete before ZoomTo resets Marked. If none can be made, the rectangle
    // stays marked.
    ZoomTo(MarkedRanges());
}

// Used for both the PNG and the clipboard. Axes and marker are painted over the window by
// paintEvent, so they are not in this image.
QImage PlotWindow::ShownImage() {
    if (PlotImage.PictureActive && !PlotImage.Picture().isNull())
        return PlotImage.Picture();
    QImage shown(Scaled(width()), Scaled(height()), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it is filled before the background is drawn into it.
    shown.fill(palette().color(QPalette::Base));
    PlotImage.Paint(shown, shown.width(), shown.height());
    return shown;
}

void PlotWindow::SavePicture() {
    const std::optional<QString> file = Dialogs().ChooseSaveFile(
        {this,
         QStringLiteral("Save the picture as PNG"),
         {{PngFilter, QStringLiteral("*.png")}, {AllFilter, QStringLiteral("*.*")}},
         QString(),
         QStringLiteral("png")});
    // No file chosen ends the command without a message.
    if (!file)
        return;
    // Written whole: a failed write (a full disk) leaves an older picture of that name as it was.
    const std::optional<std::string> bytes = PngBytes(ShownImage());
    // A failed encoding and a failed write give the same message; without bytes no write is tried.
    if (!bytes || !WriteFileWhole(QFile::encodeName(*file).toStdString(), *bytes))
        ShowMessageBox(this, QStringLiteral("The picture cannot be written to ") + *file,
                       BoxIcon::Exclamation);
}

void PlotWindow::CopyPicture() {
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(ShownImage());
}

void PlotWindow::SaveStates() {
    const std::optional<QString> file = Dialogs().ChooseSaveFile(
        {this,
         QStringLiteral("Save the plotted states as CSV"),
         {{CsvFilter, QStringLiteral("*.csv")}, {AllFilter, QStringLiteral("*.*")}},
         QString(),
         QStringLiteral("csv")});
    if (!file)
        return;
    WholeFile out;
    // Each step runs only if the one before succeeded, so Commit is reached only after all rows
    // were written. A failure at any step leads to the one message.
    if (!out.Open(QFile::encodeName(*file).toStdString()) ||
        !WritePlottedStatesCsv(out.Stream(), PlotImage.SavedStart(), PlotImage.States(), XName,
                               YName) ||
        !out.Commit())
        ShowMessageBox(this, QStringLiteral("The states cannot be written to ") + *file,
                       BoxIcon::Exclamation);
}

void PlotWindow::ChooseSkipSteps() {
    SkipStepsDlg dialog(this, PlotImage.SkipSteps);
    // The dialog starts from the current number, and its Steps are taken only after OK.
    if (dialog.Execute() != IdOk)
        return;
    PlotImage.SetSkipSteps(dialog.Steps);
    MarkerShown = false;
    update();
}

} // namespace zorv
