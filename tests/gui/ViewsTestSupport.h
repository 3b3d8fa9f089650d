#pragma once
// Stand-ins for the views' tests: a main window with an MDI area that keeps its list of child
// windows, hand-made models and window pictures.

#include "../picture/PictureTestSupport.h"
#include "platform/WindowObject.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QWidget>

#include <vector>

namespace zorv::test {

class FrameStandIn : public QMainWindow, public ChildWindowHost {
public:
    FrameStandIn() {
        setCentralWidget(Area = new QMdiArea(this));
        resize(800, 600);
    }
    void AddChildWindow(QWidget* child) override { Children.push_back(child); }

    QMdiArea* Area;
    std::vector<QWidget*> Children;
};

// What the window shows now, painted afresh.
inline QImage Screen(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace zorv::test
