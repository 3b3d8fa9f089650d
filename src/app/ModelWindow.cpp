/*
 * Shows the formula file in an editor and ties the findings of its last reading to places in the
 * text. Loading fills the editor from the file, then the findings are rebuilt as list entries,
 * line tooltips and underlines together. Applying hands the edited text to the main window without
 * writing the file, while saving writes the file without reading the model again. The document's
 * modified flag links these paths: loading and saving clear it, and closing asks while it is set.
 * File and model text is Cp1251, the editor's is Unicode, so each crossing converts.
 */
#include "app/ModelWindow.h"

#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QToolTip>
#include <QVBoxLayout>

#include <fstream>

namespace zorv {

namespace {

// The strip beside the text. It passes its painting back to the editor, because the block geometry
// needed to line up the numbers is protected in QPlainTextEdit and out of reach from here.
class MarginArea : public QWidget {
public:
    explicit MarginArea(NumberedEditor* editor) : QWidget(editor), Editor(editor) {}
    QSize sizeHint() const override { return {Editor->MarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { Editor->PaintMargin(event); }

private:
    NumberedEditor* Editor;
};

QString FindingKindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::Error:
        return QStringLiteral("error");
    case FindingKind::Warning:
        return QStringLiteral("warning");
    case FindingKind::Note:
        // A note shares the return after the switch, which also serves a value outside the
        // enumeration.
        break;
    }
    return QStringLiteral("note");
}

} // namespace

NumberedEditor::NumberedEditor(QWidget* parent) : QPlainTextEdit(parent) {
    Margin = new MarginArea(this);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // The strip widens as the line count gains a digit, so the text's left margin has to follow
    // it.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(MarginWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        // A non-zero dy means the text scrolled vertically, and the strip moves by the same amount
        // to keep numbers beside their lines. Otherwise just the height that the text repaints is
        // repainted here.
        if (dy != 0)
            Margin->scroll(0, dy);
        else
            Margin->update(0, rect.y(), Margin->width(), rect.height());
    });
    setViewportMargins(MarginWidth(), 0, 0, 0);
}

int NumberedEditor::MarginWidth() const {
    // The width follows the digits of the last line number: 120 lines give 3 digits, so 8 pixels
    // plus three times the width of a 9.
    const int digits = QString::number(std::max(1, blockCount())).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void NumberedEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The viewport margin leaves the space free but places nothing in it; the strip has to be
    // fitted there at each resize.
    Margin->setGeometry(area.left(), area.top(), MarginWidth(), area.height());
}

void NumberedEditor::PaintMargin(QPaintEvent* event) {
    QPainter painter(Margin);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates, and contentOffset shifts it to the viewport's, so
    // a partly scrolled first line gets its number at the right height.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        // The height is taken before the step to the next block, since it is what moves top down
        // to that block.
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible())
            painter.drawText(0, top, Margin->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
    }
}

// A finding's line shows its reading when the pointer rests on it.
bool NumberedEditor::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // cursorForPosition expects viewport coordinates, which begin to the right of the number
        // strip, so the global position is mapped there. Block numbers count from 0 and LineTips
        // from 1.
        const QPoint at = viewport()->mapFromGlobal(help->globalPos());
        const int line = cursorForPosition(at).blockNumber() + 1;
        QStringList texts;
        for (const auto& [tipLine, text] : LineTips)
            if (tipLine == line)
                texts << text;
        // Moving from a marked line to a plain one must take away the tip still showing. Several
        // findings on one line are joined, one per row.
        if (texts.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), texts.join(QLatin1Char('\n')), this);
        return true;
    }
    return QPlainTextEdit::event(event);
}

ModelWindow::ModelWindow(MainWindow& main) : Main(main) {
    setObjectName(QStringLiteral("ModelWindow"));
    Text = new NumberedEditor(this);
    Findings = new QListWidget(this);
    Findings->setMaximumHeight(110);
    ApplyButton = new QPushButton(QStringLiteral("&Apply"), this);
    ApplyButton->setToolTip(QStringLiteral("Ctrl+Enter"));
    SaveButton = new QPushButton(QStringLiteral("&Save"), this);
    SaveButton->setToolTip(QStringLiteral("Ctrl+S"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ApplyButton);
    buttons->addWidget(SaveButton);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Text, 1);
    layout->addWidget(Findings);
    layout->addLayout(buttons);
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { Save(); });
    // Return on the main keyboard and Enter on the number pad are different keys to Qt, so each
    // needs its own shortcut.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        // The shortcut works while the focus is in this window or one of its children, so the keys
        // stay free for other windows.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { Apply(); });
    }
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setContext(Qt::WidgetWithChildrenShortcut);
    connect(save, &QShortcut::activated, this, [this] { Save(); });
    // A click on a finding puts the cursor at its place.
    connect(Findings, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int line = item->data(Qt::UserRole).toInt();
        const int column = item->data(Qt::UserRole + 1).toInt();
        QTextCursor cursor(Text->document()->findBlockByNumber(std::max(0, line - 1)));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::max(0, column - 1));
        Text->setTextCursor(cursor);
        Text->setFocus();
    });
    ShowModel();
}

QString ModelWindow::FileName() const {
    return Main.Sources().Formulas;
}

void ModelWindow::ShowModel() {
    const QString name = FileName();
    setWindowTitle(name.isEmpty() ? Title
                                  : Title + QStringLiteral(" - ") + QFileInfo(name).fileName());
    QString text;
    if (!name.isEmpty()) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            text = Cp1251ToUnicode(file.readAll().toStdString());
    }
    Text->setPlainText(text);
    // Freshly loaded text must not count as edited, or closing the window would ask about changes
    // nobody made.
    Text->document()->setModified(false);
    ShowFindings();
}

// Rebuilds the list, the tooltips and the underlines from the main window's findings. It can be
// called again at any time, since the old ones are cleared or replaced, and it leaves the text and
// its modified flag alone.
void ModelWindow::ShowFindings() {
    Findings->clear();
    Text->LineTips.clear();
    QList<QTextEdit::ExtraSelection> marks;
    for (const Finding& finding : Main.FormulaFindings()) {
        const int line = finding.Where.Line;
        const int column = finding.Where.Column;
        const QString reading = QString::fromStdString(finding.Text);
        const QString place =
            line > 0 ? QStringLiteral("%1:%2: ").arg(line).arg(column) : QString();
        auto* item = new QListWidgetItem(place + FindingKindName(finding.Kind) +
                                         QStringLiteral(": ") + reading);
        item->setData(Qt::UserRole, line);
        item->setData(Qt::UserRole + 1, column);
        item->setToolTip(reading);
        Findings->addItem(item);
        // A finding without a line appears in the list alone, as there is nothing in the text to
        // mark.
        if (line <= 0)
            continue;
        Text->LineTips.emplace_back(line, reading);
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(Text->document()->findBlockByNumber(line - 1));
        // A block's length counts its closing separator, hence the minus one. The start is then
        // held inside the line: with 3 characters and column 9 it becomes 2, so the last character
        // is still underlined instead of the cursor running into the next line.
        const int length = mark.cursor.block().length() - 1;
        const int start = std::clamp(column - 1, 0, std::max(0, length - 1));
        mark.cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, start);
        mark.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(finding.Kind == FindingKind::Error ? Qt::red
                                                                         : QColor(192, 128, 0));
        mark.format.setToolTip(reading);
        marks.append(mark);
    }
    // The new marks replace the earlier ones, so an empty list also removes the underlines of
    // findings that are gone.
    Text->setExtraSelections(marks);
}

bool ModelWindow::IsModified() const {
    return Text->document()->isModified();
}

void ModelWindow::ForgetEdits() {
    Text->document()->setModified(false);
}

void ModelWindow::closeEvent(QCloseEvent* event) {
    // The box is shown just for edited text, and any answer other than Yes keeps the window open.
    if (IsModified() && ShowMessageBox(this, DiscardEditsText, BoxIcon::Question,
                                       BoxButtons::YesNo) != BoxAnswer::Yes) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool ModelWindow::Apply() {
    const std::string text = UnicodeToCp1251(Text->toPlainText());
    const bool applied = Main.ReloadModel(&text);
    // The findings are refreshed whether or not the text was accepted, because a refused text is
    // the one whose errors the user needs to see.
    ShowFindings();
    return applied;
}

bool ModelWindow::Save() {
    const QString name = FileName();
    if (name.isEmpty())
        return false;
    if (const auto failure = SaveWholeFile(name, UnicodeToCp1251(Text->toPlainText()))) {
        ShowMessageBox(this, *failure, BoxIcon::Exclamation);
        return false;
    }
    // The flag is cleared after the write has succeeded; after a failure the edits still count as
    // unsaved.
    Text->document()->setModified(false);
    return true;
}

} // namespace zorv
