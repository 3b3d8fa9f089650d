// The main window's report windows: the parse log after a formula file with errors, the
// values still missing after an initial values file, and what a values or bounds file held
// that was not read.

#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/Reports.h"

#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace zorv {

// The log is shown as it was written to the file; a log that cannot be read back shows as
// far as it can.
void MainWindow::ShowParseLog(const std::vector<Finding>& findings) {
    QFile file(QString::fromLatin1(ParseLogName));
    QByteArray log;
    if (file.open(QIODevice::ReadOnly))
        log = file.readAll();
    ShowReport(
        ParseLogWindow, ParseLogTitle,
        ParseLogLines(std::string_view(log.constData(), static_cast<std::size_t>(log.size())),
                      findings));
}

void MainWindow::ShowMissingValues() {
    if (InitialState != nullptr)
        ShowReport(MissingValuesWindow, MissingValuesTitle, MissingValueLines(*InitialState));
}

void MainWindow::ShowFindings(const QString& file, Diagnostics& findings) {
    if (findings.Empty()) {
        CloseReport(FindingsWindow);
        return;
    }
    const std::size_t passedOver = findings.PassedOver();
    ShowReport(FindingsWindow, FindingsTitle, FindingLines(file, findings.Take(), passedOver));
}

// An open report is replaced, not joined by a second one.
void MainWindow::ShowReport(QPointer<ReportWindow>& window, const QString& title,
                            std::vector<ReportLine> lines) {
    if (!window) {
        window = new ReportWindow(title);
        window->SetLines(std::move(lines));
        AddMdiChild(window);
        return;
    }
    window->SetLines(std::move(lines));
    auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    // A new report must be seen: a window the user minimised comes back.
    if (frame != nullptr && frame->isMinimized())
        frame->showNormal();
    MdiClient()->setActiveSubWindow(frame);
}

void MainWindow::CloseReport(QPointer<ReportWindow>& window) {
    if (window)
        window->parentWidget()->close();
    window = nullptr;
}

} // namespace zorv
