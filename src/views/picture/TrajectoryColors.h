#pragma once
// The seven fixed trajectory colours and the pens made from them once for the application.

#include <QColor>
#include <QPen>

#include <array>

namespace zorv {

inline constexpr int TrajectoryColorCount = 7;

struct RgbColor {
    int Red;
    int Green;
    int Blue;
};

// Indexed 1..7; slot 0 is unused.
inline constexpr std::array<RgbColor, TrajectoryColorCount + 1> TrajectoryColors{{
    {0, 0, 0},
    {0, 192, 0},
    {192, 0, 0},
    {0, 192, 192},
    {0, 0, 192},
    {192, 192, 0},
    {192, 164, 0},
    {192, 0, 192},
}};

QColor TrajectoryColor(int index);

// Seven solid pens, 1 pixel wide, pen k in TrajectoryColors[k]. The application makes one
// set at start-up and deletes it at the end; while it lives it is the set that plot windows
// draw with.
class TrajectoryPens {
public:
    TrajectoryPens();
    ~TrajectoryPens();
    TrajectoryPens(const TrajectoryPens&) = delete;
    TrajectoryPens& operator=(const TrajectoryPens&) = delete;

    // Pen 1..7; an index outside that range gives the nearest of them.
    const QPen& Pen(int index) const;

    // The application's pens: the first set made that still lives, or, when none lives (a
    // window made outside the application), a set kept for that case; the colours are fixed,
    // so both draw alike.
    static const TrajectoryPens& Application();

private:
    enum class Registration { Application, Spare };
    explicit TrajectoryPens(Registration registration);

    std::array<QPen, TrajectoryColorCount + 1> Pens;
};

} // namespace zorv
