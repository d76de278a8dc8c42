/*
 * Checks the geometry of closed triangulated surfaces on shapes whose answers are known by hand,
 * chiefly a cube. A byte block is read through a DomainSurfaceView, SuperficieExEx derives from
 * that view a block of normals and neighbours, and the distance queries take both, so the view and
 * normals must exist before any point is tested. Line intersection needs the view alone. The small
 * vector helpers are tested directly, and the distance index is held against the plain search on
 * an ellipsoid and against hand values on the cube. Faces and vertices are numbered from 1, while
 * the arrays that hold them start at 0.
 */
#include "engine/surface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/domain3d.h"
#include "tests/engine/cube_surface.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

// The unit cube [0,1]^3 as a closed surface of 12 triangles.
std::vector<std::byte> CubeBlock(int32_t dropFaces = 0) { return test::CubeSurfaceBlock(0.0, 1.0, dropFaces); }

// The view is made from the bytes of block, so block must not be resized or replaced while a test
// uses the view. The normals are a separate allocation that TearDown frees, before the members,
// guard among them, are destroyed. The handle stays 0 if SetUp stops early, hence the test before
// Deallocate.
class CubeSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    block = CubeBlock();
    view = DomainSurfaceView::Of(block.data(), static_cast<int64_t>(block.size()));
    ASSERT_EQ(view.faceCount, 12);
    SuperficieExEx(view, normals);
    ASSERT_NE(normals, 0u);
  }
  void TearDown() override {
    if (normals != 0) Deallocate(normals);
  }
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  std::vector<std::byte> block;
  DomainSurfaceView view;
  MemBlock normals = 0;
};

TEST_F(CubeSurface, NormalsPointOutAlongTheAxesAndNeighboursPair) {
  // Three doubles per face normal, three per vertex normal and three 32-bit neighbours per face:
  // 288 + 192 + 144 = 624 bytes.
  EXPECT_EQ(BlockSize(normals), 24 * 12 + 24 * 8 + 12 * 12);
  const SurfaceNormals n = SurfaceNormals::Of(normals, 12, 8);
  const double expected[12][3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, 1},  {0, 0, 1},  {0, -1, 0}, {0, -1, 0},
                                  {0, 1, 0},  {0, 1, 0},  {-1, 0, 0}, {-1, 0, 0}, {1, 0, 0},  {1, 0, 0}};
  for (int i = 0; i < 12; ++i) {
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(n.faceNormals[3 * i + d], expected[i][d], 1e-15) << i;
  }
  // Vertex 7 (1,1,1) lies on faces 3, 4, 7, 8, 11, 12: the mean of two each of +x, +y, +z.
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(n.vertexNormals[3 * 6 + d], 1.0 / 3.0, 1e-15);
  for (int i = 1; i <= 12; ++i) {
    for (int k = 0; k < 3; ++k) {
      // Slot k is the face across the edge from corner k to the next corner, wrapping after the
      // third. Pairing must be mutual, so face j has to name face i in one of its own three slots.
      const int32_t j = n.neighbours[3 * (i - 1) + k];
      ASSERT_GE(j, 1);
      ASSERT_LE(j, 12);
      ASSERT_NE(j, i);
      const int32_t* back = n.neighbours + 3 * (j - 1);
      EXPECT_TRUE(back[0] == i || back[1] == i || back[2] == i) << "face " << i << " edge " << k;
    }
  }
  // Face 1 (1,4,3): across 4->3 lies the back face (4,7,3), across 3->1 the
  // other bottom triangle.
  EXPECT_EQ(n.neighbours[1], 8);
  EXPECT_EQ(n.neighbours[2], 2);
}

// The distance carries no sign; the side tells inside (1) from outside (2). The points cover the
// three kinds of nearest feature: from (0.5, 2, 2) the nearest point is (0.5, 1, 1) on an edge,
// which gives √(1 + 1).
TEST_F(CubeSurface, DistanceAndSideOfPoints) {
  struct Case {
    double p[3];
    double distance;
    int32_t side;
  };
  const Case cases[] = {
      {{0.5, 0.5, 0.5}, 0.5, 1},             // inside, nearest to a face
      {{0.5, 0.5, 2.0}, 1.0, 2},             // above the top face
      {{2.0, 2.0, 2.0}, std::sqrt(3.0), 2},  // nearest to the corner (1,1,1)
      {{0.5, 2.0, 2.0}, std::sqrt(2.0), 2},  // nearest to the edge y = z = 1
      {{0.25, 0.5, 1.0}, 0.0, 1},            // on the top face: 0 counts as inside
      {{0.9, 0.2, 0.3}, 0.1, 1},
  };
  for (const Case& c : cases) {
    double distance = -1.0;
    int32_t side = -1;
    PointSurfaceDistance(view, c.p, normals, distance, side);
    EXPECT_NEAR(distance, c.distance, 1e-12) << c.p[0] << "," << c.p[1] << "," << c.p[2];
    EXPECT_EQ(side, c.side) << c.p[0] << "," << c.p[1] << "," << c.p[2];
  }
}

// A line is a point followed by a direction, and t is measured from that point, so z = 0 and z = 1
// lie at -0.5 and 0.5, the smaller first. The centre of a square side lies on the diagonal its two
// triangles share, so a crossing on a common edge must be neither missed nor counted twice.
TEST_F(CubeSurface, LineThroughTheCentreMeetsItTwice) {
  const double line[6] = {0.5, 0.5, 0.5, 0.0, 0.0, 1.0};
  double a[3], b[3], t1 = 0.0, t2 = 0.0;
  EXPECT_EQ(IntersectLineSurface(view, line, a, b, t1, t2), 2);
  EXPECT_NEAR(t1, -0.5, 1e-12);
  EXPECT_NEAR(t2, 0.5, 1e-12);
  EXPECT_NEAR(a[2], 0.0, 1e-12);
  EXPECT_NEAR(b[2], 1.0, 1e-12);
  const double miss[6] = {3.0, 3.0, 0.0, 0.0, 0.0, 1.0};
  EXPECT_EQ(IntersectLineSurface(view, miss, a, b, t1, t2), 0);
}

// A line through the centre of the cube [0, a]^3 along each axis meets the
// faces at a/2 on either side of the centre, whatever a: at 1e100 the
// squares of the faces' normals (a^4) would overflow, at 1e-100 vanish.
TEST(SurfaceGeometry, ALineMeetsACubeOfAnyMagnitudeTwice) {
  test::ScriptedBackend shell;
  // At 1e200 even the product of two edges (1e400) exceeds the range of a double, and at 1e-200 it
  // vanishes, so scaling only the finished normal would come too late.
  for (const double a : {1.0, 1e100, 1e200, 1e-100, 1e-200}) {
    const std::vector<std::byte> block = test::CubeSurfaceBlock(0.0, a);
    const DomainSurfaceView view = DomainSurfaceView::Of(block.data(), static_cast<int64_t>(block.size()));
    for (int32_t axis = 0; axis < 3; ++axis) {
      double line[6] = {a / 2, a / 2, a / 2, 0.0, 0.0, 0.0};
      line[3 + axis] = 1.0;
      double p1[3], p2[3], t1 = 0.0, t2 = 0.0;
      ASSERT_EQ(IntersectLineSurface(view, line, p1, p2, t1, t2), 2) << a << " axis " << axis;
      // The direction has length 1, so t is a length of the order of a. Dividing by a lets one
      // tolerance serve all the magnitudes.
      EXPECT_NEAR(t1 / a, -0.5, 1e-12) << a << " axis " << axis;
      EXPECT_NEAR(t2 / a, 0.5, 1e-12) << a << " axis " << axis;
      EXPECT_NEAR(p1[axis] / a, 0.0, 1e-12) << a << " axis " << axis;
      EXPECT_NEAR(p2[axis] / a, 1.0, 1e-12) << a << " axis " << axis;
      EXPECT_NEAR(p2[(axis + 1) % 3] / a, 0.5, 1e-12) << a << " axis " << axis;
    }
  }
}

TEST(SurfaceGeometry, OpenSurfaceIsFatalAndSmallSurfacesAreSkipped) {
  test::ScriptedBackend shell;
  // Without one triangle, its three edges each have a face on one side only.
  std::vector<std::byte> open = CubeBlock(1);
  const DomainSurfaceView view = DomainSurfaceView::Of(open.data(), static_cast<int64_t>(open.size()));
  MemBlock normals = 0;
  try {
    SuperficieExEx(view, normals);
    ADD_FAILURE() << "an unpaired edge was accepted";
  } catch (const test::FatalErrorException& e) {
    EXPECT_EQ(e.identifier, "SuperficieExEx");
  }
  // The error may come after the block was allocated, so the handle decides whether there is
  // anything to free.
  if (normals != 0) Deallocate(normals);

  // Four faces are too few to be treated as a surface: though edges are unpaired here too, no
  // fatal error is raised and the handle stays 0.
  std::vector<std::byte> four = CubeBlock(8);
  const DomainSurfaceView small = DomainSurfaceView::Of(four.data(), static_cast<int64_t>(four.size()));
  MemBlock none = 0;
  SuperficieExEx(small, none);
  EXPECT_EQ(none, 0u);
  // The 7 and the 9 are markers: the query must set the side to 0, meaning no answer, and leave
  // the distance as it was.
  double distance = 7.0, p[3] = {0, 0, 0}, a[3], b[3], t1, t2;
  int32_t side = 9;
  PointSurfaceDistance(small, p, none, distance, side);
  EXPECT_EQ(side, 0);
  EXPECT_EQ(distance, 7.0);
  const double line[6] = {0.5, 0.5, 0.5, 0, 0, 1};
  EXPECT_EQ(IntersectLineSurface(small, line, a, b, t1, t2), 0);

  // A block too short for its counts, or naming a vertex it does not hold, gives an empty view.
  EXPECT_EQ(DomainSurfaceView::Of(open.data(), 100).faceCount, 0);
  std::vector<std::byte> bad = CubeBlock();
  const int32_t nine = 9;
  // The block ends with the last corner index of the last face. Nine is one past the cube's eight
  // vertices.
  std::memcpy(bad.data() + bad.size() - 4, &nine, 4);
  EXPECT_EQ(DomainSurfaceView::Of(bad.data(), static_cast<int64_t>(bad.size())).faceCount, 0);
}

TEST(SurfaceGeometry, VectorHelpers) {
  double u[3];
  const double zero[3] = {0, 0, 0};
  // A zero vector has no direction; the result is the x axis rather than a division by zero.
  Normalize3(zero, u);
  EXPECT_EQ(u[0], 1.0);
  EXPECT_EQ(u[1], 0.0);
  EXPECT_EQ(u[2], 0.0);
  const double x[3] = {2, 0, 0}, y[3] = {0, 3, 0};
  double c[3], len = 0.0;
  // The last argument chooses the raw product (0) or the unit vector (1); the length returned here
  // is that of the raw product, 2 · 3 = 6.
  CrossProduct(x, y, c, len, 0);
  EXPECT_EQ(len, 6.0);
  EXPECT_EQ(c[2], 6.0);
  CrossProduct(x, y, c, len, 1);
  EXPECT_EQ(c[2], 1.0);
  // Parallel vectors give a zero vector even when a unit one is asked for, unlike Normalize3, so
  // callers can detect them by the zero length.
  CrossProduct(x, x, c, len, 1);
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(c[0], 0.0);
  const double v[3] = {3, 4, 12};
  EXPECT_EQ(Norm3(v), 13.0);

  const double plane[6] = {0, 0, 2, 0, 0, 1};
  // The direction is not normalised: z = 4t reaches the plane z = 2 at t = 0.5, not at the
  // distance 2.
  const double line[6] = {1, 1, 0, 0, 0, 4};
  double p[3], t = 0.0;
  EXPECT_EQ(IntersectLinePlane(plane, line, p, t), 1);
  EXPECT_EQ(t, 0.5);
  EXPECT_EQ(p[2], 2.0);
  const double parallel[6] = {1, 1, 0, 1, 0, 0};
  EXPECT_EQ(IntersectLinePlane(plane, parallel, p, t), 0);

  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, cc[3] = {0, 1, 0};
  int32_t flag = 0;
  const double in[3] = {0.2, 0.2, 5.0}, edge[3] = {0.5, 0.0, 0.0}, out[3] = {1.0, 1.0, 0.0};
  PointInTriangle(a, b, cc, in, flag);
  EXPECT_EQ(flag, 1) << "the projection counts";
  PointInTriangle(a, b, cc, edge, flag);
  EXPECT_EQ(flag, 0) << "strictly inside only";
  PointInTriangle(a, b, cc, out, flag);
  EXPECT_EQ(flag, 0);
  PointInTriangle(a, b, b, in, flag);
  EXPECT_EQ(flag, 0) << "a degenerate triangle";

  // A unit square in z = 0 as one quadrilateral face.
  const double verts[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const int32_t faces[4] = {1, 2, 3, 4};
  double n[3];
  MeshFaceNormal(verts, faces, 4, 1, n);
  EXPECT_NEAR(n[2], 1.0, 1e-15);
}

// The distance index answers as PointSurfaceDistance does, bit for bit:
// over a closed surface of 20 rings of 30 points on an ellipsoid, for points
// scattered through and around it, on its vertices, edge midpoints and face
// centroids, and just off the faces on either side; and for the cube's cases.
TEST(SurfaceGeometry, DistanceIndexAgreesBitForBit) {
  test::ScriptedBackend shell;
  const int32_t levels = 20, d = 30;
  std::vector<double> points, z;
  for (int32_t r = 0; r < levels; ++r) {
    // The rings stop at t = ±0.95 because at ±1 the radius factor s is 0 and a whole ring would
    // collapse into one point. The two poles are appended after the rings instead.
    const double t = -0.95 + 1.9 * r / (levels - 1);
    z.push_back(2.0 * t);
    for (int32_t k = 0; k < d; ++k) {
      // Odd rings are turned by 0.3 of a step (3.6°), so the points of neighbouring rings do not
      // line up.
      const double phi = 6.283185307179586 * (k + 0.3 * (r % 2)) / d, s = std::sqrt(1 - t * t);
      points.push_back(3.0 * s * std::cos(phi));
      points.push_back(1.5 * s * std::sin(phi));
    }
  }
  points.insert(points.end(), {0.0, 0.0, 0.0, 0.0});
  z.insert(z.end(), {-2.0, 2.0});
  MemBlock block = 0;
  int32_t size = 0;
  BuildDomainSurface(block, points.data(), z.data(), d, levels, size);
  const DomainSurfaceView view = DomainSurfaceView::Of(BlockData(block), size);
  MemBlock normals = 0;
  SuperficieExEx(view, normals);

  std::vector<std::vector<double>> queries;
  uint64_t seed = 12345;
  auto next = [&seed] {
    // The unsigned product wraps by definition and the seed is fixed, so each run draws the same
    // points. The shift leaves 53 bits, which a double holds exactly, and the division by 2^53
    // brings them into [0, 1).
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  // The box reaches past the half axes 3, 1.5 and 2, so points fall on both sides of the surface.
  for (int32_t i = 0; i < 200; ++i) queries.push_back({8 * next() - 4, 5 * next() - 2.5, 6 * next() - 3});
  const SurfaceNormals n = SurfaceNormals::Of(normals, view.faceCount, view.vertexCount);
  for (int32_t i = 1; i <= view.faceCount; i += 13) {
    double a[3], b[3], c[3];
    view.FaceCorners(i, a, b, c);
    // At a vertex or an edge midpoint several faces are equally near, so the index has to settle
    // ties just as the plain search does.
    queries.push_back({a[0], a[1], a[2]});
    queries.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
    for (const double off : {0.0, 1e-3, -1e-3, 0.3}) {
      std::vector<double> q(3);
      for (int k = 0; k < 3; ++k) q[k] = (a[k] + b[k] + c[k]) / 3 + off * n.faceNormals[3 * (i - 1) + k];
      queries.push_back(q);
    }
  }
  const SurfaceDistanceIndex index(view, normals);
  int32_t outside = 0;
  for (const std::vector<double>& q : queries) {
    // The starting values differ between the two calls, so outputs left unwritten by both could
    // not pass as equal.
    double plain = -1.0, fast = -2.0;
    int32_t plainSide = -1, fastSide = -2;
    PointSurfaceDistance(view, q.data(), normals, plain, plainSide);
    index.Distance(q.data(), fast, fastSide);
    // Comparing bytes is stricter than ==, which would let 0.0 match -0.0.
    ASSERT_EQ(std::memcmp(&plain, &fast, sizeof plain), 0) << q[0] << "," << q[1] << "," << q[2];
    ASSERT_EQ(plainSide, fastSide) << q[0] << "," << q[1] << "," << q[2];
    outside += plainSide == 2 ? 1 : 0;
  }
  // More than 50 points must lie on each side, or the agreement would say little about one of
  // them.
  EXPECT_GT(outside, 50);
  EXPECT_LT(outside, static_cast<int32_t>(queries.size()) - 50);
  Deallocate(normals);
  Deallocate(block);
}

// Here the index meets distances worked out by hand, so an error it shared with the plain search
// would still show.
TEST_F(CubeSurface, DistanceIndexOfTheCube) {
  const SurfaceDistanceIndex index(view, normals);
  const double points[5][3] = {{0.5, 0.5, 0.5}, {0.5, 0.5, 2.0}, {2, 2, 2}, {0.5, 2, 2}, {0.25, 0.5, 1.0}};
  const double distances[5] = {0.5, 1.0, std::sqrt(3.0), std::sqrt(2.0), 0.0};
  const int32_t sides[5] = {1, 2, 2, 2, 1};
  for (int32_t i = 0; i < 5; ++i) {
    double distance = -1.0;
    int32_t side = -1;
    index.Distance(points[i], distance, side);
    EXPECT_NEAR(distance, distances[i], 1e-12) << i;
    EXPECT_EQ(side, sides[i]) << i;
  }
}
}  // namespace
}  // namespace ek
