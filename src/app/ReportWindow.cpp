#include "app/ReportWindow.h"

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

void ReportWindow::SetLines(std::vector<ReportLine> lines) {
    Shown = std::move(lines);
    clear();
    QTextCursor cursor(document());
    for (std::size_t i = 0; i < Shown.size(); ++i) {
        const ReportLine& line = Shown[i];
        QTextBlockFormat block;
        QTextCharFormat characters;
        if (line.LineKind == ReportLine::Kind::Marked) {
            block.setBackground(MarkColor);
            characters.setFontWeight(QFont::Bold);
        } else if (line.LineKind == ReportLine::Kind::Reading) {
            characters.setForeground(ReadingColor);
            characters.setFontItalic(true);
        }
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        cursor.insertText(line.Text, characters);
    }
    moveCursor(QTextCursor::Start);
}

} // namespace zorv
