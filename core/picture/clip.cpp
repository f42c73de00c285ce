#include "core/picture/clip.h"

#include <cmath>

namespace vibspec {
namespace {

bool finite(const RealPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

bool clip_segment(const ClipFrame& frame, RealPoint& p, RealPoint& q) {
  if (!finite(p) || !finite(q)) return false;
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  double t0 = 0;
  double t1 = 1;
  // Each edge as p_k * t <= q_k: the segment enters where p_k < 0 and leaves where p_k > 0.
  const double pk[4] = {-dx, dx, -dy, dy};
  const double qk[4] = {p.x - frame.left, frame.right - p.x, p.y - frame.top, frame.bottom - p.y};
  for (int k = 0; k < 4; ++k) {
    if (pk[k] == 0) {
      if (qk[k] < 0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = qk[k] / pk[k];
    if (pk[k] < 0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  const RealPoint start = p;
  // The ends that stay keep their exact values; only a cut end is computed.
  if (t1 < 1) q = {start.x + t1 * dx, start.y + t1 * dy};
  if (t0 > 0) p = {start.x + t0 * dx, start.y + t0 * dy};
  // A cut computed a rounding error outside the frame lands on its edge.
  for (RealPoint* e : {&p, &q}) {
    e->x = std::fmin(std::fmax(e->x, frame.left), frame.right);
    e->y = std::fmin(std::fmax(e->y, frame.top), frame.bottom);
  }
  return true;
}

void clip_polyline(const RealPoint* points, std::size_t count, const ClipFrame& frame,
                   std::vector<std::vector<RealPoint>>& pieces) {
  std::vector<RealPoint> piece;
  auto close_piece = [&] {
    if (piece.size() >= 2) pieces.push_back(std::move(piece));
    piece.clear();
  };
  for (std::size_t i = 1; i < count; ++i) {
    RealPoint p = points[i - 1];
    RealPoint q = points[i];
    if (!clip_segment(frame, p, q)) {
      close_piece();
      continue;
    }
    // The segment joins the piece when it starts where the piece ends (it did not leave).
    if (piece.empty() || !(piece.back() == p) || !(p == points[i - 1])) {
      close_piece();
      piece.push_back(p);
    }
    piece.push_back(q);
    // Cut at its far end: the line leaves the frame here.
    if (!(q == points[i])) close_piece();
  }
  close_piece();
}

}  // namespace vibspec
