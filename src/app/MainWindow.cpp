#include "app/MainWindow.h"

#include "app/CommandHints.h"
#include "app/CommandIds.h"
#include "app/MainMenu.h"
#include "app/RunDialog.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"
#include "platform/Resources.h"
#include "platform/UserDialogs.h"
#include "views/VarValsWindow.h"
#include "views/VersionString.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

namespace zorv {

MainWindow::MainWindow() {
    SetVersionString(MakeVersionString(MajorVersion, MinorVersion));
    setWindowTitle(Caption);
    setWindowIcon(LoadIconResource(QStringLiteral("AMainWinIco")));
    CreateMenus();
    SetupSpeedBar();
}

MainWindow::~MainWindow() {
    if (ValuesWindow)
        ValuesWindow->SetModel(nullptr);
}

void MainWindow::CreateMenus() {
    BuildMainMenu(*menuBar());
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->data().isValid())
            connect(action, &QAction::triggered, this,
                    [this, action] { Command(action->data().toInt()); });
    for (int id : {CmLoadFormulas, CmLoadInitialValues, CmLoadBounds})
        MenuAction(id)->setCheckable(true);
}

QAction* MainWindow::MenuAction(int id) const {
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    return nullptr;
}

bool MainWindow::IsChecked(int id) const {
    const QAction* action = MenuAction(id);
    return action != nullptr && action->isChecked();
}

void MainWindow::SetChecked(int id, bool checked) {
    if (QAction* action = MenuAction(id))
        action->setChecked(checked);
}

void MainWindow::Warn(const QString& text) {
    Dialogs().ShowMessage({this, text, std::nullopt, BoxIcon::Exclamation, BoxButtons::Ok});
}

void MainWindow::Command(int id) {
    if (HoldWhileAsking(id))
        return;
    switch (id) {
    case CmLoadFormulas:
        LoadFormulas();
        break;
    case CmLoadInitialValues:
        LoadInitialValues();
        break;
    case CmLoadBounds:
        LoadBounds();
        break;
    case CmNewPlotWindow:
        NewPlotWindow();
        break;
    case CmColors:
        SetupColors();
        break;
    case CmRestart:
        Restart();
        break;
    case CmContinue:
        Continue();
        break;
    case CmAbout:
        About();
        break;
    case CmMinimizeAll:
        MinimizeAll();
        break;
    case CmTile:
        MdiArea()->tileSubWindows();
        break;
    case CmCascade:
        MdiArea()->cascadeSubWindows();
        break;
    case CmCloseChildren:
        CloseChildren();
        break;
    case CmExit:
        close();
        break;
    default:
        break;
    }
}

void MainWindow::BroadcastToChildren(int message, quintptr wParam, qintptr lParam) {
    std::vector<QPointer<QObject>> children;
    for (QObject* child : this->children())
        if (child->isWidgetType() && child != MdiArea())
            children.emplace_back(child);
    for (QMdiSubWindow* frame : MdiArea()->subWindowList())
        if (frame->widget() != nullptr)
            children.emplace_back(frame->widget());
    for (const QPointer<QObject>& child : children)
        if (child)
            SendMessage(child, message, wParam, lParam);
}

bool MainWindow::HandleMessage(int message, quintptr, qintptr, qintptr&) {
    switch (message) {
    case UM_RUNCLOSED:
        RunDialog = nullptr;
        return true;
    case UM_VALUESCLOSED:
        ValuesWindow = nullptr;
        return true;
    default:
        return false;
    }
}

void MainWindow::SetupSpeedBar() {}

std::string MainWindow::GetCommandHint(int id) const {
    std::string hint = FrameWindow::GetCommandHint(id);
    if (!hint.empty())
        return hint;
    return MainCommandHint(id);
}

std::string MainWindow::GetBannerText() const {
    return "Zorv MS Windows version " + VersionString();
}

bool MainWindow::CanClose() {
    if (HoldWhileAsking(CmExit))
        return false;
    if (RunDialog)
        RunDialog->CloseWindow();
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    AskBeforeClose(event);
}

} // namespace zorv
