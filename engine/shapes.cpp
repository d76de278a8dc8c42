/*
 * Turns a shape code and its parameter slots into polygon vertices, and a tendon field into its
 * rows. GetSezGeoXY takes the vertex count from GetSezGeoNV, because the mirroring and the curves
 * depend on it, builds the contour about a local origin and then shifts it by the first two slots.
 * Symmetric shapes write just a half or a quarter of their vertices, and MirrorRows derives the
 * rest. The caller owns the arrays, and nothing is kept between calls.
 */
#include "engine/shapes.h"

#include <cmath>
#include <cstring>

#include "bridge/fatal_error.h"
#include "engine/geometry.h"
#include "resources/string_ids.h"
#include "store/element_record.h"

namespace ek {
namespace {

// Ring writes 2 · (80 + 1) = 162 vertices, exactly kMaxVertices, so a larger value here would run
// past a polygon's array.
constexpr int32_t kCircleVertices = 80;
constexpr int32_t kRolledIVertices = 44;

// The label ids follow the order of the parameter slots, Xo and Yo first; the number before them
// is how many there are.
constexpr ShapeParameters kShapeParameters[] = {
    {kShapeRectangleY, 18052, 4, {18211, 18212, 18213, 18214}},
    {kShapeRectangleXY, 18053, 4, {18211, 18212, 18213, 18214}},
    {kShapeT, 18054, 6, {18211, 18212, 18213, 18214, 18215, 18219}},
    {kShapeInvertedT, 18055, 6, {18211, 18212, 18213, 18214, 18215, 18219}},
    {kShapeL, 18056, 6, {18211, 18212, 18213, 18214, 18215, 18219}},
    {kShapeInvertedL, 18057, 6, {18211, 18212, 18213, 18214, 18215, 18219}},
    {kShapeI, 18058, 10, {18211, 18212, 18217, 18215, 18218, 18214, 18220, 18222, 18223, 18221}},
    {kShapeRegularPolygon, 18059, 4, {18211, 18212, 18233, kLabelVertexCount}},
    {kShapeCircle, 18060, 3, {18211, 18212, 18224}},
    {kShapeEllipse, 18061, 4, {18211, 18212, 18225, 18226}},
    {kShapeCircularRing, 18062, 4, {18211, 18212, 18227, 18228}},
    {kShapeEllipticRing, 18063, 6, {18211, 18212, 18229, 18230, 18231, 18232}},
    {kShapeRolledI, 18064, 7, {18211, 18212, 18216, 18215, 18214, 18219, 18235}},
};

// The fourth slot holds an int32_t in its first four bytes, not a double, so it is copied out by
// bytes. The result is held to 1..kMaxVertices to fit the vertex array.
int32_t RegularPolygonCount(const void* params) {
  int32_t nv = 0;
  std::memcpy(&nv, static_cast<const std::byte*>(params) + 3 * sizeof(double), sizeof nv);
  if (nv <= 0) return 1;
  return nv > kMaxVertices ? kMaxVertices : nv;
}

// Mirror rows k = 1..n/2 onto n+1-k with a sign change of one coordinate.
template <typename Row>
void MirrorHalf(Row* rows, int32_t count, double sx, double sy) {
  // Filling from the far end reverses the order, which offsets the reflection and keeps the
  // contour running in one sense. With an odd count the middle row stays as it is.
  for (int32_t k = 1; k <= count / 2; ++k) {
    Row mirrored = rows[k - 1];
    mirrored.x *= sx;
    mirrored.y *= sy;
    rows[count - k] = mirrored;
  }
}

template <typename Row>
void MirrorRows(Row* rows, int32_t count, int32_t mode) {
  switch (mode) {
    case 1:
      MirrorHalf(rows, count, 1.0, -1.0);
      break;
    case 2:
      MirrorHalf(rows, count, -1.0, 1.0);
      break;
    // The caller fills the first quarter, and the x mirror must come first to complete the half
    // that the y mirror copies. With count 4, row 0 gives row 1, then rows 0 and 1 give rows 3 and
    // 2.
    case 3:
      MirrorHalf(rows, count / 2, -1.0, 1.0);  // rows count/2+1-k, k = 1..count/4
      MirrorHalf(rows, count, 1.0, -1.0);
      break;
    default:
      break;
  }
}

void Ellipse(Vertex* v, int32_t n, double a, double b) {
  for (int32_t i = 0; i < n; ++i) {
    const double t = i * 2.0 * kPi / n;
    v[i] = {a * std::cos(t), b * std::sin(t)};
  }
}

// A ring as one polygon with a seam along the positive x axis: the outer
// contour counter-clockwise (81 points, the last closing the circle), the
// inner one clockwise, and a slit of a ten-millionth of the inner size between
// the two seam edges so that they never coincide.
void Ring(Vertex* v, double ao, double bo, double ai, double bi) {
  constexpr int32_t m = kCircleVertices + 1;
  const double step = 2.0 * kPi / kCircleVertices;
  for (int32_t i = 0; i < m; ++i) {
    const double t = i * step;
    v[i] = {ao * std::cos(t), bo * std::sin(t)};
    v[m + i] = {ai * std::cos(-t), bi * std::sin(-t)};
  }
  // Lifts the start of the outer contour and the end of the inner one. The edge joining them runs
  // just above the other seam edge, which stays at y = 0 to rounding.
  v[0].y = bi * 1e-7;
  v[kMaxVertices - 1].y = bi * 1e-7;
}

}  // namespace

const ShapeParameters* ShapeParametersOf(int32_t shape) {
  for (const ShapeParameters& p : kShapeParameters) {
    if (p.shape == shape) return &p;
  }
  return nullptr;
}

// The factor on the radius that gives a regular n-gon the area of the circle: n·sin(a)·cos(a)·f² =
// π with a = π/n. For n = 80 it is about 1.000514, so a radius of 50 becomes about 50.026. Needs n
// of at least 3.
double CircleAreaFactor(int32_t n) {
  const double a = kPi / n;
  return std::sqrt(kPi / (n * std::sin(a) * std::cos(a)));
}

int32_t GetSezGeoNV(const void* params, int32_t& count, int32_t shape) {
  switch (shape) {
    case kShapeNone: count = 0; break;
    // A free polygon has no count to derive, so the caller's value is left untouched, as it is for
    // an unknown shape.
    case kShapePolygon: break;
    case kShapeRectangleY:
    case kShapeRectangleXY: count = 4; break;
    case kShapeT:
    case kShapeInvertedT: count = 8; break;
    case kShapeL:
    case kShapeInvertedL: count = 6; break;
    case kShapeI: count = 12; break;
    case kShapeRegularPolygon: count = RegularPolygonCount(params); break;
    case kShapeCircle:
    case kShapeEllipse: count = kCircleVertices; break;
    case kShapeCircularRing:
    case kShapeEllipticRing: count = kMaxVertices; break;
    case kShapeRolledI: count = kRolledIVertices; break;
    default: return kStrNoGeometryKind;
  }
  return 0;
}

int32_t GetSezGeoXY(const void* params, Vertex* v, int32_t shape) {
  int32_t n = 0;
  if (shape == kShapeNone || GetSezGeoNV(params, n, shape) != 0) return kStrNoGeometryKind;
  if (shape == kShapePolygon) return 0;
  double slots[kMaxShapeParams];
  // Copies all kMaxShapeParams slots whatever the shape, so params must point to a full-length
  // array even for a circle.
  std::memcpy(slots, params, sizeof slots);
  const double* p = slots + 2;  // the dimensions after Xo, Yo
  const double k80 = CircleAreaFactor(kCircleVertices);
  switch (shape) {
    case kShapeRectangleY:
      v[0] = {p[0] / 2, 0.0};
      v[1] = {p[0] / 2, p[1]};
      MirrorRows(v, n, 2);
      break;
    case kShapeRectangleXY:
      v[0] = {p[0] / 2, p[1] / 2};
      MirrorRows(v, n, 3);
      break;
    case kShapeT: {  // B, H, Ban, Hal; flange at the top
      const double b = p[0], h = p[1], ban = p[2], hal = p[3];
      v[0] = {b / 2, 0.0};
      v[1] = {b / 2, hal};
      v[2] = {ban / 2, hal};
      v[3] = {ban / 2, h};
      MirrorRows(v, n, 2);
      break;
    }
    case kShapeInvertedT: {  // flange at the bottom
      const double b = p[0], h = p[1], ban = p[2], hal = p[3];
      v[0] = {ban / 2, 0.0};
      v[1] = {ban / 2, h - hal};
      v[2] = {b / 2, h - hal};
      v[3] = {b / 2, h};
      MirrorRows(v, n, 2);
      break;
    }
    case kShapeL: {  // web along x = 0, flange at the bottom
      const double b = p[0], h = p[1], ban = p[2], hal = p[3];
      v[0] = {0.0, 0.0};
      v[1] = {ban, 0.0};
      v[2] = {ban, h - hal};
      v[3] = {b, h - hal};
      v[4] = {b, h};
      v[5] = {0.0, h};
      break;
    }
    case kShapeInvertedL: {  // flange at the top
      const double b = p[0], h = p[1], ban = p[2], hal = p[3];
      v[0] = {0.0, 0.0};
      v[1] = {b, 0.0};
      v[2] = {b, hal};
      v[3] = {ban, hal};
      v[4] = {ban, h};
      v[5] = {0.0, h};
      break;
    }
    case kShapeI: {  // Bals, Ban, Bali, H, Hals, Hrs, Hri, Hali
      const double bals = p[0], ban = p[1], bali = p[2], h = p[3];
      const double hals = p[4], hrs = p[5], hri = p[6], hali = p[7];
      v[0] = {bals / 2, 0.0};
      v[1] = {bals / 2, hals};
      v[2] = {ban / 2, hals + hrs};
      v[3] = {ban / 2, h - hri - hali};
      v[4] = {bali / 2, h - hali};
      v[5] = {bali / 2, h};
      MirrorRows(v, n, 2);
      break;
    }
    // The corners lie on the given diameter itself, without the equal-area factor that the circle
    // and ellipse take.
    case kShapeRegularPolygon:
      Ellipse(v, n, p[0] / 2, p[0] / 2);
      break;
    case kShapeCircle:
      Ellipse(v, n, k80 * p[0] / 2, k80 * p[0] / 2);
      break;
    case kShapeEllipse:
      Ellipse(v, n, k80 * p[0] / 2, k80 * p[1] / 2);
      break;
    case kShapeCircularRing:
      Ring(v, k80 * p[0] / 2, k80 * p[0] / 2, k80 * p[1] / 2, k80 * p[1] / 2);
      break;
    case kShapeEllipticRing:
      Ring(v, k80 * p[0] / 2, k80 * p[1] / 2, k80 * p[2] / 2, k80 * p[3] / 2);
      break;
    case kShapeRolledI: {  // Bal, Ban, H, Hal, Rr
      if (n != kRolledIVertices) FatalError("*");
      const double bal = p[0], ban = p[1], h = p[2], hal = p[3], rr = p[4];
      const double cx = ban / 2 + rr, cy = h / 2 - hal - rr;
      // The fillet is a quarter circle in 8 steps of π/16, hence the factor for 32 sides. Only the
      // seven inner points take the enlarged radius; v[0] and v[8] keep rr so that they stay on
      // the web and flange faces. With ban = 10, rr = 12, h = 200 and hal = 15, the centre is (17,
      // 73) and the ends are (5, 73) and (17, 85).
      const double r = CircleAreaFactor(32) * rr;
      v[0] = {ban / 2, cy};
      for (int32_t i = 1; i <= 7; ++i) {
        const double t = (16 - i) * kPi / 16;
        v[i] = {cx + r * std::cos(t), cy + r * std::sin(t)};
      }
      v[8] = {cx, h / 2 - hal};
      v[9] = {bal / 2, h / 2 - hal};
      v[10] = {bal / 2, h / 2};
      MirrorRows(v, n, 3);
      break;
    }
    default:
      break;
  }
  // The shift comes last because the mirrors reflect about the local axes.
  for (int32_t i = 0; i < n; ++i) {
    v[i].x += slots[0];
    v[i].y += slots[1];
  }
  return 0;
}

int32_t GenerateTendonField(const TendonFieldRow& field, TendonRow* rows, int32_t capacity) {
  const int32_t n = field.count;
  // A field that exceeds the capacity is refused whole, with no row written, rather than cut
  // short.
  if (n <= 0 || n > capacity) return 0;
  // There are n - 1 gaps between n tendons; the floor of 1 avoids dividing by zero for a single
  // one. Four tendons over dx = 300 lie at xo + 0, 100, 200 and 300.
  const int32_t m = n - 1 > 1 ? n - 1 : 1;
  for (int32_t i = 0; i < n; ++i) {
    TendonRow& row = rows[i];
    // For other types the positions already in the rows are kept, and only area, alfa and sigma
    // are set.
    if (field.type == 1) {
      row.x = field.xo + i * field.dx / m;
      row.y = field.yo + i * field.dy / m;
    }
    row.area = field.area;
    row.alfa = field.alfa;
    row.sigma = field.sigma;
  }
  return n;
}

// The caller fills the first half of the rows for modes 1 and 2, or the first quarter for mode 3
// with a count divisible by 4; other modes change nothing.
void TransformVertexRows(Vertex* rows, int32_t count, int32_t mode) { MirrorRows(rows, count, mode); }
// Each mirrored tendon keeps its source's area, alfa and sigma, as only x or y changes sign.
void TransformTendonRows(TendonRow* rows, int32_t count, int32_t mode) { MirrorRows(rows, count, mode); }

}  // namespace ek
