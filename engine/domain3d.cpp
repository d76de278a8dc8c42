#include "engine/domain3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "engine/geometry.h"
#include "store/scoped_block.h"
#include "engine/workers.h"

namespace ek {
namespace {

// Rays whose angle lies this close to an edge's angular span are tried
// against the edge as well; the intersection test itself decides.
constexpr double kAngleSlack = 1e-9;

// From this many points of all levels on, the levels are resampled on the
// engine's workers.
constexpr int64_t kManyPoints = 10000;

void WriteI32(std::byte* p, int64_t index, int32_t value) { std::memcpy(p + 4 * index, &value, 4); }

// One candidate crossing of ray o with edge k: kept when it lies on the edge
// (0 ≤ t ≤ 1) ahead of the centre (u > 0) and nearer than the best so far.
void TryEdge(const Vertex& a, const Vertex& b, double cx, double cy, double fx, double fy, double& best,
             Vertex& point, bool& found) {
  double t = 0.0, u = 0.0;
  int32_t flag = 0;
  IntersectSegments(a.x, a.y, b.x, b.y, cx, cy, fx, fy, t, u, flag);
  if (flag == 0 || t < 0.0 || t > 1.0 || !(u > 0.0)) return;
  const Vertex x{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  const double distance = std::hypot(x.x - cx, x.y - cy);
  if (distance < best) {
    best = distance;
    point = x;
    found = true;
  }
}

}  // namespace

bool ResampleLevelOnRays(double* points, int32_t count) {
  if (count < 3) return false;
  // A point at no finite place has no angle seen from any centre: the curve is left as it is.
  for (int32_t i = 0; i < 2 * count; ++i) {
    if (!std::isfinite(points[i])) return false;
  }
  ScopedBlock curveBlock(int64_t{count} * static_cast<int64_t>(sizeof(Vertex)));
  Vertex* curve = curveBlock.As<Vertex>();
  std::memcpy(curve, points, static_cast<size_t>(count) * sizeof(Vertex));

  double a = 0.0, sx = 0.0, sy = 0.0, jxx = 0.0, jxy = 0.0, jyy = 0.0;
  PolygonIntegrals(a, sx, sy, jxx, jxy, jyy, curve, count);
  if (a == 0.0) return false;
  // A centre on the curve itself does not count as inside: from there the
  // rays that leave the curve would meet no edge at all.
  auto inside = [&](double x, double y) {
    double distance = 0.0;
    int32_t side = 0;
    PointPolygonDistance(curve, count, x, y, distance, side);
    return side == 1 && distance > 0.0;
  };
  double cx = sx / a, cy = sy / a;
  if (!inside(cx, cy)) {
    if (!inside(0.0, 0.0)) return false;
    cx = cy = 0.0;
  }
  const double r = std::sqrt(std::fabs(a));

  // The rays: unit directions, the best distance along each and its point.
  ScopedBlock rayBlock(int64_t{count} * 2 * static_cast<int64_t>(sizeof(double)));
  double* dir = rayBlock.As<double>();
  ScopedBlock bestBlock(int64_t{count} * static_cast<int64_t>(sizeof(double)));
  double* best = bestBlock.As<double>();
  ScopedBlock foundBlock(int64_t{count});
  bool* found = foundBlock.As<bool>();
  ScopedBlock newBlock(int64_t{count} * static_cast<int64_t>(sizeof(Vertex)));
  Vertex* fresh = newBlock.As<Vertex>();
  const double step = kTwoPi / count;
  for (int32_t o = 0; o < count; ++o) {
    const double phi = o * step;
    dir[2 * o] = std::cos(phi);
    dir[2 * o + 1] = std::sin(phi);
    best[o] = std::numeric_limits<double>::infinity();
    fresh[o] = curve[o];
  }

  // Each edge is tried only against the rays within the angle it spans seen
  // from the centre: a crossing of a ray with an edge lies in that span. An
  // edge with an end at the centre spans no definite angle and meets every ray.
  auto tryRay = [&](int32_t k, int32_t o) {
    const Vertex& p = curve[k];
    const Vertex& q = curve[k + 1 < count ? k + 1 : 0];
    TryEdge(p, q, cx, cy, cx + r * dir[2 * o], cy + r * dir[2 * o + 1], best[o], fresh[o], found[o]);
  };
  for (int32_t k = 0; k < count; ++k) {
    const Vertex& p = curve[k];
    const Vertex& q = curve[k + 1 < count ? k + 1 : 0];
    const double ax = p.x - cx, ay = p.y - cy, bx = q.x - cx, by = q.y - cy;
    if ((ax == 0.0 && ay == 0.0) || (bx == 0.0 && by == 0.0)) {
      for (int32_t o = 0; o < count; ++o) tryRay(k, o);
      continue;
    }
    const double start = std::atan2(ay, ax);
    const double span = std::atan2(ax * by - ay * bx, ax * bx + ay * by);  // (−π, π]
    if (!std::isfinite(start) || !std::isfinite(span)) {
      // Coordinates so large that their products overflow span no angle
      // that can be told: the edge is tried against every ray.
      for (int32_t o = 0; o < count; ++o) tryRay(k, o);
      continue;
    }
    const double lo = (span < 0.0 ? start + span : start) - kAngleSlack;
    const double hi = (span < 0.0 ? start : start + span) + kAngleSlack;
    const auto first = static_cast<int64_t>(std::ceil(lo / step));
    auto last = static_cast<int64_t>(std::floor(hi / step));
    if (last - first + 1 > count) last = first + count - 1;
    for (int64_t i = first; i <= last; ++i) {
      const auto o = static_cast<int32_t>(((i % count) + count) % count);
      tryRay(k, o);
    }
  }

  // A ray that met no edge (with the centre inside, only by rounding at a
  // vertex) takes the vertex nearest its line ahead of the centre.
  for (int32_t o = 0; o < count; ++o) {
    if (found[o]) continue;
    const double c = dir[2 * o], s = dir[2 * o + 1];
    double nearest = 1e100;
    for (int32_t k = 0; k < count; ++k) {
      const Vertex& v = curve[k];
      if ((v.x - cx) * c + (v.y - cy) * s < 0.0) continue;
      const double off = std::fabs(s * (cx - v.x) - c * (cy - v.y));
      if (off < nearest) {
        nearest = off;
        fresh[o] = v;
      }
    }
  }
  std::memcpy(points, fresh, static_cast<size_t>(count) * sizeof(Vertex));
  return true;
}

namespace {

// The bytes of the surface of d points on each of the levels and its two
// poles (0 when there is no surface or it is too large for a block).
int32_t SurfaceBytes(int32_t d, int32_t levels) {
  if (d < 1 || levels < 1) return 0;
  const int64_t v = int64_t{d} * levels + 2;
  const int64_t f = int64_t{2} * d * levels;
  const int64_t bytes = 8 + 24 * v + 16 * f;
  return bytes > std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(bytes);
}

// Writes the surface into p, SurfaceBytes(d, levels) bytes: ring by ring
// (its vertices and the faces up to the next ring), then the poles and the
// caps, each part on its own, spread over the workers given.
void WriteDomainSurface(std::byte* p, const double* points, const double* z, int32_t d, int32_t levels,
                        int32_t workers) {
  const int64_t v = int64_t{d} * levels + 2;
  const int64_t f = int64_t{2} * d * levels;
  WriteI32(p, 0, static_cast<int32_t>(v));
  WriteI32(p, 1, static_cast<int32_t>(f));
  std::byte* vertices = p + 8;
  std::byte* sizes = vertices + 24 * v;
  std::byte* faces = sizes + 4 * f;
  auto vertex = [&](int64_t i) {
    const int64_t ring = i < v - 2 ? i / d : levels + (i - (v - 2));
    const double xyz[3] = {points[2 * i], points[2 * i + 1], z[ring]};
    std::memcpy(vertices + 24 * i, xyz, sizeof xyz);
  };
  // Face n (0-based) a, b, c.
  auto face = [&](int64_t n, int64_t a, int64_t b, int64_t c) {
    WriteI32(sizes, n, 3);
    WriteI32(faces, 3 * n, static_cast<int32_t>(a));
    WriteI32(faces, 3 * n + 1, static_cast<int32_t>(b));
    WriteI32(faces, 3 * n + 2, static_cast<int32_t>(c));
  };
  // Vertex number (1-based) of point k of ring r, k taken round the ring.
  auto at = [d](int64_t r, int64_t k) { return r * d + (k % d) + 1; };
  ParallelFor(levels + 1, workers, [&](int32_t, int32_t r) {
    if (r < levels) {
      for (int64_t k = 0; k < d; ++k) vertex(int64_t{r} * d + k);
      if (r + 1 < levels) {
        for (int64_t k = 0; k < d; ++k) {
          const int64_t n = 2 * (int64_t{r} * d + k);
          face(n, at(r, k), at(r, k + 1), at(r + 1, k));
          face(n + 1, at(r, k + 1), at(r + 1, k + 1), at(r + 1, k));
        }
      }
      return;
    }
    // The poles, the bottom cap and the top cap.
    vertex(v - 2);
    vertex(v - 1);
    const int64_t bottom = v - 1, top = v, caps = int64_t{2} * d * (levels - 1);
    for (int64_t k = 0; k < d; ++k) face(caps + k, bottom, at(0, k + 1), at(0, k));
    for (int64_t k = 0; k < d; ++k) face(caps + d + k, at(levels - 1, k), at(levels - 1, k + 1), top);
  });
}

}  // namespace

void BuildDomainSurface(MemBlock& block, const double* points, const double* z, int32_t d, int32_t levels,
                        int32_t& size) {
  size = 0;
  if (block != 0) Deallocate(block);
  const int32_t bytes = SurfaceBytes(d, levels);
  if (bytes == 0) return;
  AllocateUninitialised(block, bytes);
  WriteDomainSurface(BlockData(block), points, z, d, levels, 1);
  size = bytes;
}

bool ComputeDomain3DSurface(const DomainPoint* rows, int32_t levels, int32_t d, const double* levelN,
                            const double* poles, double xb, double yb, DomainSurfaceResult& surface) {
  if (levels < 1 || d < 3) return false;  // rings of fewer points close no surface that can be measured
  const int64_t vertexCount = int64_t{d} * levels + 2;
  ScopedBlock pointBlock;
  auto* points = static_cast<double*>(pointBlock.Unset(static_cast<int32_t>(vertexCount * 2 * 8)));
  ScopedBlock zBlock((int64_t{levels} + 2) * static_cast<int64_t>(sizeof(double)));
  double* z = zBlock.As<double>();
  for (int32_t r = 0; r < levels; ++r) z[r] = levelN[r];
  for (int32_t i = 0; i < 2; ++i) {
    const double* pole = poles + 3 * i;  // N, Mx, My
    points[2 * (vertexCount - 2 + i)] = pole[1] - pole[0] * xb;
    points[2 * (vertexCount - 2 + i) + 1] = pole[2] - pole[0] * yb;
    z[levels + i] = pole[0];
  }

  // The surface is written into a block of its own that then becomes
  // packet 6201 as it stands (a large one on the workers); the pages of a
  // large one are taken on the workers, a huge page each, beside the
  // levels' resampling below.
  const int32_t bytes = SurfaceBytes(d, levels);
  if (bytes == 0) return false;
  auto* surfaceBytes = static_cast<std::byte*>(surface.block.Unset(bytes));

  // Each level on its own: its points, resampled, and the least and
  // greatest x and y among them; on the engine's workers when there are
  // many points.
  struct LevelReach {
    double xmin, xmax, ymin, ymax;
    bool finite;
  };
  ScopedBlock reachBlock(int64_t{levels} * static_cast<int64_t>(sizeof(LevelReach)));
  auto* reach = reachBlock.As<LevelReach>();
  const int32_t workers = int64_t{levels} * d >= kManyPoints ? WorkersFor(levels) : 1;
  const std::function<void(int32_t, int32_t)> resample = [&](int32_t, int32_t r) {
    double* level = points + 2 * int64_t{r} * d;
    const double n = levelN[r];
    for (int32_t k = 0; k < d; ++k) {
      const DomainPoint& row = rows[int64_t{r} * d + k];
      level[2 * k] = row.mx - n * xb;
      level[2 * k + 1] = row.my - n * yb;
    }
    ResampleLevelOnRays(level, d);
    LevelReach& e = reach[r];
    e.finite = std::all_of(level, level + 2 * d, [](double x) { return std::isfinite(x); });
    MinMaxStrided(level, e.xmin, e.xmax, d, 16);
    MinMaxStrided(level + 1, e.ymin, e.ymax, d, 16);
  };
  if (workers > 1) {
    PrefaultBeside({{surfaceBytes, bytes}}, levels, workers, resample);
  } else {
    ParallelFor(levels, 1, resample);
  }

  // The extremes over all the points, as one pass over them in order finds
  // them: with every point finite, the extremes of each level, each found in
  // order, then taken level by level in order, and the poles last, are the
  // same; otherwise the one pass itself.
  DomainSurfaceExtent& extent = surface.extent;
  extent = DomainSurfaceExtent{};
  if (std::all_of(reach, reach + levels, [](const LevelReach& e) { return e.finite; })) {
    extent.xmin = reach[0].xmin;
    extent.xmax = reach[0].xmax;
    extent.ymin = reach[0].ymin;
    extent.ymax = reach[0].ymax;
    auto take = [](double& least, double& greatest, double low, double high) {
      if (low < least) least = low;
      if (high > greatest) greatest = high;
    };
    for (int32_t r = 1; r < levels; ++r) {
      take(extent.xmin, extent.xmax, reach[r].xmin, reach[r].xmax);
      take(extent.ymin, extent.ymax, reach[r].ymin, reach[r].ymax);
    }
    for (int64_t i = vertexCount - 2; i < vertexCount; ++i) {
      take(extent.xmin, extent.xmax, points[2 * i], points[2 * i]);
      take(extent.ymin, extent.ymax, points[2 * i + 1], points[2 * i + 1]);
    }
  } else {
    MinMaxStrided(points, extent.xmin, extent.xmax, static_cast<int32_t>(vertexCount), 16);
    MinMaxStrided(points + 1, extent.ymin, extent.ymax, static_cast<int32_t>(vertexCount), 16);
  }
  MinMaxStrided(z, extent.zmin, extent.zmax, levels + 2, 8);
  const double moments = std::fmax(extent.xmax - extent.xmin, extent.ymax - extent.ymin);
  extent.factor = extent.zmax == extent.zmin ? 1.0 : moments / (extent.zmax - extent.zmin);
  for (int32_t i = 0; i < levels + 2; ++i) z[i] *= extent.factor;
  extent.zmin *= extent.factor;
  extent.zmax *= extent.factor;

  WriteDomainSurface(surfaceBytes, points, z, d, levels, workers);
  surface.size = bytes;
  surface.ringPoints = d;
  return true;
}

}  // namespace ek
