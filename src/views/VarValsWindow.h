#pragma once
// The window of current values: an MDI child that lists the step number, every variable's
// value (or that it is undefined) and the exit conditions, one line each, scrolled by pixels.
// After every engine call it repaints the value lines only, and a paint draws only the lines
// that meet the area being painted, so a model of thousands of variables stays smooth.

#include "platform/WindowObject.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QSize>
#include <QString>

#include <string>

class QMdiSubWindow;
class QPainter;

namespace zorv {

class FormulaSystem;

class VarValsWindow : public WindowWidget<QAbstractScrollArea> {
    Q_OBJECT

public:
    static inline const QString Title = QStringLiteral("Current variable values");

    // mainWindow receives UM_VALUESCLOSED and lends its font for measuring; model may be none.
    VarValsWindow(QWidget* mainWindow, FormulaSystem* model);

    // Points the window at another model (or none: then it shows no lines) and repaints it all.
    void SetModel(FormulaSystem* model);
    FormulaSystem* GetModel() const { return Model; }

    // The size of the MDI child that holds the window before it is first shown: three widths
    // of "0123456789" and every line, plus the child's frame, no taller than maxHeight.
    QSize InitialSize(QSize frameExtra, int maxHeight) const;

    int GetLineHeight() const { return LineHeight; }
    int GetVarsHeight() const { return VarsHeight; }
    int GetRestrictionsHeight() const { return RestrictionsHeight; }
    int ScrollRange() const;

    bool CanClose() override;
    bool HandleMessage(int message, quintptr wParam, qintptr lParam, qintptr& result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Draws one line with its top at y; every painted line passes through here.
    virtual void PaintLine(QPainter& painter, int y, const QString& text);

private:
    bool IsMinimized() const;
    // The heights the current model asks for; both 0 without a model.
    void ModelHeights(int& varsHeight, int& restrictionsHeight) const;
    void UpdateScrollRange();
    void UpdateValues();

    QPointer<QWidget> MainWindow;
    FormulaSystem* Model = nullptr; // not owned
    int LineHeight = 0;
    int VarsHeight = 0;
    int RestrictionsHeight = 0;
    int TextWidth = 0; // of "0123456789"
    std::string LineBytes;
    QString LineText;
};

} // namespace zorv
