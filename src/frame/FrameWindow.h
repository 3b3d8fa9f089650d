#pragma once
// The MDI frame the main window is built on: a speed bar along the top, the status line along
// the bottom and the MDI client area between them; the menu built from its description, with a
// status-line hint for every highlighted item; help (contents, using help, F1, and Shift+F1 for
// help on the next menu command); window cycling; the window list of the "&Windows" popup; and
// the list of its child window objects, which broadcasts and close queries walk.
//
// A derived window supplies the speed bar (SetupSpeedBar), the hints of its own commands
// (GetCommandHint), the banner (GetBannerText) and its commands (HandleCommand), and calls
// CreateChildWindows() at the end of its constructor, when its overridables can be called:
//
//     MainWindow::MainWindow() : FrameWindow("New Zorv", MainMenu) {
//         ...
//         CreateChildWindows(); // the status line with the banner, then SetupSpeedBar
//     }
//     void MainWindow::SetupSpeedBar() {
//         zorv::SpeedBar* bar = MakeSpeedBar();
//         bar->AddButton(301, "BtnHelp", "Help");
//         bar->AddGap();
//         ...
//     }

#include "frame/ChildPlacement.h"
#include "frame/MenuDescription.h"
#include "platform/HelpViewer.h"
#include "platform/WindowObject.h"

#include <QMainWindow>
#include <QPointer>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace zorv {

class SpeedBar;
class StatusLine;
class WindowList;

class FrameWindow : public QMainWindow, public WindowObject, public ChildWindowHost {
    Q_OBJECT

public:
    FrameWindow(const QString& caption, const MenuDescription& menu);
    ~FrameWindow() override;

    // The status line with the banner, then the speed bar of SetupSpeedBar, then the layout.
    // Once; a frame shown before it does it then.
    void CreateChildWindows();

    // The hint for a command, cut to size - 1 characters (callers pass 80). The frame's
    // version gives its own table and the empty text for every other id; a derived window
    // asks it first.
    virtual std::string GetCommandHint(int id, int size);
    // The status line's banner.
    virtual std::string GetBannerText() { return {}; }
    // The help context of a command; 0: none.
    virtual int GetHelpContext(int id) { return (void)id, 0; }
    // Carries out a command of the menu or the speed bar. The frame's version does the help,
    // window and exit commands; a derived window does its own and hands the rest on.
    virtual void HandleCommand(int id);

    // A command chosen from the menu: help mode, or the speed bar's hints go and the command
    // is carried out.
    void MenuCommand(int id);

    // The status-line hint for the highlighted menu item: an item, a popup (its title) or
    // nullptr for a separator or a closed menu.
    void ShowMenuHint(const QAction* highlighted);

    // The menu item with that command id (the first one), or nullptr.
    QAction* MenuAction(int id) const;
    // The popup at position p of the menu as described.
    QMenu* PopupAt(int position) const;
    // Check marks; an id without an item is ignored.
    void CheckMenuItem(int id, bool checked);
    bool IsMenuItemChecked(int id) const;

    // MDI children: the widget goes into a new child window of the client area at the default
    // position and size, enters the list of child windows and is shown.
    QMdiSubWindow* AddMdiChild(QWidget* child);
    QMdiArea* MdiClient() const { return Client; }
    // The window-list items of the "&Windows" popup, ids from 3841, for the children in order.
    std::vector<QAction*> WindowListItems() const;

    // Child window objects: MDI children, status line, speed bar, dialogs, hint popups.
    void AddChildWindow(QWidget* child) override;
    std::vector<QWidget*> ChildWindows() const;
    // The places the list holds, windows gone since the last one joined included.
    std::size_t ChildListSize() const { return Children.size(); }
    // Sends the message to every child window in turn; all have handled it on return.
    void BroadcastToChildren(int message, quintptr wParam = 0, qintptr lParam = 0);
    // Asks every child window whether it may close; false at the first that refuses.
    bool CanClose() override;
    // "Close all": asks every MDI child first and closes none if one refuses.
    bool CloseChildren();

    // Help pages ("zorv.hlp" of old): the contents, or a page by name.
    void ShowHelp(const QString& page);
    void CloseHelp();
    HelpViewer* Help() const { return HelpWindow; }

    // The fields of the frame.
    zorv::StatusLine* StatusLine = nullptr;
    zorv::SpeedBar* SpeedBar = nullptr;
    bool HelpMode = false;
    QString HelpFile; // the page of the program's help contents

protected:
    // Makes the speed bar with its buttons; the frame's version makes none. See MakeSpeedBar.
    virtual void SetupSpeedBar() {}
    // A speed bar for this frame, with StatusLine as its status line, stored in SpeedBar.
    zorv::SpeedBar* MakeSpeedBar();

    // The status line, speed bar and client area by the frame's rules, for a client area of
    // width and height.
    void LayoutChildren(int width, int height);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void PlaceOnScreen();
    void BuildMenu(const MenuDescription& menu);
    QMenu* BuildPopup(const zorv::MenuPopup& popup);
    void WatchSystemMenu(QMdiSubWindow* child);
    void HelpInMenu(QMenu* menu);
    void AnswerHelpMode(int id);
    int MenuSelectionId(const QAction* highlighted) const;
    std::vector<QMenu*> MenuBarPopups() const;
    void UpdateWindowList();
    void ArrangeIcons();
    void CascadeChildren();

    QWidget* ClientArea = nullptr; // holds the status line, speed bar and MDI client
    QMdiArea* Client = nullptr;
    std::vector<QMenu*> Popups;
    std::unique_ptr<WindowList> ChildList;
    std::map<int, QAction*> Actions;
    std::vector<QPointer<QWidget>> Children;
    QPointer<HelpViewer> HelpWindow;
    ChildPlacement Placement;
    bool ChildWindowsCreated = false;
};

} // namespace zorv
