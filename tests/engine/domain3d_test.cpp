#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain3d.h"
#include "engine/domain_run.h"
#include "engine/geometry.h"
#include "run/run_driver.h"
#include "engine/surface.h"
#include "tests/engine/domain_fixture.h"

namespace ek {
namespace {

// The square of half-side s about (x0, y0) as eight points counter-clockwise:
// the four corners and a point a quarter along each side, so that no point
// lies on the rays at multiples of 45° from the centre but the corners.
std::vector<double> Square(double s, double x0 = 0.0, double y0 = 0.0) {
  const double p[16] = {s, -s / 2, s, s, s / 2, s, -s, s, -s, s / 2, -s, -s, -s / 2, -s, s, -s};
  std::vector<double> out(p, p + 16);
  for (int i = 0; i < 8; ++i) {
    out[2 * i] += x0;
    out[2 * i + 1] += y0;
  }
  return out;
}

// The points the rays at o·45° from the centre meet on that square.
std::vector<double> SquareOnRays(double s, double x0 = 0.0, double y0 = 0.0) {
  const double p[16] = {s, 0, s, s, 0, s, -s, s, -s, 0, -s, -s, 0, -s, s, -s};
  std::vector<double> out(p, p + 16);
  for (int i = 0; i < 8; ++i) {
    out[2 * i] += x0;
    out[2 * i + 1] += y0;
  }
  return out;
}

void ExpectPoints(const double* got, const std::vector<double>& want, double tolerance) {
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "coordinate " << i;
}

int32_t ReadI32(const std::byte* p, int64_t index) {
  int32_t v = 0;
  std::memcpy(&v, p + 4 * index, 4);
  return v;
}

// Each ray takes the crossing nearest the centre, not the vertex nearest its
// line (the quarter points lie nearer the rays' lines than any crossing lies
// to the centre). Exact geometry to 1e-12.
TEST(LevelResampling, EveryRayTakesItsNearestCrossing) {
  test::ScriptedBackend shell;
  std::vector<double> square = Square(2.0);
  ASSERT_TRUE(ResampleLevelOnRays(square.data(), 8));
  ExpectPoints(square.data(), SquareOnRays(2.0), 1e-12);

  // A U whose centroid (0, 1.875) lies in its notch, but whose bottom bar
  // holds the origin: the rays start at the origin, and those that point
  // into the notch stop at its floor y = 0.5 before the outer walls.
  std::vector<double> u = {-3, -0.5, 3, -0.5, 3, 5.5, 2, 5.5, 2, 0.5, -2, 0.5, -2, 5.5, -3, 5.5};
  ASSERT_TRUE(ResampleLevelOnRays(u.data(), 8));
  ExpectPoints(u.data(), {3, 0, 0.5, 0.5, 0, 0.5, -0.5, 0.5, -3, 0, -0.5, -0.5, 0, -0.5, 0.5, -0.5}, 1e-12);

  // Neither the centroid nor the origin inside (the origin in the notch, or
  // on the bar's lower edge), or no area: left as it is.
  for (const double shift : {-2.5, 0.5}) {
    std::vector<double> notch = {-3, -0.5, 3, -0.5, 3, 5.5, 2, 5.5, 2, 0.5, -2, 0.5, -2, 5.5, -3, 5.5};
    for (int32_t i = 1; i < 16; i += 2) notch[i] += shift;
    std::vector<double> copy = notch;
    EXPECT_FALSE(ResampleLevelOnRays(copy.data(), 8)) << shift;
    EXPECT_EQ(copy, notch);
  }
  std::vector<double> flat = {0, 0, 1, 1, 2, 2, 1, 1};
  EXPECT_FALSE(ResampleLevelOnRays(flat.data(), 4));
  EXPECT_EQ(flat, (std::vector<double>{0, 0, 1, 1, 2, 2, 1, 1}));
  // A point that is not a number, or infinitely far: left as it is.
  for (const double bad : {std::nan(""), HUGE_VAL}) {
    std::vector<double> broken = {-1, -1, 1, -1, 1, 1, -1, bad};
    EXPECT_FALSE(ResampleLevelOnRays(broken.data(), 4)) << bad;
    EXPECT_EQ(broken[6], -1.0);
  }
}

// A stand-in for the neighbour search that scans every pair of faces in
// order: the first other face holding the reversed edge.
std::vector<int32_t> NeighboursByScan(const DomainSurfaceView& s) {
  std::vector<int32_t> out(static_cast<size_t>(3 * s.faceCount), 0);
  for (int32_t d = 1; d <= s.faceCount; ++d) {
    for (int32_t k = 0; k < 3; ++k) {
      if (out[3 * (d - 1) + k] != 0) continue;
      const int32_t a = s.FaceVertex(d, k), b = s.FaceVertex(d, (k + 1) % 3);
      for (int32_t j = 1; j <= s.faceCount && out[3 * (d - 1) + k] == 0; ++j) {
        for (int32_t m = 0; m < 3 && j != d; ++m) {
          if (s.FaceVertex(j, m) == b && s.FaceVertex(j, (m + 1) % 3) == a) {
            out[3 * (d - 1) + k] = j;
            out[3 * (j - 1) + m] = d;
            break;
          }
        }
      }
    }
  }
  return out;
}

// Surfaces of L rings of d points on circles (radius growing with the level)
// and two poles: closed, every edge paired both ways, each face's normal
// pointing away from the axis point at its height (outward), the neighbours
// those of the pairwise scan. Rings of two points still pair (there a
// directed edge occurs twice and the scan itself pairs them).
TEST(DomainSurface, ClosedAndOutwardForAnyLevelsAndPoints) {
  test::ScriptedBackend shell;
  struct Case {
    int32_t levels, d;
  };
  for (const Case c : {Case{1, 3}, Case{2, 3}, Case{2, 4}, Case{5, 7}, Case{3, 2}}) {
    SCOPED_TRACE(testing::Message() << c.levels << " x " << c.d);
    std::vector<double> points, z;
    for (int32_t r = 0; r < c.levels; ++r) {
      z.push_back(r);
      for (int32_t k = 0; k < c.d; ++k) {
        const double phi = 2 * kPi * k / c.d, radius = 1.0 + 0.1 * r;
        points.push_back(radius * std::cos(phi));
        points.push_back(radius * std::sin(phi));
      }
    }
    points.insert(points.end(), {0.0, 0.0, 0.0, 0.0});
    z.insert(z.end(), {-1.0, c.levels + 0.0});
    MemBlock block = 0;
    int32_t size = 0;
    BuildDomainSurface(block, points.data(), z.data(), c.d, c.levels, size);
    ASSERT_NE(block, 0u);
    const int32_t v = c.d * c.levels + 2, f = 2 * c.d * c.levels;
    EXPECT_EQ(size, 8 + 24 * v + 16 * f);
    const DomainSurfaceView view = DomainSurfaceView::Of(BlockData(block), size);
    ASSERT_EQ(view.vertexCount, v);
    ASSERT_EQ(view.faceCount, f);
    for (int32_t i = 0; i < f; ++i) EXPECT_EQ(ReadI32(view.faceSizes, i), 3);
    if (f > 4) {
      MemBlock normals = 0;
      SuperficieExEx(view, normals);
      const SurfaceNormals n = SurfaceNormals::Of(normals, f, v);
      EXPECT_EQ(std::vector<int32_t>(n.neighbours, n.neighbours + 3 * f), NeighboursByScan(view));
      for (int32_t i = 1; i <= f; ++i) {
        for (int32_t k = 0; k < 3; ++k) {
          const int32_t j = n.neighbours[3 * (i - 1) + k];
          ASSERT_TRUE(j >= 1 && j <= f);
          const int32_t* back = n.neighbours + 3 * (j - 1);
          EXPECT_TRUE(back[0] == i || back[1] == i || back[2] == i);
        }
        if (c.d < 3) continue;  // a ring of fewer points has faces of no area
        double a[3], b[3], cc[3];
        view.FaceCorners(i, a, b, cc);
        const double g[3] = {(a[0] + b[0] + cc[0]) / 3, (a[1] + b[1] + cc[1]) / 3, (a[2] + b[2] + cc[2]) / 3};
        const double* normal = n.faceNormals + 3 * (i - 1);
        const double axis[3] = {0.0, 0.0, std::fmin(std::fmax(g[2], 0.0), c.levels - 1.0)};
        EXPECT_GT(normal[0] * (g[0] - axis[0]) + normal[1] * (g[1] - axis[1]) + normal[2] * (g[2] - axis[2]), 0.0)
            << "face " << i;
      }
      Deallocate(normals);
    }
    Deallocate(block);
  }
  MemBlock none = 0;
  int32_t size = 7;
  BuildDomainSurface(none, nullptr, nullptr, 0, 3, size);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(size, 0);
}

class Domain3DTest : public test::DomainTest {
 protected:
  // Two levels of squares (half-side 1 at N = −2, 2 at N = +1) as eight
  // quarter-cut points each, and the poles at N = −3 and +2 on the axis, as
  // a run gives them to its surface: in the input axes when the reference
  // point is (xb, yb).
  struct RunLevels {
    std::vector<DomainPoint> rows;
    double n[2] = {};
    double poles[6] = {};
  };
  static RunLevels LevelsAbout(double xb, double yb, const double n[4] = nullptr) {
    const double defaults[4] = {-2.0, 1.0, -3.0, 2.0};
    if (n == nullptr) n = defaults;
    RunLevels l;
    for (int32_t r = 0; r < 2; ++r) {
      const std::vector<double> p = Square(r + 1.0);
      for (int32_t k = 0; k < 8; ++k) l.rows.push_back({n[r], p[2 * k] + n[r] * xb, p[2 * k + 1] + n[r] * yb, 0, 0, 0});
    }
    l.n[0] = n[0];
    l.n[1] = n[1];
    const double poles[6] = {n[2], n[2] * xb, n[2] * yb, n[3], n[3] * xb, n[3] * yb};
    std::memcpy(l.poles, poles, sizeof poles);
    return l;
  }
  // The surface of the levels (d points to a ring) about the point of the
  // reference system of a run moved to origin: the bytes of its block (none
  // when there is no surface), its extent and its points to a ring.
  struct Built {
    std::vector<std::byte> block;
    DomainSurfaceExtent extent;
    int32_t ringPoints = 0;
  };
  static Built SurfaceOf(const RunLevels& l, int32_t referenceSystem, TransportPoint origin, int32_t d = 8) {
    DomainSurfaceResult surface;
    Built out;
    if (!ComputeRunSurface(referenceSystem, origin, l.rows.data(), 2, d, l.n, l.poles, surface)) return out;
    const auto* p = surface.block.As<std::byte>();
    out.block.assign(p, p + surface.size);
    out.extent = surface.extent;
    out.ringPoints = surface.ringPoints;
    return out;
  }
  static std::vector<std::byte> Packet(int32_t code, int32_t* items = nullptr) {
    int32_t size = 0, count = 0, state = 0;
    const auto* p = static_cast<const std::byte*>(BoxPacketGet(size, count, code, state));
    if (items != nullptr) *items = count;
    return p == nullptr ? std::vector<std::byte>{} : std::vector<std::byte>(p, p + size);
  }
  static std::vector<double> Vertices(const std::vector<std::byte>& surface) {
    int32_t v = 0;
    std::memcpy(&v, surface.data(), 4);
    std::vector<double> out(static_cast<size_t>(3 * v));
    std::memcpy(out.data(), surface.data() + 8, out.size() * sizeof(double));
    return out;
  }
};

// The surface of two square levels about the transport point (0.1, 0.2):
// the rings about the reference system at uniform angles, the poles last,
// N scaled by f = 4/5 (moments over 4, N over 5), the faces in the order of
// the rings and the caps, the levels and the poles untouched.
TEST_F(Domain3DTest, SurfaceOfTwoLevelsInTheReferenceSystem) {
  const RunLevels levels = LevelsAbout(0.1, 0.2);
  const RunLevels before = levels;
  ASSERT_NE(DocSettings().referenceSystem, 1);
  const Built built = SurfaceOf(levels, DocSettings().referenceSystem, {0.1, 0.2});
  EXPECT_EQ(std::memcmp(levels.rows.data(), before.rows.data(), levels.rows.size() * sizeof(DomainPoint)), 0);
  EXPECT_EQ(std::memcmp(levels.n, before.n, sizeof levels.n), 0);
  EXPECT_EQ(std::memcmp(levels.poles, before.poles, sizeof levels.poles), 0);

  const std::vector<std::byte>& surface = built.block;
  ASSERT_EQ(surface.size(), 8u + 24 * 18 + 16 * 32);
  EXPECT_EQ(built.ringPoints, 8);
  EXPECT_EQ(ReadI32(surface.data(), 0), 18);
  EXPECT_EQ(ReadI32(surface.data(), 1), 32);
  const double f = 0.8;
  std::vector<double> want;
  for (int32_t r = 0; r < 2; ++r) {
    const std::vector<double> ring = SquareOnRays(r + 1.0);
    for (int32_t k = 0; k < 8; ++k) want.insert(want.end(), {ring[2 * k], ring[2 * k + 1], (r == 0 ? -2.0 : 1.0) * f});
  }
  want.insert(want.end(), {0, 0, -3 * f, 0, 0, 2 * f});
  ExpectPoints(Vertices(surface).data(), want, 1e-12);
  const std::byte* faces = surface.data() + 8 + 24 * 18 + 4 * 32;
  const int32_t firstFaces[4][3] = {{1, 2, 9}, {2, 10, 9}, {2, 3, 10}, {3, 11, 10}};
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadI32(faces, 3 * i + k), firstFaces[i][k]);
  }
  EXPECT_EQ(ReadI32(faces, 3 * 16), 17);  // bottom cap: (P1, A1, A0)
  EXPECT_EQ(ReadI32(faces, 3 * 16 + 1), 2);
  EXPECT_EQ(ReadI32(faces, 3 * 16 + 2), 1);
  EXPECT_EQ(ReadI32(faces, 3 * 31), 16);  // top cap: (D7, D0, P2)
  EXPECT_EQ(ReadI32(faces, 3 * 31 + 1), 9);
  EXPECT_EQ(ReadI32(faces, 3 * 31 + 2), 18);

  const DomainSurfaceExtent& e = built.extent;
  const double got[7] = {e.factor, e.xmin, e.xmax, e.ymin, e.ymax, e.zmin, e.zmax};
  const double expected[7] = {0.8, -2, 2, -2, 2, -2.4, 1.6};
  for (int32_t i = 0; i < 7; ++i) EXPECT_NEAR(got[i], expected[i], 1e-12) << i;
}

// Under the input axes the transport point is not applied: the rings lie
// about the given centres. All N equal: f = 1. Curves of fewer than three
// points: no surface.
TEST_F(Domain3DTest, InputAxesEqualLevelsAndTooFewPoints) {
  const int32_t inputAxes = 1;
  const std::vector<double> v = Vertices(SurfaceOf(LevelsAbout(0.1, 0.2), inputAxes, {0.1, 0.2}).block);
  ASSERT_EQ(v.size(), 54u);
  EXPECT_NEAR(v[0], 1.0 - 0.2, 1e-12);  // ring 0 at N = −2, centred on (−0.2, −0.4)
  EXPECT_NEAR(v[1], -0.4, 1e-12);
  EXPECT_NEAR(v[3 * 16], -0.3, 1e-12);  // the pole at N = −3
  EXPECT_NEAR(v[3 * 16 + 1], -0.6, 1e-12);

  const double flat[4] = {0.5, 0.5, 0.5, 0.5};
  const DomainSurfaceExtent e = SurfaceOf(LevelsAbout(0.0, 0.0, flat), inputAxes, {}).extent;
  EXPECT_EQ(e.factor, 1.0);
  EXPECT_EQ(e.zmin, 0.5);
  EXPECT_EQ(e.zmax, 0.5);

  // The 16 rows taken as two levels of 2 points (and 8 unread).
  EXPECT_TRUE(SurfaceOf(LevelsAbout(0.0, 0.0), inputAxes, {}, 2).block.empty());
}

// Type 7 on the rectangle at the default option words: 20 levels from
// −2338.7 to +222.2 kN (0.1%); a closed surface of 2002 vertices and 4000
// faces whose normals point out of it (away from the origin, which the
// domain holds), no face without area, the poles at the least and the
// greatest N of the 2D domain; every ring point on its level's curve at
// uniform angles about the curve's centroid.
TEST_F(Domain3DTest, Type7SurfaceOfTheRectangle) {
  PutSection(kMethodSlu, 7);
  int32_t error = 9;
  RunAnalysis(*model, error);
  ASSERT_EQ(error, 0);
  const std::vector<double> levels = Levels();
  ASSERT_EQ(levels.size(), 20u);
  EXPECT_NEAR(levels[0] / -2338.7e3, 1.0, 1e-3);
  EXPECT_NEAR(levels[19] / 222.2e3, 1.0, 1e-3);

  int32_t items = 0;
  const std::vector<std::byte> block = Packet(kPkSurface, &items);
  ASSERT_EQ(block.size(), 8u + 24 * 2002 + 16 * 4000);
  EXPECT_EQ(items, 100);
  EXPECT_EQ(Packet(kPkSurfaceExtent, &items).size(), sizeof(DomainSurfaceExtent));
  EXPECT_EQ(items, 0);
  const DomainSurfaceView view = DomainSurfaceView::Of(block.data(), static_cast<int64_t>(block.size()));
  ASSERT_EQ(view.vertexCount, 2002);
  ASSERT_EQ(view.faceCount, 4000);
  DomainSurfaceExtent e;
  std::memcpy(&e, Packet(kPkSurfaceExtent).data(), sizeof e);

  const std::vector<DomainPoint> curve = Rows(kPkDomain2D);
  double nmin = 0.0, nmax = 0.0;
  MinMaxStrided(curve.data(), nmin, nmax, static_cast<int32_t>(curve.size()), sizeof(DomainPoint));
  double pole[3];
  view.Vertex(2001, pole);
  EXPECT_NEAR(pole[2], nmin * e.factor, 1e-9 * std::fabs(nmin * e.factor));
  EXPECT_EQ(pole[2], e.zmin);
  view.Vertex(2002, pole);
  EXPECT_NEAR(pole[2], nmax * e.factor, 1e-9 * std::fabs(nmax * e.factor));
  EXPECT_EQ(pole[2], e.zmax);

  MemBlock normals = 0;
  SuperficieExEx(view, normals);
  const SurfaceNormals n = SurfaceNormals::Of(normals, 4000, 2002);
  double leastArea = 1e300;
  for (int32_t i = 1; i <= 4000; ++i) {
    double a[3], b[3], c[3];
    view.FaceCorners(i, a, b, c);
    const double g[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
    const double* normal = n.faceNormals + 3 * (i - 1);
    EXPECT_GT(normal[0] * g[0] + normal[1] * g[1] + normal[2] * g[2], 0.0) << "face " << i;
    const double ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, ac[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double cross[3], length = 0.0;
    CrossProduct(ab, ac, cross, length, 0);
    leastArea = std::fmin(leastArea, length / 2);
  }
  Deallocate(normals);
  const double scale = (e.xmax - e.xmin) * (e.zmax - e.zmin);
  EXPECT_GT(leastArea, 1e-6 * scale);

  const std::vector<DomainPoint> rings = Rows(kPkDomainCurves);
  for (int32_t r = 0; r < 20; ++r) {
    SCOPED_TRACE(r);
    std::vector<Vertex> level;
    for (int32_t k = 0; k < 100; ++k) level.push_back({rings[100 * r + k].mx, rings[100 * r + k].my});
    AreaIntegrals p;
    PolygonProps(p, level.data(), 100);
    const double cx = p.Sx / p.A, cy = p.Sy / p.A;
    for (int32_t k = 0; k < 100; ++k) {
      double x[3];
      view.Vertex(100 * r + k + 1, x);
      EXPECT_NEAR(x[2], levels[r] * e.factor, 1e-9 * std::fabs(nmin * e.factor));
      double distance = 1.0;
      int32_t side = 0;
      PointPolygonDistance(level.data(), 100, x[0], x[1], distance, side);
      EXPECT_LT(distance, 1e-9 * (e.xmax - e.xmin)) << k;
      double turn = std::atan2(x[1] - cy, x[0] - cx) - 2 * kPi * k / 100;
      turn = std::remainder(turn, 2 * kPi);
      EXPECT_NEAR(turn, 0.0, 1e-9) << k;
    }
  }

  // A type-7 run that does not finish (cancelled at its first level) leaves
  // no surface of the run before.
  Rebuild();
  shell.CancelAtStep(1);
  RunAnalysis(*model, error);
  EXPECT_EQ(error, 1);
  EXPECT_TRUE(Packet(kPkSurface).empty());
  EXPECT_TRUE(Packet(kPkSurfaceExtent).empty());
}

}  // namespace
}  // namespace ek
