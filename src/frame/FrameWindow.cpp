#include "frame/FrameWindow.h"

#include "frame/FrameHints.h"
#include "frame/FrameMenu.h"
#include "frame/SpeedBar.h"
#include "frame/StatusLine.h"
#include "frame/WindowChoiceDialog.h"
#include "frame/WindowList.h"
#include "platform/HelpViewer.h"
#include "platform/UserDialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QThread>

#include <functional>

namespace zorv {

namespace {

// The frame's client area: it lays out its children by the frame's rules whenever it is
// resized.
class FrameClientArea : public QWidget {
public:
    FrameClientArea(QWidget* parent, std::function<void(int, int)> layout)
        : QWidget(parent), Layout(std::move(layout)) {}

protected:
    void resizeEvent(QResizeEvent*) override { Layout(width(), height()); }

private:
    std::function<void(int, int)> Layout;
};

// The items of an MDI child's system menu, by their text, and their system command ids.
int SystemCommandOf(const QAction* action) {
    static const std::map<QString, int> commands = {
        {QStringLiteral("Restore"), SC_RESTORE},   {QStringLiteral("Move"), SC_MOVE},
        {QStringLiteral("Size"), SC_SIZE},         {QStringLiteral("Minimize"), SC_MINIMIZE},
        {QStringLiteral("Maximize"), SC_MAXIMIZE}, {QStringLiteral("Close"), SC_CLOSE},
    };
    const QString text = action->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    const auto found = commands.find(text);
    return found != commands.end() ? found->second : 0;
}

// The style of the menu bar, but with a separator that sends the popups after it to the
// right end of the bar. Owned by the frame, so that it outlives the bar it styles.
class RightEndMenuBarStyle : public QProxyStyle {
public:
    explicit RightEndMenuBarStyle(QObject* owner) { setParent(owner); }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_DrawMenuBarSeparator)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

FrameWindow::FrameWindow(const QString& caption, const MenuDescription& menu) {
    setWindowTitle(caption);
    PlaceOnScreen();
    ClientArea = new FrameClientArea(this, [this](int w, int h) { LayoutChildren(w, h); });
    setCentralWidget(ClientArea);
    Client = new QMdiArea(ClientArea);
    Client->setActivationOrder(QMdiArea::CreationOrder);
    connect(Client, &QMdiArea::subWindowActivated, this, &FrameWindow::UpdateWindowList);
    BuildMenu(menu);
    HelpFile = HelpContentsPage;
    HelpMode = false;
}

// The children go after the frame's own part: nothing they signal on the way may reach it.
FrameWindow::~FrameWindow() {
    CloseHelp();
    disconnect(Client, nullptr, this, nullptr);
    for (QMdiSubWindow* child : Client->subWindowList())
        if (child->systemMenu() != nullptr)
            disconnect(child->systemMenu(), nullptr, this, nullptr);
    for (QMenu* popup : Popups)
        disconnect(popup, nullptr, this, nullptr);
}

// The client area of a maximised window, less 20 pixels on every side.
void FrameWindow::PlaceOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    setGeometry(20, 20, full.width() - 40, full.height() - 40);
}

void FrameWindow::CreateChildWindows() {
    if (ChildWindowsCreated)
        return;
    ChildWindowsCreated = true;
    StatusLine = new zorv::StatusLine(ClientArea, GetBannerText());
    AddChildWindow(StatusLine);
    StatusLine->show();
    SpeedBar = nullptr;
    SetupSpeedBar();
    LayoutChildren(ClientArea->width(), ClientArea->height());
}

zorv::SpeedBar* FrameWindow::MakeSpeedBar() {
    SpeedBar = new zorv::SpeedBar(*this, StatusLine, ClientArea);
    AddChildWindow(SpeedBar);
    SpeedBar->show();
    return SpeedBar;
}

void FrameWindow::LayoutChildren(int width, int height) {
    const int statusHeight =
        StatusLine != nullptr ? StatusLine->BarHeight : zorv::StatusLine::DefaultBarHeight();
    if (StatusLine != nullptr)
        StatusLine->setGeometry(-1, height - statusHeight, width + 2, statusHeight + 1);
    height -= statusHeight;
    int top = 0;
    if (SpeedBar != nullptr) {
        const int barHeight = SpeedBar->BarHeight;
        SpeedBar->setGeometry(0, -1, width + 1, barHeight);
        top = barHeight - 1;
        height -= barHeight - 1;
    }
    Client->setGeometry(0, top, width, height);
}

// --- the menu -------------------------------------------------------------------------------

// The popups after a backspace stand at the right end of the bar itself: a separator there
// puts them to the right, so they stay in the bar when a maximised child takes its corners for
// its buttons, and the keyboard goes through them like through any other popup.
void FrameWindow::BuildMenu(const MenuDescription& menu) {
    bool rightEnd = false;
    for (const zorv::MenuPopup& popup : menu.Popups) {
        QMenu* built = BuildPopup(popup);
        Popups.push_back(built);
        if (popup.Text.startsWith(QLatin1Char('\b')) && !rightEnd) {
            rightEnd = true;
            menuBar()->setStyle(new RightEndMenuBarStyle(this));
            menuBar()->addSeparator();
        }
        menuBar()->addMenu(built);
    }
    QMenu* windows = PopupAt(menu.WindowListPopup);
    ChildList = std::make_unique<WindowList>(windows, *Client, [this](int id) { MenuCommand(id); });
    if (windows != nullptr)
        connect(windows, &QMenu::aboutToShow, this, &FrameWindow::UpdateWindowList);
}

QMenu* FrameWindow::BuildPopup(const zorv::MenuPopup& popup) {
    QString title = popup.Text;
    if (title.startsWith(QLatin1Char('\b')))
        title.remove(0, 1);
    auto* menu = new FrameMenu(title, this);
    for (const MenuItem& item : popup.Items) {
        if (item.Text.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.Text);
        action->setData(item.Id);
        action->setCheckable(item.Checkable);
        const int id = item.Id;
        connect(action, &QAction::triggered, this, [this, action, id](bool checked) {
            KeepCheckMark(action, checked);
            MenuCommand(id);
        });
        Actions.emplace(id, action);
    }
    connect(menu, &FrameMenu::Highlighted, this, &FrameWindow::ShowMenuHint);
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowMenuHint(nullptr); });
    connect(menu, &FrameMenu::HelpKeyPressed, this, [this, menu] { HelpInMenu(menu); });
    return menu;
}

QAction* FrameWindow::MenuAction(int id) const {
    const auto found = Actions.find(id);
    return found != Actions.end() ? found->second : nullptr;
}

QMenu* FrameWindow::PopupAt(int position) const {
    if (position < 0 || position >= static_cast<int>(Popups.size()))
        return nullptr;
    return Popups[static_cast<std::size_t>(position)];
}

// An item the menu did not declare checkable becomes so the first time it is checked.
void FrameWindow::CheckMenuItem(int id, bool checked) {
    if (QAction* action = MenuAction(id)) {
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

bool FrameWindow::IsMenuItemChecked(int id) const {
    const QAction* action = MenuAction(id);
    return action != nullptr && action->isChecked();
}

// --- menu hints -----------------------------------------------------------------------------

// The popups of the menu bar by position; a maximised child's system menu comes first.
std::vector<QMenu*> FrameWindow::MenuBarPopups() const {
    std::vector<QMenu*> popups;
    if (QMdiSubWindow* active = Client->activeSubWindow(); active && active->isMaximized())
        popups.push_back(active->systemMenu());
    popups.insert(popups.end(), Popups.begin(), Popups.end());
    return popups;
}

int FrameWindow::MenuSelectionId(const QAction* highlighted) const {
    if (highlighted == nullptr)
        return 0;
    if (const QMenu* popup = highlighted->menu()) {
        const std::vector<QMenu*> popups = MenuBarPopups();
        for (std::size_t p = 0; p < popups.size(); ++p)
            if (popups[p] == popup)
                return CM_FIRSTPOPUP + static_cast<int>(p);
        return 0;
    }
    return highlighted->data().toInt();
}

void FrameWindow::ShowMenuHint(const QAction* highlighted) {
    if (StatusLine == nullptr)
        return;
    const int id = MenuSelectionId(highlighted);
    std::string text;
    if (id >= WindowListHintLow && id <= WindowListHintHigh)
        text = WindowListHint();
    else if (id != 0)
        text = CutToSize(GetCommandHint(id, HintSize), HintSize);
    StatusLine->SetText(text);
}

std::string FrameWindow::GetCommandHint(int id, int size) {
    return CutToSize(FrameCommandHint(id), size);
}

// --- commands -------------------------------------------------------------------------------

void FrameWindow::MenuCommand(int id) {
    if (HelpMode) {
        AnswerHelpMode(id);
        return;
    }
    if (SpeedBar != nullptr)
        SpeedBar->HideAllHints();
    HandleCommand(id);
}

// The command is not carried out: it gets its help, or the message that it has none.
void FrameWindow::AnswerHelpMode(int id) {
    const int context = GetHelpContext(id);
    if (context != 0) {
        HelpMode = false;
        ShowHelp(HelpFile + QStringLiteral("#") + QString::number(context));
        return;
    }
    ShowMessageBox(this,
                   QStringLiteral("Help not available for this (") +
                       QString::number(static_cast<unsigned>(id)) + QStringLiteral(") Menu Item"),
                   BoxIcon::Information);
    HelpMode = false;
}

void FrameWindow::HandleCommand(int id) {
    switch (id) {
    case CM_HELPCONTENTS:
        ShowHelp(HelpFile);
        break;
    case CM_HELPUSING:
        ShowHelp(UsingHelpPage);
        break;
    case CM_NEXTWINDOW:
        Client->activateNextSubWindow();
        break;
    case CM_PREVWINDOW:
        Client->activatePreviousSubWindow();
        break;
    case CM_TILECHILDREN:
        Client->tileSubWindows();
        break;
    case CM_CASCADECHILDREN:
        CascadeChildren();
        break;
    case CM_ARRANGEICONS:
        ArrangeIcons();
        break;
    case CM_CLOSECHILDREN:
        CloseChildren();
        break;
    case CM_EXIT:
        close();
        break;
    default:
        if (id == WindowList::MoreWindowsId) {
            WindowChoiceDialog dialog(this, *Client);
            dialog.Execute();
        } else if (id >= FirstWindowListId && id <= WindowListHintHigh) {
            ChildList->Activate(id);
        }
        break;
    }
}

// --- help -----------------------------------------------------------------------------------

void FrameWindow::ShowHelp(const QString& page) {
    if (HelpWindow.isNull())
        HelpWindow = new HelpViewer(this);
    HelpWindow->ShowPage(page);
}

void FrameWindow::CloseHelp() {
    if (!HelpWindow.isNull())
        HelpWindow->close();
}

void FrameWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_F1) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        HelpMode = true; // nothing on the screen shows it
    else
        ShowHelp(HelpFile);
    event->accept();
}

// F1 in an open menu: Enter chooses the highlighted item, whose command then arrives in help
// mode; on a popup's title Enter only opens it and help mode waits for the next command.
void FrameWindow::HelpInMenu(QMenu* menu) {
    HelpMode = true;
    QCoreApplication::postEvent(menu,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

// --- child windows --------------------------------------------------------------------------

// Windows that have gone leave the list as the next one joins: hint popups come and go all
// the time.
void FrameWindow::AddChildWindow(QWidget* child) {
    std::erase_if(Children, [](const QPointer<QWidget>& known) { return known.isNull(); });
    for (const QPointer<QWidget>& known : Children)
        if (known == child)
            return;
    Children.emplace_back(child);
}

std::vector<QWidget*> FrameWindow::ChildWindows() const {
    std::vector<QWidget*> alive;
    for (const QPointer<QWidget>& child : Children)
        if (!child.isNull())
            alive.push_back(child.data());
    return alive;
}

void FrameWindow::BroadcastToChildren(int message, quintptr wParam, qintptr lParam) {
    // A child may close itself on the message: the list is taken first, and every child is
    // looked at again before it is sent the message.
    const std::vector<QPointer<QWidget>> children(Children.begin(), Children.end());
    for (const QPointer<QWidget>& child : children)
        if (!child.isNull())
            SendMessage(child.data(), message, wParam, lParam);
}

bool FrameWindow::CanClose() {
    for (QWidget* child : ChildWindows())
        if (auto* window = dynamic_cast<WindowObject*>(child); window && !window->CanClose())
            return false;
    return true;
}

QMdiSubWindow* FrameWindow::AddMdiChild(QWidget* child) {
    if (Client->subWindowList().isEmpty())
        Placement = ChildPlacement();
    QMdiSubWindow* window = Client->addSubWindow(child);
    // Made at the default position and size; a child with a size of its own sets it after.
    const int caption = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    window->setGeometry(Placement.Next(Client->viewport()->size(), caption));
    AddChildWindow(child);
    WatchSystemMenu(window);
    connect(window, &QObject::destroyed, this, &FrameWindow::UpdateWindowList,
            Qt::QueuedConnection);
    window->show();
    UpdateWindowList();
    return window;
}

bool FrameWindow::CloseChildren() {
    const QList<QMdiSubWindow*> windows = Client->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow* window : windows)
        if (auto* child = dynamic_cast<WindowObject*>(window->widget());
            child && !child->CanClose())
            return false;
    for (QMdiSubWindow* window : windows)
        delete window; // asked already: closed without asking again
    UpdateWindowList();
    return true;
}

// The items of a child's system menu carry their system command ids, for their hints.
void FrameWindow::WatchSystemMenu(QMdiSubWindow* child) {
    QMenu* menu = child->systemMenu();
    if (menu == nullptr)
        return;
    for (QAction* action : menu->actions())
        action->setData(SystemCommandOf(action));
    connect(menu, &QMenu::hovered, this, &FrameWindow::ShowMenuHint);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { ShowMenuHint(menu->menuAction()); });
    connect(menu, &QMenu::aboutToHide, this, [this] { ShowMenuHint(nullptr); });
}

// Minimised children in a row along the bottom of the client area, wrapping upwards.
// Every child that is not an icon gets the default size at its place in a fresh cascade, in
// the order the children were made, the active one last so that it stays on top. (Qt's own
// cascade sizes each window by its size hint, which leaves a plot window a bare title bar.)
void FrameWindow::CascadeChildren() {
    QMdiSubWindow* active = Client->activeSubWindow();
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* window : Client->subWindowList(QMdiArea::CreationOrder))
        if (!window->isMinimized() && window != active)
            windows.push_back(window);
    if (active != nullptr && !active->isMinimized())
        windows.push_back(active);
    ChildPlacement cascade;
    for (QMdiSubWindow* window : windows) {
        if (window->isMaximized())
            window->showNormal();
        const int caption =
            window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
        window->setGeometry(cascade.Next(Client->viewport()->size(), caption));
        window->raise();
    }
}

void FrameWindow::ArrangeIcons() {
    const QRect area = Client->viewport()->rect();
    int x = 0;
    int bottom = area.bottom() + 1;
    for (QMdiSubWindow* child : Client->subWindowList(QMdiArea::CreationOrder)) {
        if (!child->isMinimized())
            continue;
        const QSize size = child->size();
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            bottom -= size.height();
        }
        child->move(x, bottom - size.height());
        x += size.width();
    }
}

void FrameWindow::UpdateWindowList() {
    ChildList->Update();
}

std::vector<QAction*> FrameWindow::WindowListItems() const {
    return ChildList->Items();
}

// --- window events --------------------------------------------------------------------------

bool FrameWindow::event(QEvent* event) {
    return DispatchMessageEvent(event) || QMainWindow::event(event);
}

void FrameWindow::showEvent(QShowEvent* event) {
    CreateChildWindows();
    QMainWindow::showEvent(event);
}

// The children are asked first; when the frame goes, its help goes and the program ends.
void FrameWindow::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        event->ignore();
        return;
    }
    event->accept();
    CloseHelp();
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

} // namespace zorv
