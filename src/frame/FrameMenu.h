#pragma once
// A popup of the frame's menu that tells what it highlights, including what QMenu keeps to
// itself: the highlight moving onto a separator, and the pointer leaving the popup, which
// leaves the popup's own title highlighted on the menu bar. F1 pressed inside it is reported
// too.

#include <QMenu>

namespace zorv {

class FrameMenu : public QMenu {
    Q_OBJECT

public:
    explicit FrameMenu(const QString& title, QWidget* parent = nullptr);

signals:
    // An item, the popup's title (menuAction()), or nullptr for a separator.
    void Highlighted(QAction* action);
    void HelpKeyPressed();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Report(QAction* action);
    bool NothingHighlighted() const;

    QAction* Reported = nullptr;
};

// Triggering a checkable action flips its check mark, but only the program sets check marks:
// called with the trigger's new state, it puts the old one back.
void KeepCheckMark(QAction* action, bool checkedByTrigger);

} // namespace zorv
