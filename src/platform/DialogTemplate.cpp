/*
 * Measures a font to get its dialog base units and scales template coordinates to pixels with
 * them, four horizontal units or eight vertical ones to a base unit.
 */
#include "platform/DialogTemplate.h"

#include <QFontMetrics>

#include <cstdlib>

namespace zorv {

namespace {

// number * numerator / denominator rounded to the nearest, halves away from zero.
int MulDiv(int number, int numerator, int denominator) {
    // The product is widened first so that it cannot overflow int. For -5 * 6 / 4 the result is
    // -((30 + 2) / 4) = -8.
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    const long long rounded =
        product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
    return static_cast<int>(rounded);
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26 gives twice the average width, and adding 1 before halving rounds it: 338
    // pixels give 13, then 7.
    BaseX = (letters / 26 + 1) / 2;
    BaseY = metrics.height();
}

int DialogUnits::X(int units) const {
    return MulDiv(units, BaseX, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, BaseY, 8);
}

QRect DialogUnits::ToPixels(const QRect& place) const {
    return {X(place.x()), Y(place.y()), X(place.width()), Y(place.height())};
}

} // namespace zorv
