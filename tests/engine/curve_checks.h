// Checks of a closed curve of (x, y) points: its winding number about the
// origin, its signed area, and whether two of its edges cross.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "store/element_record.h"

namespace ek::test {

// Where the origin lies against a closed curve: its winding number.
inline int32_t Winding(const std::vector<Vertex>& curve) {
  double turn = 0.0;
  for (size_t i = 0; i < curve.size(); ++i) {
    const Vertex& a = curve[i];
    const Vertex& b = curve[(i + 1) % curve.size()];
    turn += std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
  }
  return static_cast<int32_t>(std::lround(turn / (2 * 3.141592653589793)));
}

inline double SignedArea(const std::vector<Vertex>& curve) {
  double a = 0.0;
  for (size_t i = 0; i < curve.size(); ++i) {
    const Vertex& p = curve[i];
    const Vertex& q = curve[(i + 1) % curve.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return a / 2.0;
}

// The curve's width across its longest chord: the greatest distance of a
// point from the line through the two points farthest apart (0 for fewer
// than three points or a curve that is one point). A curve whose width is
// rounding is a segment run forth and back and has no orientation.
inline double WidthAcross(const std::vector<Vertex>& curve) {
  size_t a = 0, b = 0;
  double longest = 0.0;
  for (size_t i = 0; i < curve.size(); ++i) {
    for (size_t j = i + 1; j < curve.size(); ++j) {
      const double d = std::hypot(curve[j].x - curve[i].x, curve[j].y - curve[i].y);
      if (d > longest) {
        longest = d;
        a = i;
        b = j;
      }
    }
  }
  if (longest == 0.0) return 0.0;
  double width = 0.0;
  for (const Vertex& p : curve) {
    const double cross = (curve[b].x - curve[a].x) * (p.y - curve[a].y) - (curve[b].y - curve[a].y) * (p.x - curve[a].x);
    width = std::fmax(width, std::fabs(cross) / longest);
  }
  return width;
}

// True when two edges that share no end cross each other properly.
inline bool SelfCrossing(const std::vector<Vertex>& curve, double scale) {
  const size_t n = curve.size();
  auto side = [](const Vertex& a, const Vertex& b, const Vertex& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  };
  const double eps = 1e-9 * scale * scale;
  for (size_t i = 0; i < n; ++i) {
    const Vertex& a = curve[i];
    const Vertex& b = curve[(i + 1) % n];
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const Vertex& c = curve[j];
      const Vertex& d = curve[(j + 1) % n];
      const double s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
      if (((s1 > eps && s2 < -eps) || (s1 < -eps && s2 > eps)) && ((s3 > eps && s4 < -eps) || (s3 < -eps && s4 > eps))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace ek::test
