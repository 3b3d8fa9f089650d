#pragma once
// The analysis windows' pictures as SVG: the painting that draws the PNG, done onto Qt's SVG
// generator, where the build has it.

#include <QSize>

#include <functional>
#include <string>

class QPainter;

namespace zorv {

// The build writes SVG (Qt's SVG module was found): else the windows offer no SVG item.
bool WindowSvgAvailable();

// The SVG document of a picture of this size that `paint` draws; empty without SVG.
std::string WindowSvg(QSize size, const std::function<void(QPainter&)>& paint);

} // namespace zorv
