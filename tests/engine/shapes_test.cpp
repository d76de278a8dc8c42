/*
 * Checks the generator that turns a shape code and its dimensions into polygon vertices against
 * closed-form areas and hand-worked coordinates, then the spacing of tendon rows along a segment
 * and the mirroring of rows in place. Shape dimensions travel in a fixed array of slots, of which
 * the first two are the origin. A helper asks for the vertex count, then for the coordinates, and
 * cuts its buffer to that count; the signed area of the result tells both size and direction of
 * travel. Zeros and sentinel values in the arrays show what a call left unwritten.
 */
#include "engine/shapes.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/geometry.h"
#include "resources/string_ids.h"
#include "store/element_record.h"
#include "tests/engine/engine_fixture.h"

namespace ek {
namespace {

using std::numbers::pi;

struct Params {
  double slots[kMaxShapeParams] = {};
};

// Slots beyond the list stay zero. The list must not be longer than kMaxShapeParams, since the
// index is not checked.
Params Make(std::initializer_list<double> values) {
  Params p;
  int32_t i = 0;
  for (double v : values) p.slots[i++] = v;
  return p;
}

// The vertex count travels as the raw bytes of an int32_t at the start of slot 3, not as a double,
// so it has to be copied in with memcpy; Make({xo, yo, d, 6}) would store a different bit pattern.
Params RegularPolygon(double xo, double yo, double d, int32_t nv) {
  Params p = Make({xo, yo, d});
  std::memcpy(&p.slots[3], &nv, sizeof nv);
  return p;
}

// The buffer has room for kMaxVertices because the coordinates call is given no size. The −7 fill
// makes a counted but unwritten vertex show up as a wrong coordinate or area.
std::vector<Vertex> Generate(const Params& p, int32_t shape) {
  int32_t n = 0;
  EXPECT_EQ(GetSezGeoNV(p.slots, n, shape), 0) << shape;
  std::vector<Vertex> v(kMaxVertices, Vertex{-7, -7});
  EXPECT_EQ(GetSezGeoXY(p.slots, v.data(), shape), 0) << shape;
  v.resize(static_cast<size_t>(n));
  return v;
}

// The area is signed: a contour travelled clockwise comes out negative, which is how the tests
// check the orientation.
double Area(const std::vector<Vertex>& v) {
  AreaIntegrals p;
  PolygonProps(p, v.data(), static_cast<int32_t>(v.size()));
  return p.A;
}

struct ShapeCase {
  int32_t shape;
  std::vector<double> dims;  // after Xo, Yo
  int32_t vertices;
  double area;               // closed form
  double relTolerance;
};

TEST(ShapeGenerator, EveryShapeCounterClockwiseWithItsAreaAndShiftedByItsOrigin) {
  const std::vector<ShapeCase> cases = {
      {1002, {0.3, 0.5}, 4, 0.15, 1e-12},
      {1003, {0.3, 0.5}, 4, 0.15, 1e-12},
      {1004, {0.4, 0.6, 0.1, 0.1}, 8, 0.4 * 0.1 + 0.1 * 0.5, 1e-12},
      {1005, {0.4, 0.6, 0.1, 0.1}, 8, 0.4 * 0.1 + 0.1 * 0.5, 1e-12},
      {1006, {0.4, 0.6, 0.1, 0.15}, 6, 0.4 * 0.15 + 0.1 * 0.45, 1e-12},
      {1014, {0.4, 0.6, 0.1, 0.15}, 6, 0.4 * 0.15 + 0.1 * 0.45, 1e-12},
      // Bals, Ban, Bali, H, Hals, Hrs, Hri, Hali
      {1007, {0.3, 0.06, 0.4, 1.0, 0.05, 0.04, 0.03, 0.08}, 12,
       0.3 * 0.05 + (0.3 + 0.06) / 2 * 0.04 + 0.06 * (1.0 - 0.05 - 0.04 - 0.03 - 0.08) + (0.06 + 0.4) / 2 * 0.03 +
           0.4 * 0.08,
       1e-12},
      {1009, {0.5}, 80, pi * 0.25 / 4, 1e-12},
      {1010, {0.5, 0.3}, 80, pi * 0.5 * 0.3 / 4, 1e-12},
      {1011, {0.5, 0.4}, 162, pi * (0.25 - 0.16) / 4, 1e-6},
      {1012, {0.6, 0.5, 0.4, 0.3}, 162, pi * (0.6 * 0.5 - 0.4 * 0.3) / 4, 1e-6},
      // Bal, Ban, H, Hal, Rr: flanges, web and four fillets (a square less a quarter circle)
      {1013, {0.2, 0.0065, 0.19, 0.01, 0.018}, 44,
       2 * 0.2 * 0.01 + 0.0065 * (0.19 - 0.02) + 4 * 0.018 * 0.018 * (1 - pi / 4), 1e-3},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE("shape " + std::to_string(c.shape));
    Params at0;
    Params shifted;
    shifted.slots[0] = 0.7;
    shifted.slots[1] = -0.4;
    for (size_t i = 0; i < c.dims.size(); ++i) at0.slots[2 + i] = shifted.slots[2 + i] = c.dims[i];
    const std::vector<Vertex> v0 = Generate(at0, c.shape);
    const std::vector<Vertex> v1 = Generate(shifted, c.shape);
    // Fatal on a mismatch, so the vertex loop below does not run on a contour of the wrong length.
    ASSERT_EQ(static_cast<int32_t>(v0.size()), c.vertices);
    EXPECT_GT(Area(v0), 0.0);
    EXPECT_NEAR(Area(v0), c.area, c.area * c.relTolerance);
    for (size_t i = 0; i < v0.size(); ++i) {
      EXPECT_NEAR(v1[i].x, v0[i].x + 0.7, 1e-12);
      EXPECT_NEAR(v1[i].y, v0[i].y - 0.4, 1e-12);
    }
  }
  // Diameter 2 gives a circumradius of 1 and an area of 3·√3/2 = 2.598: the regular polygon is
  // inscribed, without the enlargement the circle gets.
  const std::vector<Vertex> hexagon = Generate(RegularPolygon(0.7, -0.4, 2, 6), 1008);
  ASSERT_EQ(hexagon.size(), 6u);
  EXPECT_NEAR(Area(hexagon), 3 * std::sqrt(3.0) / 2, 1e-12);
}

TEST(ShapeGenerator, CircleOfDiameterTwo) {
  // The factor is √(2π / (n·sin(2π/n))), the radius ratio at which a regular n-gon has the area of
  // the circle. For n = 80 the root is taken of 1.0010288.
  EXPECT_NEAR(CircleAreaFactor(80), 1.0005142798294826, 1e-15);
  EXPECT_NEAR(CircleAreaFactor(32), 1.0032220804984129, 1e-15);
  const std::vector<Vertex> v = Generate(Make({0, 0, 2}), 1009);
  ASSERT_EQ(v.size(), 80u);
  EXPECT_NEAR(v[0].x, 1.00051428, 1e-8);
  EXPECT_EQ(v[0].y, 0.0);
  EXPECT_NEAR(Area(v), pi, 1e-9);
}

TEST(ShapeGenerator, WorkedShapesVertexForVertex) {
  // The origin is the middle of the flange's lower edge: the flange fills y 0 to 10, the web rises
  // to 60.
  const std::vector<Vertex> t = Generate(Make({0, 0, 40, 60, 10, 10}), 1004);
  const double expected[8][2] = {{20, 0}, {20, 10}, {5, 10}, {5, 60}, {-5, 60}, {-5, 10}, {-20, 10}, {-20, 0}};
  ASSERT_EQ(t.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(t[i].x, expected[i][0]) << i;
    EXPECT_EQ(t[i].y, expected[i][1]) << i;
  }

  // An I without tapers: vertices 3 and 4 on the web line.
  const std::vector<Vertex> i = Generate(Make({0, 0, 20, 4, 30, 50, 5, 0, 0, 6}), 1007);
  EXPECT_EQ(i[2].x, 2.0);
  EXPECT_EQ(i[2].y, 5.0);
  // The web ends where the upper flange begins, at 50 − 6 = 44.
  EXPECT_EQ(i[3].x, 2.0);
  EXPECT_EQ(i[3].y, 44.0);

  const double k = CircleAreaFactor(80);
  const std::vector<Vertex> ring = Generate(Make({0, 0, 100, 80}), 1011);
  ASSERT_EQ(ring.size(), 162u);
  EXPECT_NEAR(ring[0].x, k * 50, 1e-12);
  // The outer contour starts slightly above the x axis, by 1e-7 of the inner radius (40·1e-7·k).
  // The last inner vertex has the same height, so the closing edge does not coincide with the edge
  // from vertex 80 to 81.
  EXPECT_NEAR(ring[0].y, k * 40e-7, 1e-18);
  EXPECT_NEAR(ring[80].x, k * 50, 1e-12);  // the outer contour closes at 2π
  EXPECT_NEAR(ring[81].x, k * 40, 1e-12);
  EXPECT_EQ(ring[81].y, 0.0);
  EXPECT_NEAR(ring[161].y, k * 40e-7, 1e-18);

  const std::vector<Vertex> hexagon = Generate(RegularPolygon(0, 0, 2, 6), 1008);
  EXPECT_EQ(hexagon[0].x, 1.0);
  EXPECT_EQ(hexagon[0].y, 0.0);
  EXPECT_NEAR(hexagon[1].x, 0.5, 1e-15);

  const std::vector<Vertex> r = Generate(Make({100, 0, 10, 20}), 1002);
  double xmin = 1e9, xmax = -1e9;
  for (const Vertex& v : r) {
    xmin = std::min(xmin, v.x);
    xmax = std::max(xmax, v.x);
  }
  // Xo is the middle of the width: 100 ± 10/2.
  EXPECT_EQ(xmin, 95.0);
  EXPECT_EQ(xmax, 105.0);

  const std::vector<Vertex> rect = Generate(Make({0, 0, 2, 4}), 1003);
  const double corners[4][2] = {{1, 2}, {-1, 2}, {-1, -2}, {1, -2}};
  for (size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(rect[n].x, corners[n][0]);
    EXPECT_EQ(rect[n].y, corners[n][1]);
  }
}

TEST(ShapeGenerator, VertexCountsAndRefusedCodes) {
  test::ScriptedBackend shell;
  int32_t n = 17;
  EXPECT_EQ(GetSezGeoNV(Make({}).slots, n, 1001), 0);
  EXPECT_EQ(n, 17);  // the typed count stays
  // Typed counts of zero or less are raised to 1.
  EXPECT_EQ(GetSezGeoNV(RegularPolygon(0, 0, 1, 0).slots, n, 1008), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(GetSezGeoNV(RegularPolygon(0, 0, 1, -5).slots, n, 1008), 0);
  EXPECT_EQ(n, 1);
  // A count beyond the element's capacity is held at 162 (a regular 162-gon).
  const std::vector<Vertex> many = Generate(RegularPolygon(0, 0, 2, 500), 1008);
  ASSERT_EQ(many.size(), 162u);
  // The coordinates use the held count too: the angular step is 2π/162, not 2π/500.
  EXPECT_NEAR(many[1].x, std::cos(2 * pi / 162), 1e-15);

  Vertex typed[2] = {{5, 6}, {7, 8}};
  // Typed vertices are not shifted: with the origin (1, 1) the first one stays (5, 6).
  EXPECT_EQ(GetSezGeoXY(Make({1, 1}).slots, typed, 1001), 0);
  EXPECT_EQ(typed[0].x, 5.0);
  EXPECT_EQ(typed[1].y, 8.0);

  // A code outside the table, or vertices asked of no shape: the id of the
  // message, nothing written (a fatal error would throw here).
  Vertex out[2] = {{5, 6}, {7, 8}};
  const Params none = Make({});
  n = 17;
  EXPECT_EQ(GetSezGeoNV(none.slots, n, 1015), kStrNoGeometryKind);
  EXPECT_EQ(GetSezGeoNV(none.slots, n, 999), kStrNoGeometryKind);
  EXPECT_EQ(n, 17);
  EXPECT_EQ(GetSezGeoXY(none.slots, out, 999), kStrNoGeometryKind);
  EXPECT_EQ(GetSezGeoXY(none.slots, out, 1000), kStrNoGeometryKind);
  EXPECT_EQ(out[0].x, 5.0);
  EXPECT_EQ(out[1].y, 8.0);
  // Code 1000 is a valid shape with no vertices: the count succeeds with 0, and only the request
  // for coordinates is refused.
  EXPECT_EQ(GetSezGeoNV(none.slots, n, 1000), 0);
  EXPECT_EQ(n, 0);
}

TEST(TendonField, RowsAlongTheSegment) {
  // The 20 is an extent measured from the first point, not an end coordinate: the step is 20/(3 −
  // 1) = 10, hence x = 0.5, 10.5 and 20.5.
  TendonFieldRow field{1, 3, 1e-4, 0.1, 1.2e9, 0.5, 0.25, 20, 0};
  TendonRow rows[4] = {};
  ASSERT_EQ(GenerateTendonField(field, rows, 4), 3);
  EXPECT_EQ(rows[0].x, 0.5);
  EXPECT_EQ(rows[1].x, 10.5);
  EXPECT_EQ(rows[2].x, 20.5);
  EXPECT_EQ(rows[2].y, 0.25);
  EXPECT_EQ(rows[1].area, 1e-4);
  EXPECT_EQ(rows[1].alfa, 0.1);
  EXPECT_EQ(rows[1].sigma, 1.2e9);
  EXPECT_EQ(rows[3].area, 0.0);

  // A single tendon has no interval to divide by (count − 1 = 0) and sits on the first point.
  field.count = 1;
  TendonRow one[1] = {};
  ASSERT_EQ(GenerateTendonField(field, one, 1), 1);
  EXPECT_EQ(one[0].x, 0.5);
  EXPECT_EQ(one[0].y, 0.25);

  // More tendons than the room given: nothing written.
  field.count = 5;
  TendonRow few[4] = {};
  EXPECT_EQ(GenerateTendonField(field, few, 4), 0);
  EXPECT_EQ(few[0].area, 0.0);
  field.count = 0;
  EXPECT_EQ(GenerateTendonField(field, few, 4), 0);

  // Another field type writes only the tendon values.
  field = {2, 2, 3e-4, 0.0, 1e9, 9, 9, 9, 9};
  ASSERT_EQ(GenerateTendonField(field, few, 4), 2);
  // The refused calls above left the array zeroed, so a zero here proves that the 9s of the field
  // were not used as coordinates.
  EXPECT_EQ(few[1].x, 0.0);
  EXPECT_EQ(few[1].area, 3e-4);
}

// Mirrored rows are written from the end backwards, which keeps the contour in sequence: mode 1
// changes the sign of y, mode 2 that of x, mode 3 does both from the first quarter of the rows.
TEST(RowMirroring, ModesOnVertexAndTendonRows) {
  Vertex v[5] = {{1, 2}, {3, 4}, {5, 6}, {0, 0}, {0, 0}};
  TransformVertexRows(v, 5, 2);
  EXPECT_EQ(v[4].x, -1.0);
  EXPECT_EQ(v[4].y, 2.0);
  EXPECT_EQ(v[3].x, -3.0);
  EXPECT_EQ(v[2].x, 5.0);  // the middle row stays

  Vertex w[4] = {{1, 2}, {3, 4}, {0, 0}, {0, 0}};
  TransformVertexRows(w, 4, 1);
  EXPECT_EQ(w[3].y, -2.0);
  EXPECT_EQ(w[2].x, 3.0);
  EXPECT_EQ(w[2].y, -4.0);

  Vertex q[8] = {{1, 2}, {3, 4}};
  // Rows 0 and 1 give rows 3 and 2 with x reversed; these four then give rows 7 to 4 with y
  // reversed. Row 3, (−1, 2), becomes row 4, (−1, −2).
  TransformVertexRows(q, 8, 3);
  const double expected[8][2] = {{1, 2}, {3, 4}, {-3, 4}, {-1, 2}, {-1, -2}, {-3, -4}, {3, -4}, {1, -2}};
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(q[i].x, expected[i][0]) << i;
    EXPECT_EQ(q[i].y, expected[i][1]) << i;
  }

  Vertex untouched[2] = {{1, 2}, {3, 4}};
  // Mode 4 is no mirroring mode and leaves the rows as they are.
  TransformVertexRows(untouched, 2, 4);
  EXPECT_EQ(untouched[1].x, 3.0);

  TendonRow t[2] = {{1, 2, 5e-4, 0.2, 1e9}, {}};
  TransformTendonRows(t, 2, 1);
  EXPECT_EQ(t[1].x, 1.0);
  EXPECT_EQ(t[1].y, -2.0);
  EXPECT_EQ(t[1].area, 5e-4);
  // Only the position is mirrored; the inclination keeps its sign, and area and stress are copied.
  EXPECT_EQ(t[1].alfa, 0.2);
  EXPECT_EQ(t[1].sigma, 1e9);
}

}  // namespace
}  // namespace ek
