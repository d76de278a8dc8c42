/*
 * Does the engine's plane geometry and small linear algebra in free functions that keep nothing
 * between calls; results go to references or overwrite the caller's arrays. Concrete integration
 * turns a polygon with RotatePoints and cuts it with ClipPolygonHalfPlane, while the elastic path
 * turns area integrals into a 3×3 matrix with SectionMatrix. PointPolygonDistance first passes a
 * scratch copy of its polygon through CleanClosedPolyline, because its later divisions need edges
 * of non-zero length.
 */
#include "engine/geometry.h"

#include <cmath>
#include <limits>
#include <cstring>

#include "bridge/fatal_error.h"
#include "store/memory_blocks.h"

namespace ek {

// A factor of −1 takes a part away: SteelPlate subtracts the two yielded parts from the whole
// polygon this way to leave the elastic part.
void AddScaled(AreaIntegrals& a, const AreaIntegrals& b, double factor) {
  a.A += factor * b.A;
  a.Sx += factor * b.Sx;
  a.Sy += factor * b.Sy;
  a.Jxx += factor * b.Jxx;
  a.Jxy += factor * b.Jxy;
  a.Jyy += factor * b.Jyy;
}

void Scale(AreaIntegrals& a, double factor) {
  a.A *= factor;
  a.Sx *= factor;
  a.Sy *= factor;
  a.Jxx *= factor;
  a.Jxy *= factor;
  a.Jyy *= factor;
}

void PolygonIntegrals(double& A, double& Sx, double& Sy, double& Jxx, double& Jxy, double& Jyy,
                      const Vertex* v, int32_t count) {
  A = Sx = Sy = Jxx = Jxy = Jyy = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const Vertex& p = v[i];
    const Vertex& q = v[i + 1 < count ? i + 1 : 0];
    // Signed area of the triangle origin, p, q; the parts outside the polygon cancel over the
    // closed loop. For the unit square from (0, 0), counter-clockwise, the two edges touching the
    // origin give 0 and the others 1/2 each, so A = 1 and Sx = 1/3 + 1/6 = 1/2.
    const double a = (p.x * q.y - q.x * p.y) / 2.0;
    A += a;
    Sx += a * (p.x + q.x) / 3.0;
    Sy += a * (p.y + q.y) / 3.0;
    Jxx += a * (p.x * p.x + p.x * q.x + q.x * q.x) / 6.0;
    Jyy += a * (p.y * p.y + p.y * q.y + q.y * q.y) / 6.0;
    Jxy += a * ((2.0 * p.x + q.x) * p.y + (p.x + 2.0 * q.x) * q.y) / 12.0;
  }
}

void PolygonProps(AreaIntegrals& out, const Vertex* vertices, int32_t count) {
  PolygonIntegrals(out.A, out.Sx, out.Sy, out.Jxx, out.Jxy, out.Jyy, vertices, count);
}

namespace {

void AddPoint(AreaIntegrals& out, double x, double y, double w) {
  out.A += w;
  out.Sx += w * x;
  out.Sy += w * y;
  out.Jxx += w * x * x;
  out.Jxy += w * x * y;
  out.Jyy += w * y * y;
}

}  // namespace

void BarProps(AreaIntegrals& out, const BarRow* bars, int32_t count) {
  out = {};
  for (int32_t i = 0; i < count; ++i) AddPoint(out, bars[i].x, bars[i].y, bars[i].area);
}

void BarProps(AreaIntegrals& out, const double* x, const double* y, const double* area, int32_t count) {
  out = {};
  for (int32_t i = 0; i < count; ++i) AddPoint(out, x[i], y[i], area[i]);
}

void TendonProps(AreaIntegrals& out, const TendonRow* tendons, int32_t count) {
  out = {};
  for (int32_t i = 0; i < count; ++i) {
    // One cosine projects the force on the normal and two come from the strain along the tendon,
    // the same weight the tangent carries in UltimateLimitState.
    const double c = std::cos(tendons[i].alfa);
    AddPoint(out, tendons[i].x, tendons[i].y, tendons[i].area * c * c * c);
  }
}

// An edge can add two vertices, so out must not overlap v. With a and b both 0 the polygon is kept
// whole for c ≤ 0 and emptied otherwise. A concave polygon cut into several pieces stays one loop,
// whose joining edges run along the cut and cancel in the area integrals.
void ClipPolygonHalfPlane(double a, double b, double c, const Vertex* v, int32_t count, Vertex* out,
                          int32_t& outCount) {
  outCount = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Vertex& p = v[i];
    const Vertex& q = v[i + 1 < count ? i + 1 : 0];
    const double fp = a * p.x + b * p.y + c;
    const double fq = a * q.x + b * q.y + c;
    if (fp <= 0.0) out[outCount++] = p;
    // Strictly opposite signs only: a vertex on the line gives 0 here and was already kept by the
    // test above, so it is not written twice.
    if (fp * fq < 0.0) {
      const double d = fq - fp;
      // Linear interpolation to the zero of the function: with fp = −1, fq = 3, p.x = 0 and q.x =
      // 4, d is 4 and the crossing lies at x = 1, a quarter of the way.
      out[outCount++] = {(p.x * fq - q.x * fp) / d, (p.y * fq - q.y * fp) / d};
    }
  }
}

// Multiplied by a strain plane (ez, cx, cy), the rows give the axial force and the two moments, as
// AllowableStresses uses them.
void SectionMatrix(double* m, const AreaIntegrals& p) {
  m[0] = p.A;
  m[1] = p.Sx;
  m[2] = p.Sy;
  m[3] = p.Sx;
  m[4] = p.Jxx;
  m[5] = p.Jxy;
  m[6] = p.Sy;
  m[7] = p.Jxy;
  m[8] = p.Jyy;
}

void PointSetSums(const TendonRow* tendons, int32_t count, double* sums) {
  sums[0] = sums[1] = sums[2] = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    const double p = tendons[i].area * tendons[i].sigma * std::cos(tendons[i].alfa);
    sums[0] += p;
    sums[1] += p * tendons[i].x;
    sums[2] += p * tendons[i].y;
  }
}

void RotatePoints(double x0, double y0, double angle, double* points, int32_t count, int32_t stride) {
  const double c = std::cos(angle), s = std::sin(angle);
  for (int32_t i = 0; i < count; ++i) {
    double* p = points + static_cast<ptrdiff_t>(i) * stride;
    // Both differences are taken before p[0] is overwritten, since p[1] needs the old x. A turn by
    // π/2 about the origin takes (1, 0) to (0, −1).
    const double dx = p[0] - x0, dy = p[1] - y0;
    p[0] = dx * c + dy * s;
    p[1] = -dx * s + dy * c;
  }
}

namespace {

using EdgeRow = PolylineEntry;

double Distance(double ax, double ay, double bx, double by) { return std::hypot(bx - ax, by - ay); }

void Remeasure(EdgeRow* rows, int32_t n, int32_t i) {
  const EdgeRow& next = rows[i + 1 < n ? i + 1 : 0];
  rows[i].length = Distance(rows[i].x, rows[i].y, next.x, next.y);
}

// The edge of the row before i now ends at another vertex, so the caller must call Remeasure on
// that row afterwards.
void DropRow(EdgeRow* rows, int32_t& n, int32_t i) {
  std::memmove(rows + i, rows + i + 1, static_cast<size_t>(n - i - 1) * sizeof(EdgeRow));
  --n;
}

// True when the unit vectors of the edges into and out of vertex i cancel.
bool IsSpike(const EdgeRow* rows, int32_t n, int32_t i) {
  const EdgeRow& prev = rows[i > 0 ? i - 1 : n - 1];
  const EdgeRow& cur = rows[i];
  const EdgeRow& next = rows[i + 1 < n ? i + 1 : 0];
  const double ux = (cur.x - prev.x) / prev.length + (next.x - cur.x) / cur.length;
  const double uy = (cur.y - prev.y) / prev.length + (next.y - cur.y) / cur.length;
  return ux == 0.0 && uy == 0.0;
}

}  // namespace

// Zero lengths go first because IsSpike divides by them, and the search restarts after each spike
// because its removal can create a new one: in A, B, A, C dropping B leaves A twice in a row. Two
// distinct points left over are a spike too, so they shrink to 0 entries.
int32_t CleanClosedPolyline(PolylineEntry* rows, int32_t n) {
  for (;;) {
    for (bool dropped = true; dropped;) {
      dropped = false;
      for (int32_t i = 0; i < n;) {
        // After a drop the next row has slid into i, so i stays where it is.
        if (rows[i].length == 0.0) {
          DropRow(rows, n, i);
          if (n > 0) Remeasure(rows, n, i > 0 ? i - 1 : n - 1);
          dropped = true;
        } else {
          ++i;
        }
      }
    }
    if (n == 0) return 0;
    int32_t spike = -1;
    for (int32_t i = 0; i < n && spike < 0; ++i) {
      if (IsSpike(rows, n, i)) spike = i;
    }
    if (spike < 0) return n;
    DropRow(rows, n, spike);
    if (n > 0) Remeasure(rows, n, spike > 0 ? spike - 1 : n - 1);
  }
}

void PointPolygonDistance(const Vertex* vertices, int32_t count, double px, double py, double& distance,
                          int32_t& side) {
  side = 0;
  if (count < 3) return;
  // Keeps the byte count below within int32_t: 2^24 rows of 24 bytes are 402653184.
  if (count > (1 << 24)) FatalError("PointPolygonDistance");
  MemBlock block = 0;
  Allocate(block, count * static_cast<int32_t>(sizeof(EdgeRow)));
  EdgeRow* rows = BlockAs<EdgeRow>(block);
  for (int32_t i = 0; i < count; ++i) {
    const Vertex& next = vertices[i + 1 < count ? i + 1 : 0];
    rows[i] = {vertices[i].x, vertices[i].y, Distance(vertices[i].x, vertices[i].y, next.x, next.y)};
  }
  const int32_t n = CleanClosedPolyline(rows, count);
  if (n > 2) {
    // Any finite distance beats the start; a point at no finite distance
    // (a coordinate of NaN or beyond the range of a double) finds no vertex
    // and stays undetermined.
    double best = std::numeric_limits<double>::infinity();
    int32_t vertex = -1;
    for (int32_t i = 0; i < n; ++i) {
      const double d = Distance(px, py, rows[i].x, rows[i].y);
      if (d < best) {
        best = d;
        vertex = i;
      }
    }
    int32_t edge = -1;
    double signedDistance = 0.0;
    for (int32_t k = 0; k < n; ++k) {
      const EdgeRow& p = rows[k];
      const EdgeRow& q = rows[k + 1 < n ? k + 1 : 0];
      const double ux = (q.x - p.x) / p.length, uy = (q.y - p.y) / p.length;
      const double t = ((px - p.x) * ux + (py - p.y) * uy) / p.length;
      // t is the fraction along the edge; the small overlap at both ends keeps rounding from
      // losing a foot near a vertex. Written negated so that a NaN is skipped.
      if (!(t >= -0.0001 && t <= 1.0001)) continue;
      const double s = (p.x - px) * uy - ux * (p.y - py);
      // Strictly nearer than the best vertex, so on a tie the vertex decides the side.
      if (std::fabs(s) < best) {
        best = std::fabs(s);
        edge = k;
        signedDistance = s;
      }
    }
    if (vertex < 0) {
      Deallocate(block);
      return;
    }
    distance = best;
    if (edge >= 0) {
      // s is positive to the left of the edge, which is the inside of a counter-clockwise polygon.
      side = signedDistance >= 0.0 ? 1 : 2;
    } else {
      const EdgeRow& prev = rows[vertex > 0 ? vertex - 1 : n - 1];
      const EdgeRow& e = rows[vertex];
      const EdgeRow& next = rows[vertex + 1 < n ? vertex + 1 : 0];
      const double vx = (e.x - prev.x) / prev.length + (next.x - e.x) / e.length;
      const double vy = (e.y - prev.y) / prev.length + (next.y - e.y) / e.length;
      // The sum of the two unit directions serves as the tangent at the corner. At corner (0, 0)
      // of a counter-clockwise square it is (1, −1); the point (−1, −1) gives −2, so side 2.
      side = (e.x - px) * vy - (e.y - py) * vx >= 0.0 ? 1 : 2;
    }
  }
  Deallocate(block);
}

void FactorLDL(double* m, double* b, int32_t n, int32_t& status, int32_t& row) {
  status = 0;
  if (n < 1) return;
  auto a = [m, n](int32_t i, int32_t j) -> double& { return m[(i - 1) * n + (j - 1)]; };
  for (int32_t i = 1; i <= n; ++i) {
    // Elimination only subtracts squares over positive pivots from the diagonal, so an entry that
    // is not positive now could never become a valid pivot.
    if (a(i, i) <= 0.0) {
      status = 1;
      row = i;
      return;
    }
  }
  for (int32_t j = 1; j <= n; ++j) {
    for (int32_t k = 1; k < j; ++k) {
      // Rows above j are already reduced and keep their pivot as a factor. For [[4, 2], [2, 3]] f
      // is 0.5 and the second pivot 3 − 0.5·2 = 2.
      const double f = a(k, j) / a(k, k);
      for (int32_t l = j; l <= n; ++l) a(j, l) -= f * a(k, l);
    }
    if (a(j, j) <= 0.0) {
      status = 2;
      row = j;
      return;
    }
  }
  for (int32_t k = 1; k <= n; ++k) {
    // The forward pass brings in the minus sign of the right side; the backward pass then runs
    // from the last unknown up. With the matrix above and b = (−8, −8) this pass leaves (2, 2) and
    // the next one the solution (1, 2).
    double z = -b[k - 1];
    for (int32_t i = 1; i < k; ++i) z -= a(i, k) * b[i - 1];
    b[k - 1] = z / a(k, k);
  }
  for (int32_t k = n; k >= 1; --k) {
    double x = a(k, k) * b[k - 1];
    for (int32_t i = k + 1; i <= n; ++i) x -= a(k, i) * b[i - 1];
    b[k - 1] = x / a(k, k);
  }
}

namespace {

double ValueAt(const void* values, int32_t index, int32_t stride) {
  double v = 0.0;
  // Copied bytewise because the stride is in bytes and need not keep the values aligned for a
  // double.
  std::memcpy(&v, static_cast<const std::byte*>(values) + static_cast<ptrdiff_t>(index) * stride, sizeof v);
  return v;
}

}  // namespace

void MinMaxWithIndex(const void* values, int32_t count, double& min, double& max, int32_t& indexMin,
                     int32_t& indexMax, int32_t stride) {
  min = max = 0.0;
  indexMin = indexMax = 0;
  if (count < 1) return;
  min = max = ValueAt(values, 0, stride);
  indexMin = indexMax = 1;
  for (int32_t i = 1; i < count; ++i) {
    const double v = ValueAt(values, i, stride);
    if (v < min) {
      min = v;
      indexMin = i + 1;
    }
    if (v > max) {
      max = v;
      indexMax = i + 1;
    }
  }
}

void MinMaxStrided(const void* values, double& min, double& max, int32_t count, int32_t stride) {
  int32_t imin = 0, imax = 0;
  MinMaxWithIndex(values, count, min, max, imin, imax, stride);
}

void IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       double& t, double& u, int32_t& flag, double parallel, double cap) {
  const double m = (y2 - y1) * (x4 - x3) - (x2 - x1) * (y4 - y3);
  // The test for 0 stands apart because with the default tolerance of 0 the second test is never
  // true.
  if (m == 0.0 || std::fabs(m) < parallel) {
    flag = 0;
    return;
  }
  // With an infinite cap every value, ±inf and NaN too, passes unchanged.
  auto held = [cap](double v) { return v > cap ? cap : (v < -cap ? -cap : v); };
  // Neither t nor u is limited to 0..1, so the caller decides whether the crossing lies on the
  // segments. For (0, 0)–(2, 0) and (1, −1)–(1, 3) m is −8, t = −4/−8 = 0.5 and u = −2/−8 = 0.25.
  t = held((y4 - y3) * (x1 - x3) - (x4 - x3) * (y1 - y3)) / m;
  u = held((y2 - y1) * (x1 - x3) - (x2 - x1) * (y1 - y3)) / m;
  flag = 1;
}

}  // namespace ek
