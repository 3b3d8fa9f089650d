// The plot window's own tools: its menu, opened by a right click without a drag, the Menu key
// or Shift+F10, and what its commands do.

#include "views/PlotWindow.h"

#include "platform/UserDialogs.h"
#include "views/SkipStepsDlg.h"
#include "views/picture/PlotZoom.h"
#include "views/picture/PlottedStatesCsv.h"

#include <QAction>
#include <QActionGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <fstream>

namespace zorv {

namespace {

const QString PngFilter = QStringLiteral("PNG pictures *.png");
const QString CsvFilter = QStringLiteral("CSV files *.csv");
const QString AllFilter = QStringLiteral("All files *.*");

} // namespace

void PlotWindow::BuildToolsMenu() {
    Tools = new QMenu(this);
    const std::pair<Tool, QString> entries[] = {
        {Tool::DrawPoints, QStringLiteral("Draw &points")},
        {Tool::DrawLines, QStringLiteral("Draw &lines")},
        {Tool::ZoomToMarked, QStringLiteral("&Zoom to the marked rectangle")},
        {Tool::ZoomOut, QStringLiteral("Zoom &out")},
        {Tool::BackToSetRanges, QStringLiteral("&Back to the set ranges")},
        {Tool::SavePng, QStringLiteral("&Save picture as PNG…")},
        {Tool::CopyPicture, QStringLiteral("&Copy picture")},
        {Tool::SaveCsv, QStringLiteral("Save the plotted &states as CSV…")},
        {Tool::SkipSteps, QStringLiteral("S&kip the first N steps…")},
    };
    auto* modes = new QActionGroup(Tools);
    for (const auto& [tool, text] : entries) {
        if (tool == Tool::ZoomToMarked || tool == Tool::SavePng || tool == Tool::SkipSteps)
            Tools->addSeparator();
        QAction* action = Tools->addAction(text);
        ToolActions.push_back(action);
        switch (tool) {
        case Tool::DrawPoints:
        case Tool::DrawLines: {
            const bool points = tool == Tool::DrawPoints;
            action->setCheckable(true);
            action->setChecked(!points);
            modes->addAction(action);
            connect(action, &QAction::triggered, this, [this, points] { SetDrawPoints(points); });
            break;
        }
        case Tool::ZoomToMarked:
            connect(action, &QAction::triggered, this, &PlotWindow::ZoomToMarked);
            break;
        case Tool::ZoomOut:
            connect(action, &QAction::triggered, this, [this] {
                ZoomTo(ZoomedOut({PlotImage.XFrom, PlotImage.XTo, PlotImage.YFrom, PlotImage.YTo}));
            });
            break;
        case Tool::BackToSetRanges:
            connect(action, &QAction::triggered, this, [this] { ZoomTo(SetRanges); });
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

QAction* PlotWindow::ToolAction(Tool tool) const {
    return ToolActions[static_cast<std::size_t>(tool)];
}

// A zoom that single precision cannot make (ranges no wider than a float's step, or beyond
// its largest value) is shown disabled rather than doing nothing.
void PlotWindow::ShowToolsMenu(QPoint at) {
    ToolAction(Tool::ZoomToMarked)
        ->setEnabled(Marked.has_value() && RangesOfRectangle(PlotImage, Marked->Left, Marked->Top,
                                                             Marked->Right, Marked->Bottom)
                                               .has_value());
    ToolAction(Tool::ZoomOut)
        ->setEnabled(ZoomedOut({PlotImage.XFrom, PlotImage.XTo, PlotImage.YFrom, PlotImage.YTo})
                         .has_value());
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
    ToolAction(points ? Tool::DrawPoints : Tool::DrawLines)->setChecked(true);
    MarkerShown = false;
    update();
}

void PlotWindow::ZoomTo(const std::optional<PlotRanges>& ranges) {
    if (!ranges)
        return;
    PlotImage.SetRanges(ranges->XFrom, ranges->XTo, ranges->YFrom, ranges->YTo);
    // The rectangle was marked in the ranges that are gone.
    Marked.reset();
    MarkerShown = false;
    update();
}

void PlotWindow::ZoomToMarked() {
    if (!Marked)
        return;
    ZoomTo(RangesOfRectangle(PlotImage, Marked->Left, Marked->Top, Marked->Right, Marked->Bottom));
}

QImage PlotWindow::ShownImage() {
    if (PlotImage.PictureActive && !PlotImage.Picture().isNull())
        return PlotImage.Picture();
    QImage shown(size(), QImage::Format_RGB32);
    shown.fill(palette().color(QPalette::Base));
    PlotImage.Paint(shown, width(), height());
    return shown;
}

void PlotWindow::SavePicture() {
    const std::optional<QString> file = Dialogs().ChooseSaveFile(
        {this,
         QStringLiteral("Save the picture as PNG"),
         {{PngFilter, QStringLiteral("*.png")}, {AllFilter, QStringLiteral("*.*")}},
         QString(),
         QStringLiteral("png")});
    if (!file)
        return;
    if (!ShownImage().save(*file, "PNG"))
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
    std::ofstream out(QFileInfo(*file).filesystemAbsoluteFilePath(),
                      std::ios::binary | std::ios::trunc);
    if (!out ||
        !WritePlottedStatesCsv(out, PlotImage.SavedStart(), PlotImage.States(), XName, YName))
        ShowMessageBox(this, QStringLiteral("The states cannot be written to ") + *file,
                       BoxIcon::Exclamation);
}

void PlotWindow::ChooseSkipSteps() {
    SkipStepsDlg dialog(this, PlotImage.SkipSteps);
    if (dialog.Execute() != IdOk)
        return;
    PlotImage.SetSkipSteps(dialog.Steps);
    MarkerShown = false;
    update();
}

} // namespace zorv
