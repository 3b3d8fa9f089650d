#pragma once
// What the tests of the workbench share: a model of three variables and three constants, plot
// windows made as the graph parameters dialog makes them, and runs driven tick by tick.

#include "AppTestSupport.h"
#include "app/CommandIds.h"
#include "app/RunDialog.h"
#include "model/FormulaSystem.h"
#include "views/PlotWindow.h"

#include <QImage>

#include <string>

namespace zorv::test {

inline const char* const LorenzFormulas = "dX/dt= X + h*s*(Y - X);\n"
                                          "dY/dt= Y + h*(X*(r - Z) - Y);\n"
                                          "dZ/dt= Z + h*(X*Y - b*Z);\n";
inline const char* const LorenzValues = "X = 1\nY = 1\nZ = 1\ns = 10\nr = 28\nb = 2.5\nh = 0.01\n"
                                        "t = 0\n";

inline PlotWindow* MakePlot(AppFixture& app, int16_t x, int16_t y, float xFrom, float xTo,
                            float yFrom, float yTo) {
    auto* plot = new PlotWindow(app.Window.get(), *app.Window->Model, x, y, xFrom, xTo, yFrom, yTo);
    plot->ShowAsMdiChild();
    plot->parentWidget()->resize(240, 200);
    AppFixture::Flush();
    return plot;
}

// Ticks of the run in the run dialog; false when there is none.
inline bool Tick(AppFixture& app, int ticks) {
    for (int i = 0; i < ticks; ++i) {
        if (!app.Window->RunDialog)
            return false;
        app.Window->RunDialog->TimerTick();
    }
    AppFixture::Flush();
    return true;
}

inline std::string Bits(const std::vector<float>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(float));
}

} // namespace zorv::test
