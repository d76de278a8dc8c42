/*
 * Checks the section geometry and small numeric helpers against closed forms and values worked by
 * hand: area integrals, half-plane clipping, distance to a polygon, segment crossing, a symmetric
 * solver, extremes, and changes of axes. Results come back through reference parameters. Several
 * tests pass the same variables to successive calls, so the order of calls matters: a value left
 * over from the previous call would show up as a failure. Where a helper must leave its outputs
 * alone, they are first filled with odd marker values such as 42 or 7. Clipping results are in
 * turn measured with the area integrals, so a fault in PolygonProps also fails clipping tests.
 */
#include "engine/geometry.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain_point.h"
#include "engine/section_props.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

constexpr double kTight = 1e-12;

// Corners run counter-clockwise from the upper right one, centred on the origin. The order
// matters, because the sign of the integrals follows it.
std::vector<Vertex> Rectangle(double b, double h) {
  return {{b / 2, h / 2}, {-b / 2, h / 2}, {-b / 2, -h / 2}, {b / 2, -h / 2}};
}

TEST(PolygonIntegrals, RectangleClosedFormsAndClockwiseNegatives) {
  const double b = 0.3, h = 0.5;
  std::vector<Vertex> v = Rectangle(b, h);
  AreaIntegrals p;
  PolygonProps(p, v.data(), 4);
  EXPECT_NEAR(p.A, b * h, kTight);
  EXPECT_NEAR(p.Sx, 0.0, kTight);
  EXPECT_NEAR(p.Sy, 0.0, kTight);
  // Jxx is the integral of x², not the moment about the x axis, so the width is cubed: 0.5·0.3³/12
  // = 0.001125. Jyy likewise takes the cube of the height.
  EXPECT_NEAR(p.Jxx, h * b * b * b / 12, kTight);
  EXPECT_NEAR(p.Jyy, b * h * h * h / 12, kTight);
  EXPECT_NEAR(p.Jxy, 0.0, kTight);

  std::vector<Vertex> cw(v.rbegin(), v.rend());
  AreaIntegrals q;
  PolygonProps(q, cw.data(), 4);
  EXPECT_NEAR(q.A, -p.A, kTight);
  EXPECT_NEAR(q.Jxx, -p.Jxx, kTight);
  EXPECT_NEAR(q.Jyy, -p.Jyy, kTight);

  // An offset unit square [1,2]x[3,4]: Sx = 1.5, Sy = 3.5, Jxy = 1.5·3.5.
  const Vertex square[4] = {{1, 3}, {2, 3}, {2, 4}, {1, 4}};
  // p still holds the rectangle's values, so this also shows that the integrals are replaced, not
  // added to. Jxx = (2³ − 1³)/3 = 7/3 and Jyy = (4³ − 3³)/3 = 37/3.
  PolygonProps(p, square, 4);
  EXPECT_NEAR(p.A, 1.0, kTight);
  EXPECT_NEAR(p.Sx, 1.5, kTight);
  EXPECT_NEAR(p.Sy, 3.5, kTight);
  EXPECT_NEAR(p.Jxx, 7.0 / 3.0, kTight);
  EXPECT_NEAR(p.Jxy, 5.25, kTight);
  EXPECT_NEAR(p.Jyy, 37.0 / 3.0, kTight);

  // With no vertices the integrals must be cleared, not left at the square's values.
  PolygonProps(p, square, 0);
  EXPECT_EQ(p.A, 0.0);
  EXPECT_EQ(p.Jyy, 0.0);
}

TEST(PointSets, BarsByAreaTendonsByCosineCubed) {
  const BarRow bars[2] = {{1, 2, 0.5}, {-1, 0, 0.25}};
  AreaIntegrals p;
  // Bars count as point areas without inertia of their own: Sx = 0.5·1 − 0.25·1 = 0.25 and Jyy =
  // 0.5·2² + 0.25·0² = 2.
  BarProps(p, bars, 2);
  EXPECT_DOUBLE_EQ(p.A, 0.75);
  EXPECT_DOUBLE_EQ(p.Sx, 0.25);
  EXPECT_DOUBLE_EQ(p.Sy, 1.0);
  EXPECT_DOUBLE_EQ(p.Jxx, 0.75);
  EXPECT_DOUBLE_EQ(p.Jxy, 1.0);
  EXPECT_DOUBLE_EQ(p.Jyy, 2.0);

  const double alfa = 0.3;
  const TendonRow tendons[1] = {{2, 3, 1e-4, alfa, 1e9}};
  TendonProps(p, tendons, 1);
  // The strain along an inclined tendon is cos²α times the plane's, and its force gives a further
  // cos α normal to the section, hence the cube.
  const double w = 1e-4 * std::pow(std::cos(alfa), 3);
  EXPECT_DOUBLE_EQ(p.A, w);
  EXPECT_DOUBLE_EQ(p.Jxy, 6 * w);
  // A negative count acts as an empty set and clears the previous sums.
  TendonProps(p, tendons, -1);
  EXPECT_EQ(p.A, 0.0);

  double sums[3];
  PointSetSums(tendons, 1, sums);
  // The prestress does not depend on the strain plane, so only the projection of the force
  // remains: one cosine, not three. The sums are the force, then its products with x = 2 and y =
  // 3.
  const double force = 1e-4 * 1e9 * std::cos(alfa);
  EXPECT_DOUBLE_EQ(sums[0], force);
  EXPECT_DOUBLE_EQ(sums[1], 2 * force);
  EXPECT_DOUBLE_EQ(sums[2], 3 * force);
}

TEST(Clipping, LineThroughTwoVerticesKeepsThemOnce) {
  const Vertex square[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  Vertex out[8];
  int32_t n = 0;
  // x + y <= 0 passes through (-1, 1) and (1, -1).
  ClipPolygonHalfPlane(1, 1, 0, square, 4, out, n);
  // The kept side is where the plane is zero or negative. (1, 1) gives 2 and goes, while the two
  // vertices at 0 stay as they are; adding crossing points there as well would give duplicates and
  // a count above 3.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(out[0].x, -1.0);
  EXPECT_EQ(out[0].y, 1.0);
  EXPECT_EQ(out[1].x, -1.0);
  EXPECT_EQ(out[1].y, -1.0);
  EXPECT_EQ(out[2].x, 1.0);
  EXPECT_EQ(out[2].y, -1.0);

  // x <= 0.5 crosses two edges.
  ClipPolygonHalfPlane(1, 0, -0.5, square, 4, out, n);
  // Measuring the area avoids relying on which vertex comes first: the part left is 1.5 wide and 2
  // high, so 3.
  AreaIntegrals p;
  PolygonProps(p, out, n);
  EXPECT_EQ(n, 4);
  EXPECT_NEAR(p.A, 3.0, kTight);

  // A zero plane keeps everything; nothing is kept where the plane is positive.
  ClipPolygonHalfPlane(0, 0, 0, square, 4, out, n);
  EXPECT_EQ(n, 4);
  ClipPolygonHalfPlane(0, 0, 1, square, 4, out, n);
  EXPECT_EQ(n, 0);
  ClipPolygonHalfPlane(1, 0, 0, square, 0, out, n);
  EXPECT_EQ(n, 0);
}

TEST(Clipping, CompressedPartOfAStrainPlaneTimesFactor) {
  std::vector<Vertex> v = Rectangle(2, 1);
  AreaIntegrals p;
  // ez + cx·x <= 0 for x <= 0.5 with cx = 2e-3, ez = -1e-3.
  ClippedPolygonProperties(p, StrainPlane{-1e-3, 2e-3, 0}, v.data(), 4, 3.0);
  // The part kept is x from −1 to 0.5 with height 1: area 1.5, centroid at x = −0.25. The factor
  // multiplies the first moments as well as the area.
  EXPECT_NEAR(p.A, 3.0 * 1.5, 1e-12);
  EXPECT_NEAR(p.Sx, 3.0 * 1.5 * -0.25, 1e-12);
  // Zero strain everywhere counts as kept, so the whole area of 2 is doubled.
  ClippedPolygonProperties(p, StrainPlane{0, 0, 0}, v.data(), 4, 2.0);
  EXPECT_NEAR(p.A, 4.0, 1e-12);
}

// One query point with its expected answer. side is 1 inside or on the boundary and 2 outside; 0,
// undetermined, is tested separately.
struct DistanceCase {
  const char* name;
  std::vector<Vertex> polygon;
  double px, py;
  double distance;
  int32_t side;
};

TEST(PointPolygonDistance, SquareCasesWithAndWithoutDefects) {
  const std::vector<Vertex> square = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const std::vector<Vertex> repeated = {{-1, -1}, {1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, 1}};
  // The path runs out to (3, 0) and back, enclosing nothing. The spike must not count as boundary:
  // (3, 0.5) is 0.5 from it, yet the expected distance is 2, to the edge x = 1.
  const std::vector<Vertex> spike = {{-1, -1}, {1, -1}, {1, 0}, {3, 0}, {1, 0}, {1, 1}, {-1, 1}};
  // The same defect at the start of the list, where removing it has to work across the closing
  // edge. (0, −2) lies on the spike but is outside, 1 below the edge y = −1.
  const std::vector<Vertex> spikeFirst = {{0, -3}, {0, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}, {0, -1}};
  const DistanceCase cases[] = {
      {"centre", square, 0, 0, 1.0, 1},
      {"right of the right edge", square, 3, 0, 2.0, 2},
      {"beyond a corner", square, 2, 2, std::sqrt(2.0), 2},
      {"on the boundary", square, 1, 0.5, 0.0, 1},
      {"repeated vertices, centre", repeated, 0, 0, 1.0, 1},
      {"repeated vertices, corner", repeated, 2, 2, std::sqrt(2.0), 2},
      {"spike, right", spike, 3, 0.5, 2.0, 2},
      {"spike, centre", spike, 0, 0, 1.0, 1},
      {"spike at the first vertex", spikeFirst, 0, -2, 1.0, 2},
  };
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    double d = -1;
    int32_t side = -1;
    PointPolygonDistance(c.polygon.data(), static_cast<int32_t>(c.polygon.size()), c.px, c.py, d, side);
    EXPECT_NEAR(d, c.distance, 1e-12);
    EXPECT_EQ(side, c.side);
  }
}

TEST(PointPolygonDistance, DegeneratePolygonsAreUndetermined) {
  test::ScriptedBackend shell;
  const Vertex twoPoints[2] = {{0, 0}, {1, 0}};
  // Three vertices are not enough by themselves: this path retraces itself and leaves no polygon
  // once its defects are dropped.
  const Vertex thereAndBack[3] = {{0, 0}, {1, 0}, {0, 0}};
  const Vertex onePoint[3] = {{2, 2}, {2, 2}, {2, 2}};
  for (const auto& [v, n] : {std::pair{twoPoints, 2}, std::pair{thereAndBack, 3}, std::pair{onePoint, 3}}) {
    double d = 42;
    int32_t side = 7;
    PointPolygonDistance(v, n, 0.5, 0.5, d, side);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(d, 42);  // not written
  }
}

// A point at no finite distance (NaN, or a coordinate whose square
// overflows) finds no nearest vertex: undetermined, nothing written, nothing
// read outside the polygon. A point far off but at a finite distance is
// outside.
TEST(PointPolygonDistance, PointsAtNoFiniteDistanceAreUndetermined) {
  test::ScriptedBackend shell;
  const Vertex square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  // The product exceeds the range of double, so px is minus infinity.
  for (const auto& [px, py] : {std::pair{std::nan(""), 0.0}, std::pair{-1e270 * 1e100, 0.0},
                               std::pair{0.0, std::nan("")}}) {
    double d = 42;
    int32_t side = 7;
    PointPolygonDistance(square, 4, px, py, d, side);
    EXPECT_EQ(side, 0);
    EXPECT_EQ(d, 42);
  }
  double d = 0;
  int32_t side = 0;
  // The square, 1e300, still fits in a double, so the distance is finite.
  PointPolygonDistance(square, 4, -1e150, 0.0, d, side);
  EXPECT_EQ(side, 2);
  EXPECT_NEAR(d / 1e150, 1.0, 1e-12);
}

// The two rules of IntersectSegments' callers: lines are parallel only for
// m exactly 0 unless a tolerance is given, and the numerators are bounded
// only with a cap (the sides of an eccentric domain may hold the 1e100 of a
// missing crossing).
TEST(IntersectSegments, ParallelToleranceAndCap) {
  double t = 7, u = 7;
  int32_t flag = 9;
  // (0,0)-(1e-20,0) and (0,0)-(0,1e-21): m = −1e-41, crossing at both starts.
  IntersectSegments(0, 0, 1e-20, 0, 0, 0, 0, 1e-21, t, u, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(u, 0.0);
  t = u = 7;
  // |m| = 1e-41 is below the tolerance of 1e-40, so the same lines now count as parallel and t and
  // u keep their markers.
  IntersectSegments(0, 0, 1e-20, 0, 0, 0, 0, 1e-21, t, u, flag, 1e-40);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(t, 7.0);
  EXPECT_EQ(u, 7.0);
  // (0,0)-(1,0) and the vertical (1e200,−1)-(1e200,1): the t numerator is −2e200.
  IntersectSegments(0, 0, 1, 0, 1e200, -1, 1e200, 1, t, u, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(t, 1e200);
  EXPECT_DOUBLE_EQ(u, 0.5);
  // The cap cuts the t numerator from −2e200 to −1e100; divided by m = −2 this gives 5e99. The
  // numerator of u is small and stays, and the crossing is still reported.
  IntersectSegments(0, 0, 1, 0, 1e200, -1, 1e200, 1, t, u, flag, 1e-40, 1e100);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(t, 5e99);
  EXPECT_DOUBLE_EQ(u, 0.5);
}

TEST(FactorLDL, SolvesAndReportsNonPositivePivots) {
  double a[9] = {4, 2, 0, 2, 5, 0, 0, 0, 9};
  double b[3] = {-8, -9, -18};
  int32_t status = -1, row = 0;
  // Solves a·x + b = 0, not a·x = b, and leaves x in b. First row: 4·1.375 + 2·1.25 − 8 = 0.
  FactorLDL(a, b, 3, status, row);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(b[0], 1.375, 1e-14);
  EXPECT_NEAR(b[1], 1.25, 1e-14);
  EXPECT_NEAR(b[2], 2.0, 1e-14);

  double zeroDiagonal[9] = {4, 2, 0, 2, 5, 0, 0, 0, 0};
  double v[3] = {1, 2, 3};
  // The diagonal is checked before any elimination, so a zero in the last row, reported counting
  // from 1, leaves matrix and vector intact.
  FactorLDL(zeroDiagonal, v, 3, status, row);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(v[0], 1.0);  // nothing changed
  EXPECT_EQ(zeroDiagonal[4], 5.0);

  double indefinite[4] = {1, 2, 2, 1};
  double w[2] = {1, 1};
  // Both diagonal entries are positive, so the first check passes; the second pivot, 1 − 2²/1 =
  // −3, then fails during elimination, which has its own status.
  FactorLDL(indefinite, w, 2, status, row);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(row, 2);

  // Only the upper triangle is read.
  double upper[4] = {2, 1, 999, 2};
  double u[2] = {-3, -3};
  FactorLDL(upper, u, 2, status, row);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(u[0], 1.0, 1e-14);
  EXPECT_NEAR(u[1], 1.0, 1e-14);

  status = -1;
  FactorLDL(upper, u, 0, status, row);
  EXPECT_EQ(status, 0);
}

TEST(MinMax, FirstIndexWinsAndStrideSteps) {
  const double values[5] = {3, 1, 1, 5, 5};
  double mn = 0, mx = 0;
  int32_t imin = 0, imax = 0;
  // Positions count from 1 and the last argument is the step in bytes, here one double. Of equal
  // values the first is reported: 1 at position 2, 5 at position 4.
  MinMaxWithIndex(values, 5, mn, mx, imin, imax, 8);
  EXPECT_EQ(mn, 1.0);
  EXPECT_EQ(mx, 5.0);
  EXPECT_EQ(imin, 2);
  EXPECT_EQ(imax, 4);

  MinMaxWithIndex(values, 1, mn, mx, imin, imax, 8);
  EXPECT_EQ(mn, 3.0);
  EXPECT_EQ(imax, 1);
  // An empty list gives zeros throughout; index 0 cannot be mistaken for a position, since those
  // start at 1.
  MinMaxWithIndex(values, 0, mn, mx, imin, imax, 8);
  EXPECT_EQ(mn, 0.0);
  EXPECT_EQ(mx, 0.0);
  EXPECT_EQ(imin, 0);
  EXPECT_EQ(imax, 0);

  // The N of domain rows, 48 bytes apart.
  const DomainPoint rows[3] = {{-5, 1, 1, 0, 0, 0}, {7, 0, 0, 0, 0, 0}, {2, 9, 9, 0, 0, 0}};
  // The 9s in the last row would become the maximum if other members were read along with n.
  MinMaxStrided(&rows[0].n, mn, mx, 3, sizeof(DomainPoint));
  EXPECT_EQ(mn, -5.0);
  EXPECT_EQ(mx, 7.0);
  MinMaxStrided(&rows[0].n, mn, mx, -1, sizeof(DomainPoint));
  EXPECT_EQ(mn, 0.0);
  EXPECT_EQ(mx, 0.0);
}

TEST(MoveAndTurn, PointsPlanesAndDomainRows) {
  // (2, 1) in axes at (1, 1) turned by 90°: (0, -1).
  double p[3] = {2, 1, 77};
  RotatePoints(1, 1, std::numbers::pi / 2, p, 1, 3);
  EXPECT_NEAR(p[0], 0.0, kTight);
  EXPECT_NEAR(p[1], -1.0, kTight);
  EXPECT_EQ(p[2], 77.0);

  StrainPlane plane{1e-3, 2e-3, -3e-3};
  TransformStrainPlane(plane, 0.5, 0.25, 0.7, 1);
  // The strain at the new origin (0.5, 0.25) is 1e-3 + 2e-3·0.5 − 3e-3·0.25 = 1.25e-3; the turn by
  // 0.7 does not affect it.
  EXPECT_NEAR(plane.ez, 1e-3 + 1e-3 - 0.75e-3, 1e-15);
  // Direction −1 undoes the move and turn when given the same origin and angle.
  TransformStrainPlane(plane, 0.5, 0.25, 0.7, -1);
  EXPECT_NEAR(plane.ez, 1e-3, 1e-15);
  EXPECT_NEAR(plane.cx, 2e-3, 1e-15);
  EXPECT_NEAR(plane.cy, -3e-3, 1e-15);
  // Direction 0 does nothing: a move to (9, 9) would have changed ez by −9e-3.
  TransformStrainPlane(plane, 9, 9, 1, 0);
  EXPECT_EQ(plane.ez, 1e-3);

  DomainPoint row{1000, 10, 20, 1e-4, 1e-3, 2e-3};
  // Moments lose N times the offset, while ez becomes the strain at the new origin, 1e-4 +
  // 1e-3·0.1 + 2e-3·0.2.
  TransportActions(&row, 1, 0.1, 0.2);
  EXPECT_DOUBLE_EQ(row.mx, 10 - 100);
  EXPECT_DOUBLE_EQ(row.my, 20 - 200);
  EXPECT_DOUBLE_EQ(row.ez, 1e-4 + 1e-4 + 4e-4);
  EXPECT_EQ(row.n, 1000.0);
  // This starts from the transported moments (−90, −180). Turning the axes by 90° makes the new x
  // component the old y one, and the new y component minus the old x one; curvatures follow the
  // same rule.
  RotateRows(&row, 1, std::numbers::pi / 2);
  EXPECT_NEAR(row.mx, -180.0, 1e-9);
  EXPECT_NEAR(row.my, 90.0, 1e-9);
  EXPECT_NEAR(row.cx, 2e-3, 1e-15);
  EXPECT_NEAR(row.cy, -1e-3, 1e-15);
}

}  // namespace
}  // namespace ek
