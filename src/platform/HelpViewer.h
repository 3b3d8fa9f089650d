#pragma once
// The help viewer: a window that shows the program's help pages, shipped as Qt resources
// under ":/help/" (every file in resources/help/ is shipped). Pages link to each other by
// file name; a page name may carry an anchor ("formulas.html#functions").

#include <QString>
#include <QWidget>

class QLineEdit;
class QTextBrowser;
class QToolButton;

namespace zorv {

inline const QString HelpContentsPage = QStringLiteral("contents.html");
inline const QString UsingHelpPage = QStringLiteral("usinghelp.html");

class HelpViewer : public QWidget {
    Q_OBJECT

public:
    // A window of its own; with an owner it stays above it and goes with it.
    explicit HelpViewer(QWidget* owner = nullptr);

    // Shows the page and brings the window up; false (and the contents instead) when there is
    // no such page.
    bool ShowPage(const QString& page);
    // The file name of the page shown, without its anchor.
    QString CurrentPage() const;
    // Selects the next occurrence of text in the page, from the top again after the last one;
    // false when the page holds none.
    bool Find(const QString& text);

    static bool PageExists(const QString& page);
    QTextBrowser* Browser() const { return Pages; }

private:
    void BuildToolBar();
    void UpdateButtons();

    QTextBrowser* Pages;
    QToolButton* ContentsButton;
    QToolButton* BackButton;
    QToolButton* ForwardButton;
    QLineEdit* FindText;
};

} // namespace zorv
