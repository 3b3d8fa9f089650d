/*
 * Builds a help window around one text browser that loads pages from the Qt resources, and keeps
 * the title, the history buttons and the find field in step with it. ShowPage turns a page name
 * into a resource URL; links and the Back and Forward buttons go straight to the browser. Its
 * sourceChanged and historyChanged signals then refresh the title and the buttons, whichever way
 * the page was reached. The browser must exist before the tool bar is built, since the tool bar
 * connects to it and reads its history.
 */
#include "platform/HelpViewer.h"

#include "platform/CentredPlacement.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace zorv {

namespace {

// "formulas.html#functions" gives "formulas.html": the resource is found by file name alone. A
// name without '#' comes back whole.
QString PageFile(const QString& page) {
    return page.section(QLatin1Char('#'), 0, 0);
}

// The anchor stays in the URL, so the browser can scroll to it.
QUrl PageUrl(const QString& page) {
    return QUrl(QStringLiteral("qrc:/help/") + page);
}

} // namespace

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(tr("Zorv Help"));
    Pages = new QTextBrowser(this);
    Pages->setOpenExternalLinks(true);
    Pages->setSearchPaths({QStringLiteral(":/help")});
    BuildToolBar();
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    bar->addWidget(ContentsButton);
    bar->addWidget(BackButton);
    bar->addWidget(ForwardButton);
    bar->addStretch();
    bar->addWidget(new QLabel(tr("Find:"), this));
    bar->addWidget(FindText);
    layout->addLayout(bar);
    layout->addWidget(Pages);
    resize(640, 520);
    connect(Pages, &QTextBrowser::sourceChanged, this, [this] {
        setWindowTitle(tr("Zorv Help") + QStringLiteral(" - ") + Pages->documentTitle());
    });
    // The history changes after the new source is announced: the buttons follow the history.
    connect(Pages, &QTextBrowser::historyChanged, this, &HelpViewer::UpdateButtons);
}

void HelpViewer::BuildToolBar() {
    ContentsButton = new QToolButton(this);
    ContentsButton->setText(tr("&Contents"));
    BackButton = new QToolButton(this);
    BackButton->setText(tr("&Back"));
    ForwardButton = new QToolButton(this);
    ForwardButton->setText(tr("&Forward"));
    FindText = new QLineEdit(this);
    FindText->setPlaceholderText(tr("word in this page"));
    connect(ContentsButton, &QToolButton::clicked, this, [this] { ShowPage(HelpContentsPage); });
    connect(BackButton, &QToolButton::clicked, Pages, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, Pages, &QTextBrowser::forward);
    connect(FindText, &QLineEdit::returnPressed, this, [this] { Find(FindText->text()); });
    UpdateButtons();
}

void HelpViewer::UpdateButtons() {
    BackButton->setEnabled(Pages->isBackwardAvailable());
    ForwardButton->setEnabled(Pages->isForwardAvailable());
}

bool HelpViewer::PageExists(const QString& page) {
    return QFile::exists(QStringLiteral(":/help/") + PageFile(page));
}

bool HelpViewer::ShowPage(const QString& page) {
    // The result tells about the page asked for, even though the contents page is shown in its
    // place.
    const bool exists = PageExists(page);
    Pages->setSource(PageUrl(exists ? page : HelpContentsPage));
    // Left to itself, a window manager may put it partly below the screen's edge.
    if (!isVisible()) {
        // Placed only when hidden: a window already open stays where the user moved it when
        // another page is asked for.
        CentreOverMainWindow(*this, parentWidget());
        KeepOnScreen(*this);
    }
    show();
    raise();
    activateWindow();
    return exists;
}

QString HelpViewer::CurrentPage() const {
    return Pages->source().fileName();
}

bool HelpViewer::Find(const QString& text) {
    if (text.isEmpty())
        return false;
    // The search starts at the text cursor, which the last match left on its selection, so
    // repeated calls walk through the page.
    if (Pages->find(text))
        return true;
    // Nothing from the cursor on: a second search from the top covers the part before it. If that
    // fails too, the cursor stays at the top.
    Pages->moveCursor(QTextCursor::Start);
    return Pages->find(text);
}

} // namespace zorv
