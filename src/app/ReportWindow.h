#pragma once
// A read-only MDI child that shows a report line by line: the parse log after a formula file
// with errors, the values still missing after an initial values file, or the lines of a values
// or bounds file that were refused or ignored. Marked lines stand out, and the reading of a
// marked line follows it.

#include <QPlainTextEdit>
#include <QString>

#include <vector>

namespace zorv {

struct ReportLine {
    enum class Kind { Plain, Marked, Reading };
    QString Text;
    Kind LineKind = Kind::Plain;
    bool operator==(const ReportLine&) const = default;
};

class ReportWindow : public QPlainTextEdit {
public:
    ReportWindow(const QString& title, QWidget* parent = nullptr);

    // Replaces what the window shows.
    void SetLines(std::vector<ReportLine> lines);
    const std::vector<ReportLine>& Lines() const { return Shown; }

    // The colours on a light background; on a dark one (a dark theme's palette) the mark is a
    // dark red and the reading a light one, so that the palette's text stays readable.
    static const QColor MarkColor;
    static const QColor ReadingColor;
    static QColor MarkColorFor(const QPalette& palette);
    static QColor ReadingColorFor(const QPalette& palette);

protected:
    // A new palette colours the lines anew.
    void changeEvent(QEvent* event) override;

private:
    void ShowLines();

    std::vector<ReportLine> Shown;
};

} // namespace zorv
