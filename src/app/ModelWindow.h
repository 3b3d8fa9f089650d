#pragma once
// The model window: an MDI child with the formula file's text in an editor with line numbers,
// the findings of the last formulas read marked at their line and column (the English reading
// as a tooltip and in a list beneath), "Apply" (Ctrl+Enter: the main window reads the text
// again, keeping the plots) and "Save" (Ctrl+S: the text back to the formula file).

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <string>

class QListWidget;
class QPushButton;

namespace zorv {

class MainWindow;

inline const QString DiscardEditsText =
    QStringLiteral("The formulas in the model window are not saved. Discard the changes?");

// A plain text editor with the line numbers in a margin at its left.
class NumberedEditor : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NumberedEditor(QWidget* parent = nullptr);
    int MarginWidth() const;
    void PaintMargin(QPaintEvent* event);
    // The finding texts by 1-based line, for the tooltips.
    std::vector<std::pair<int, QString>> LineTips;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* Margin;
};

class ModelWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString Title = QStringLiteral("Model");

    explicit ModelWindow(MainWindow& main);

    // The text of the formula file in force, with the findings of its reading.
    void ShowModel();
    // The findings of the last formulas read, marked in the text.
    void ShowFindings();
    bool IsModified() const;
    // The edits are no longer counted as unsaved: closing does not ask.
    void ForgetEdits();
    // Reads the text as the model's formulas; false when it does not read.
    bool Apply();
    // Writes the text to the formula file; false, after a message box, when it cannot.
    bool Save();

    NumberedEditor* Editor() const { return Text; }
    QListWidget* FindingList() const { return Findings; }

protected:
    // Unsaved edits ask first.
    void closeEvent(QCloseEvent* event) override;

private:
    QString FileName() const;

    MainWindow& Main;
    NumberedEditor* Text;
    QListWidget* Findings;
    QPushButton* ApplyButton;
    QPushButton* SaveButton;
};

} // namespace zorv
