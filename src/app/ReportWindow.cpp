/*
 * Shows report lines as coloured text. The lines are kept as data, and one routine rebuilds the
 * whole document from them, both when new lines arrive and when the palette changes. The rebuild
 * is needed because colours are picked from the palette and then written into the text's formats,
 * which do not follow a later palette.
 */
#include "app/ReportWindow.h"

#include <QEvent>
#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>

namespace zorv {

const QColor ReportWindow::MarkColor(255, 210, 210);
const QColor ReportWindow::ReadingColor(128, 0, 0);

// A fixed font keeps the markers of the parse log under the characters they point to.
ReportWindow::ReportWindow(const QString& title, QWidget* parent) : QPlainTextEdit(parent) {
    setWindowTitle(title);
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

namespace {

bool DarkBackground(const QPalette& palette) {
    // Lightness runs from 0 to 255, so 128 splits it in the middle.
    return palette.color(QPalette::Base).lightness() < 128;
}

} // namespace

QColor ReportWindow::MarkColorFor(const QPalette& palette) {
    return DarkBackground(palette) ? QColor(110, 30, 30) : MarkColor;
}

QColor ReportWindow::ReadingColorFor(const QPalette& palette) {
    return DarkBackground(palette) ? QColor(255, 150, 150) : ReadingColor;
}

void ReportWindow::SetLines(std::vector<ReportLine> lines) {
    Shown = std::move(lines);
    ShowLines();
}

void ReportWindow::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !Shown.empty())
        ShowLines();
}

void ReportWindow::ShowLines() {
    clear();
    QTextCursor cursor(document());
    for (std::size_t i = 0; i < Shown.size(); ++i) {
        const ReportLine& line = Shown[i];
        QTextBlockFormat block;
        QTextCharFormat characters;
        if (line.LineKind == ReportLine::Kind::Marked) {
            block.setBackground(MarkColorFor(palette()));
            characters.setFontWeight(QFont::Bold);
        } else if (line.LineKind == ReportLine::Kind::Reading) {
            characters.setForeground(ReadingColorFor(palette()));
            characters.setFontItalic(true);
        }
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(line.Text, characters);
    }
    // The text went in through a separate cursor, so the widget's own is moved to bring the first
    // line into view.
    moveCursor(QTextCursor::Start);
}

} // namespace zorv
