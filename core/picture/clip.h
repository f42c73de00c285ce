#pragma once

#include <cstddef>
#include <vector>

namespace vibspec {

// A position on a vector picture in its own units, not rounded to any pixel.
struct RealPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const RealPoint&, const RealPoint&) = default;
};

// The rectangle a trace may be drawn in, left <= right and top <= bottom.
struct ClipFrame {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// The part of the segment p-q inside the frame (edges included), found by Liang-Barsky: p and q
// are moved onto the frame where the segment crosses it. False when no part lies inside, or an
// end is not finite.
bool clip_segment(const ClipFrame& frame, RealPoint& p, RealPoint& q);

// The pieces of the polyline points[0..count) that lie inside the frame, each a polyline of two
// or more points, appended to pieces. A polyline that leaves the frame and comes back gives one
// piece for each stay inside; a point that is not finite breaks the line there.
void clip_polyline(const RealPoint* points, std::size_t count, const ClipFrame& frame,
                   std::vector<std::vector<RealPoint>>& pieces);

}  // namespace vibspec
