#pragma once
// Shapes for sprites drawn by code. A shape is a test on the unit square (0..1 on both axes, y up);
// a paint gives the colour at a point, clear outside the shape. The atlas samples paints at several
// points a pixel, so edges come out smooth.
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace sd::shapes {

using Paint = std::function<Color(Vector2)>;
using Inside = std::function<bool(Vector2)>;

// `c` inside the shape, clear outside.
Paint Fill(Inside in, Color c = Color::white());

Inside Polygon(std::vector<Vector2> poly);
Inside Disc(Vector2 c, float r);
Inside Box(Vector2 lo, Vector2 hi);
Inside RoundBox(Vector2 lo, Vector2 hi, float r);
// Between radii r0 and r1.
Inside Ring(Vector2 c, float r0, float r1);
// A thick segment.
Inside Bar(Vector2 a, Vector2 b, float halfWidth);
// A ring between r0 and r1 from angle fromDeg to toDeg (counter-clockwise from +x, 0..360).
Inside Arc(Vector2 c, float r0, float r1, float fromDeg, float toDeg);
Inside Any(std::vector<Inside> parts);
Inside Minus(Inside a, Inside b);

// The corners of a star with `points` points, the first straight up.
std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points);

}  // namespace sd::shapes
