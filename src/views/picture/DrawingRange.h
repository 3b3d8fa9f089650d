#pragma once
// Lines whose end points lie beyond the drawing range of signed 16-bit coordinates.

#include <cstdint>
#include <optional>

namespace zorv {

inline constexpr int32_t DrawingMin = INT16_MIN;
inline constexpr int32_t DrawingMax = INT16_MAX;

struct PixelPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelSegment {
    PixelPoint From;
    PixelPoint To;
    friend bool operator==(const PixelSegment&, const PixelSegment&) = default;
};

bool InDrawingRange(PixelPoint point);

// The part of the line from -> to that lies in the drawing range, nothing when the line
// misses it. An end point inside the range is kept exactly; one outside is moved along the
// line onto the range's edge, which is far beyond any picture, so what a picture shows of
// the line is the line itself.
std::optional<PixelSegment> ClipToDrawingRange(PixelPoint from, PixelPoint to);

} // namespace zorv
