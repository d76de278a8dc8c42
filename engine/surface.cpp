#include "engine/surface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "store/scoped_block.h"
#include "engine/workers.h"
#include "bridge/fatal_error.h"

namespace ek {
namespace {

double ReadF64(const std::byte* p, int64_t index) {
  double v = 0.0;
  std::memcpy(&v, p + index * 8, 8);
  return v;
}

int32_t ReadI32(const std::byte* p, int64_t index) {
  int32_t v = 0;
  std::memcpy(&v, p + index * 4, 4);
  return v;
}

void Sub(const double a[3], const double b[3], double out[3]) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The centroid of a triangle.
void Centroid(const double a[3], const double b[3], const double c[3], double g[3]) {
  for (int i = 0; i < 3; ++i) g[i] = (a[i] + b[i] + c[i]) / 3.0;
}

// The sum over the edges Vk -> Vk+1 of (Vk+1 - Vk) x (G - Vk). With
// skipZero set, products of zero length are left out of the sum; the count of
// zero products is returned either way.
int32_t EdgeCrossSum(const double* const corners[], int32_t q, const double g[3], double sum[3], bool skipZero) {
  sum[0] = sum[1] = sum[2] = 0.0;
  int32_t zeros = 0;
  for (int32_t k = 0; k < q; ++k) {
    const double* a = corners[k];
    const double* b = corners[(k + 1) % q];
    double e[3], r[3], c[3], len = 0.0;
    Sub(b, a, e);
    Sub(g, a, r);
    CrossProduct(e, r, c, len, 0);
    if (len == 0.0) {
      ++zeros;
      if (skipZero) continue;
    }
    for (int i = 0; i < 3; ++i) sum[i] += c[i];
  }
  return zeros;
}

// The triangle enlarged about its centroid by the factor (V' = V + (V - G)·f).
void Enlarge(const double g[3], double f, double v[3]) {
  for (int i = 0; i < 3; ++i) v[i] += (v[i] - g[i]) * f;
}

// The neighbours by scanning: for each edge a -> b of face d whose entry is
// still 0, the first other face j that has the edge b -> a; j becomes the
// neighbour of d across that edge and d the neighbour of j across its
// matching edge. An edge without such a face is fatal.
void PairEdgesByScan(const DomainSurfaceView& surface, int32_t* neighbours) {
  const int32_t f = surface.faceCount;
  for (int32_t d = 1; d <= f; ++d) {
    for (int32_t k = 0; k < 3; ++k) {
      if (neighbours[3 * int64_t{d - 1} + k] != 0) continue;
      const int32_t a = surface.FaceVertex(d, k);
      const int32_t b = surface.FaceVertex(d, (k + 1) % 3);
      bool paired = false;
      for (int32_t j = 1; j <= f && !paired; ++j) {
        if (j == d) continue;
        for (int32_t m = 0; m < 3; ++m) {
          if (surface.FaceVertex(j, m) == b && surface.FaceVertex(j, (m + 1) % 3) == a) {
            neighbours[3 * int64_t{d - 1} + k] = j;
            neighbours[3 * int64_t{j - 1} + m] = d;
            paired = true;
            break;
          }
        }
      }
      if (!paired) FatalError("SuperficieExEx");
    }
  }
}

}  // namespace

// ---- the surface block -----------------------------------------------------------

DomainSurfaceView DomainSurfaceView::Of(const void* block, int64_t bytes) {
  DomainSurfaceView view;
  if (block == nullptr || bytes < 8) return view;
  const auto* p = static_cast<const std::byte*>(block);
  const int32_t v = ReadI32(p, 0);
  const int32_t f = ReadI32(p, 1);
  if (v < 0 || f < 0 || BlockBytes(v, f) > bytes) return view;
  view.vertexCount = v;
  view.faceCount = f;
  view.vertices = p + 8;
  view.faceSizes = view.vertices + 24 * int64_t{v};
  view.faces = view.faceSizes + 4 * int64_t{f};
  // Every vertex number must name a vertex of the block: checked in
  // stretches, on the engine's workers for a large surface.
  constexpr int64_t kPerTask = 3 * 4096;
  const int64_t numbers = 3 * int64_t{f};
  const auto tasks = static_cast<int32_t>((numbers + kPerTask - 1) / kPerTask);
  std::atomic<bool> named{true};
  ParallelFor(tasks, tasks > 1 ? WorkersFor(tasks) : 1, [&](int32_t, int32_t t) {
    for (int64_t i = t * kPerTask; i < numbers && i < (t + 1) * kPerTask; ++i) {
      const int32_t n = ReadI32(view.faces, i);
      if (n < 1 || n > v) {
        named.store(false, std::memory_order_relaxed);
        return;
      }
    }
  });
  return named.load() ? view : DomainSurfaceView{};
}

void DomainSurfaceView::Vertex(int32_t index1, double out[3]) const {
  const int64_t base = 3 * int64_t{index1 - 1};
  for (int i = 0; i < 3; ++i) out[i] = ReadF64(vertices, base + i);
}

int32_t DomainSurfaceView::FaceVertex(int32_t face1, int32_t corner0) const {
  return ReadI32(faces, 3 * int64_t{face1 - 1} + corner0);
}

void DomainSurfaceView::FaceCorners(int32_t face1, double a[3], double b[3], double c[3]) const {
  Vertex(FaceVertex(face1, 0), a);
  Vertex(FaceVertex(face1, 1), b);
  Vertex(FaceVertex(face1, 2), c);
}

SurfaceNormals SurfaceNormals::Of(MemBlock block, int32_t faceCount, int32_t vertexCount) {
  SurfaceNormals n;
  std::byte* p = BlockData(block);
  if (p == nullptr) return n;
  n.faceNormals = reinterpret_cast<const double*>(p);
  n.vertexNormals = n.faceNormals + 3 * int64_t{faceCount};
  n.neighbours = reinterpret_cast<const int32_t*>(n.vertexNormals + 3 * int64_t{vertexCount});
  return n;
}

// ---- vector helpers ---------------------------------------------------------------

void CrossProduct(const double a[3], const double b[3], double c[3], double& length, int32_t flag) {
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  length = std::sqrt(x * x + y * y + z * z);
  c[0] = x;
  c[1] = y;
  c[2] = z;
  if (flag == 1 && length != 0.0) {
    c[0] /= length;
    c[1] /= length;
    c[2] /= length;
  }
}

double Norm3(const double v[3]) { return std::sqrt(Dot(v, v)); }

void Normalize3(const double v[3], double u[3]) {
  const double n = Norm3(v);
  if (n == 0.0) {
    u[0] = 1.0;
    u[1] = 0.0;
    u[2] = 0.0;
    return;
  }
  u[0] = v[0] / n;
  u[1] = v[1] / n;
  u[2] = v[2] / n;
}

int32_t IntersectLinePlane(const double plane[6], const double line[6], double point[3], double& t) {
  const double* p0 = plane;
  const double* n = plane + 3;
  const double* q = line;
  const double* d = line + 3;
  const double g = Dot(n, d);
  if (g == 0.0) return 0;
  double r[3];
  Sub(p0, q, r);
  t = Dot(n, r) / g;
  for (int i = 0; i < 3; ++i) point[i] = q[i] + t * d[i];
  return 1;
}

void PointInTriangle(const double a[3], const double b[3], const double c[3], const double p[3], int32_t& flag) {
  flag = 0;
  const double* corners[3] = {a, b, c};
  double g[3], sum[3], normal[3];
  Centroid(a, b, c, g);
  if (EdgeCrossSum(corners, 3, g, sum, false) > 0) return;
  Normalize3(sum, normal);
  for (int32_t k = 0; k < 3; ++k) {
    const double* v0 = corners[k];
    const double* v1 = corners[(k + 1) % 3];
    double e[3], r[3], cr[3], len = 0.0;
    Sub(v1, v0, e);
    Sub(p, v0, r);
    CrossProduct(e, r, cr, len, 1);
    if (Dot(normal, cr) <= 0.0) return;
  }
  flag = 1;
}

void MeshFaceNormal(const double* vertices, const int32_t* faces, int32_t q, int32_t p, double normal[3]) {
  if (q < 3 || q > 64 || p < 1) FatalError("MeshFaceNormal");
  const double* corners[64];
  double g[3] = {0.0, 0.0, 0.0};
  for (int32_t k = 0; k < q; ++k) {
    corners[k] = vertices + 3 * int64_t{faces[int64_t{p - 1} * q + k] - 1};
    for (int i = 0; i < 3; ++i) g[i] += corners[k][i] / q;
  }
  double sum[3];
  EdgeCrossSum(corners, q, g, sum, false);
  Normalize3(sum, normal);
}

// ---- normals and neighbours -----------------------------------------------------

void SuperficieExEx(const DomainSurfaceView& surface, MemBlock& block) {
  const int32_t f = surface.faceCount;
  const int32_t v = surface.vertexCount;
  if (f <= 4) return;
  const int64_t bytes = 24 * int64_t{f} + 24 * int64_t{v} + 12 * int64_t{f};
  if (bytes > INT32_MAX) FatalError("SuperficieExEx");
  // Every byte is written below. The faces at each vertex are listed by
  // (vertex, slot), slot = 3·(face − 1) + corner, with the vertex at the
  // other end of the edge that leaves it there: first[a] .. first[a + 1] − 1
  // are the entries of vertex a.
  struct OutEdge {
    int32_t end;
    int32_t slot;
  };
  if (block != 0) Deallocate(block);
  AllocateUninitialised(block, static_cast<int32_t>(bytes));
  auto* faceNormals = BlockAs<double>(block);
  double* vertexNormals = faceNormals + 3 * int64_t{f};
  auto* neighbours = reinterpret_cast<int32_t*>(vertexNormals + 3 * int64_t{v});
  ScopedBlock outBlock;
  auto* out = static_cast<OutEdge*>(outBlock.Unset(static_cast<int32_t>(3 * int64_t{f} * 8)));
  ScopedBlock firstBlock;
  auto* first = static_cast<int32_t*>(firstBlock.Unset(static_cast<int32_t>((int64_t{v} + 2) * 4)));
  ScopedBlock fillBlock;
  auto* fill = static_cast<int32_t*>(fillBlock.Unset(static_cast<int32_t>((int64_t{v} + 1) * 4)));

  // Each step works in stretches of faces or of vertices on the engine's
  // workers (for a large surface), each stretch on its own, so that what it
  // writes is the same on any number of threads. The pages of the blocks of
  // a large surface are taken on the workers beside the step before the
  // one that fills them, a stretch each.
  constexpr int32_t kPerTask = 4096;
  const int32_t faceTasks = (f + kPerTask - 1) / kPerTask;
  const int32_t vertexTasks = (v + kPerTask - 1) / kPerTask;
  auto spread = [](int32_t tasks) { return tasks > 1 ? WorkersFor(tasks) : 1; };
  // A count that the threads of the steps over the faces share, raised by
  // one; its value before. Where one thread does them all, a plain count.
  const bool shared = spread(faceTasks) > 1;
  auto Count = [shared](int32_t& count) {
    return shared ? std::atomic_ref<int32_t>(count).fetch_add(1, std::memory_order_relaxed) : count++;
  };
  auto overFaces = [&](auto&& body, std::initializer_list<FreshBytes> beside = {}) {
    PrefaultBeside(beside, faceTasks, spread(faceTasks), [&](int32_t, int32_t t) {
      for (int32_t i = t * kPerTask + 1; i <= f && i <= (t + 1) * kPerTask; ++i) body(i);
    });
  };
  // Vertices a = 0 .. v + 1 (the counts of first[] reach v + 1).
  auto overVertices = [&](int32_t last, auto&& body, std::initializer_list<FreshBytes> beside = {}) {
    const int32_t tasks = (last + kPerTask) / kPerTask;
    PrefaultBeside(beside, tasks, spread(tasks), [&](int32_t, int32_t t) {
      for (int32_t a = t * kPerTask; a <= last && a < (t + 1) * kPerTask; ++a) body(a, t);
    });
  };

  // The counts of each vertex's entries cleared (the face normals' pages
  // taken beside); then the face normals, and each corner counted at its
  // vertex (the pages of the rest taken beside).
  overVertices(v + 1, [&](int32_t a, int32_t) { first[a] = 0; }, {{faceNormals, 24 * int64_t{f}}});
  overFaces([&](int32_t i) {
    double a[3], b[3], c[3], g[3], sum[3];
    surface.FaceCorners(i, a, b, c);
    Centroid(a, b, c, g);
    const double* corners[3] = {a, b, c};
    EdgeCrossSum(corners, 3, g, sum, false);
    Normalize3(sum, faceNormals + 3 * int64_t{i - 1});
    for (int32_t k = 0; k < 3; ++k) {
      Count(first[surface.FaceVertex(i, k) + 1]);
    }
  }, {{vertexNormals, bytes - 24 * int64_t{f}}, {out, 3 * int64_t{f} * 8}, {fill, (int64_t{v} + 1) * 4}});
  // The counts summed into the first entry of each vertex: each stretch of
  // vertices on its own, then the stretches' totals in order, then each
  // stretch raised by the total before it (integers: the same sums in any
  // order). The fill of each vertex starts at its first entry.
  const int32_t countTasks = (v + 1 + kPerTask) / kPerTask;
  ScopedBlock totalBlock(int64_t{countTasks} * 4);
  auto* totals = totalBlock.As<int32_t>();
  overVertices(v + 1, [&](int32_t a, int32_t t) {
    if (a > t * kPerTask) first[a] += first[a - 1];
    if (a == v + 1 || a == (t + 1) * kPerTask - 1) totals[t] = first[a];
  });
  for (int32_t t = 1; t < countTasks; ++t) totals[t] += totals[t - 1];
  overVertices(v + 1, [&](int32_t a, int32_t t) {
    if (t > 0) first[a] += totals[t - 1];
    if (a <= v) fill[a] = first[a];
  });
  // Each corner's entry at its vertex, in the order the threads come; each
  // vertex's entries are sorted below.
  overFaces([&](int32_t i) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t at = Count(fill[surface.FaceVertex(i, k)]);
      out[at] = {surface.FaceVertex(i, (k + 1) % 3), 3 * (i - 1) + k};
    }
  });

  // At each vertex: its entries in face order, in which the normals of its
  // faces are summed (a face that lists the vertex twice counting once)
  // and divided by their number, the plain mean of the faces in order, as
  // one pass over the faces would add them; then its entries by their end,
  // for the neighbours.
  auto bySlot = [](const OutEdge& x, const OutEdge& y) { return x.slot < y.slot; };
  auto byEnd = [](const OutEdge& x, const OutEdge& y) { return x.end < y.end || (x.end == y.end && x.slot < y.slot); };
  ScopedBlock twiceBlock(int64_t{vertexTasks > 0 ? vertexTasks : 1} + 1);
  bool* twice = twiceBlock.As<bool>();  // per stretch of vertices: an edge listed twice
  overVertices(v, [&](int32_t a, int32_t t) {
    if (a == 0) return;  // vertices are 1-based
    OutEdge* from = out + first[a];
    OutEdge* to = out + first[a + 1];
    std::sort(from, to, bySlot);
    double* normal = vertexNormals + 3 * int64_t{a - 1};
    normal[0] = normal[1] = normal[2] = 0.0;
    int32_t faces = 0;
    for (const OutEdge* e = from; e < to; ++e) {
      const int32_t face = e->slot / 3;
      if (e > from && (e - 1)->slot / 3 == face) continue;
      const double* n = faceNormals + 3 * int64_t{face};
      for (int d = 0; d < 3; ++d) normal[d] += n[d];
      ++faces;
    }
    if (faces > 0) {
      for (int d = 0; d < 3; ++d) normal[d] /= faces;
    }
    std::sort(from, to, byEnd);
    for (const OutEdge* e = from; e + 1 < to; ++e) {
      if (e->end == (e + 1)->end) twice[t] = true;
    }
  });

  // Neighbours: every directed edge a -> b of a face is matched with the edge
  // b -> a of another face. When every directed edge belongs to one face only
  // (a consistently ordered closed surface), looking each edge up among the
  // edges that leave b finds the same face as scanning the faces in order,
  // and each edge's neighbour is found on its own; a surface that lists a
  // directed edge twice is paired by that scan itself.
  if (std::find(twice, twice + vertexTasks + 1, true) != twice + vertexTasks + 1) {
    std::memset(neighbours, 0, 12 * static_cast<size_t>(f));
    PairEdgesByScan(surface, neighbours);
    return;
  }
  overFaces([&](int32_t i) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t a = surface.FaceVertex(i, k);
      const int32_t b = surface.FaceVertex(i, (k + 1) % 3);
      OutEdge* from = out + first[b];
      OutEdge* to = out + first[b + 1];
      const OutEdge* it = std::lower_bound(from, to, OutEdge{a, -1}, byEnd);
      if (it == to || it->end != a || it->slot / 3 + 1 == i) FatalError("SuperficieExEx");
      neighbours[3 * int64_t{i - 1} + k] = it->slot / 3 + 1;
    }
  });
}

// ---- distance of a point -----------------------------------------------------------

namespace {

// The three steps of the distance of a point, each candidate tested as the
// rule says. A candidate replaces the best only when its unsigned distance
// is strictly less, and whether it qualifies does not depend on the best so
// far: the result is the first qualifying candidate, in the order vertices,
// edges (face by face), faces, of the least distance.
struct DistanceScan {
  DistanceScan(const DomainSurfaceView& s, const SurfaceNormals& n, const double p[3]) : surface(s), normals(n) {
    std::memcpy(point, p, sizeof point);
  }

  // The candidate of vertex j; false when it does not qualify.
  bool VertexCandidate(int32_t j, double& value, double& sign) const {
    double vj[3], r[3];
    surface.Vertex(j, vj);
    Sub(point, vj, r);
    const double g = Norm3(r);
    if (g >= best) return false;
    const double m = Dot(r, normals.vertexNormals + 3 * int64_t{j - 1});
    if (g / 1e9 > std::fabs(m)) return false;  // too near the vertex's tangent plane to tell the side
    value = g;
    sign = m > 0.0 ? -g : g;
    return true;
  }

  bool EdgeCandidate(int32_t i, int32_t k, double& value, double& sign) const {
    double a[3], b[3], e[3], r[3], c[3], len = 0.0;
    surface.Vertex(surface.FaceVertex(i, k), a);
    surface.Vertex(surface.FaceVertex(i, (k + 1) % 3), b);
    Sub(b, a, e);
    const double el = Norm3(e);
    if (el == 0.0) return false;
    Sub(point, a, r);
    CrossProduct(r, e, c, len, 0);
    const double h = len / el;
    if (h >= best) return false;
    const double t = Dot(r, e) / (el * el);
    if (t < -1e-5 || t > 1.00001) return false;
    const double* ni = normals.faceNormals + 3 * int64_t{i - 1};
    const int32_t j = normals.neighbours[3 * int64_t{i - 1} + k];
    const double* nj = normals.faceNormals + 3 * int64_t{j - 1};
    double foot[3], ne[3], ph[3];
    for (int d = 0; d < 3; ++d) {
      foot[d] = a[d] + t * e[d];
      ne[d] = (ni[d] + nj[d]) / 2.0;
    }
    Sub(point, foot, ph);
    const double q = Dot(ph, ne);
    if (h / 1e9 > std::fabs(q)) return false;
    value = h;
    sign = q > 0.0 ? -h : h;
    return true;
  }

  bool FaceCandidate(int32_t i, double& value, double& sign) const {
    double a[3], b[3], c[3], g[3], r[3];
    surface.FaceCorners(i, a, b, c);
    Centroid(a, b, c, g);
    Sub(point, g, r);
    const double val = Dot(r, normals.faceNormals + 3 * int64_t{i - 1});
    if (std::fabs(val) >= best) return false;
    Enlarge(g, 1e-5, a);
    Enlarge(g, 1e-5, b);
    Enlarge(g, 1e-5, c);
    int32_t inside = 0;
    PointInTriangle(a, b, c, point, inside);
    if (inside != 1) return false;
    value = std::fabs(val);
    sign = -val;
    return true;
  }

  void Vertices(int32_t first, int32_t last) {
    for (int32_t j = first; j <= last; ++j) {
      if (VertexCandidate(j, value_, sign_)) Take();
    }
  }
  void Edges(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
      for (int32_t k = 0; k < 3; ++k) {
        if (EdgeCandidate(i, k, value_, sign_)) Take();
      }
    }
  }
  void Faces(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; ++i) {
      if (FaceCandidate(i, value_, sign_)) Take();
    }
  }
  void Take() {
    best = value_;
    signedValue = sign_;
  }

  const DomainSurfaceView& surface;
  const SurfaceNormals& normals;
  double point[3];
  double best = 1e100;
  double signedValue = 1e100;

 private:
  double value_ = 0.0;
  double sign_ = 0.0;
};

// The least distance of the point from a box (0 inside it).
double BoxDistance(const double* box, const double p[3]) {
  double sum = 0.0;
  for (int d = 0; d < 3; ++d) {
    const double below = box[d] - p[d], above = p[d] - box[3 + d];
    const double out = below > 0.0 ? below : (above > 0.0 ? above : 0.0);
    sum += out * out;
  }
  return std::sqrt(sum);
}

}  // namespace

void PointSurfaceDistance(const DomainSurfaceView& surface, const double point[3], MemBlock normalsBlock,
                          double& distance, int32_t& side) {
  const int32_t f = surface.faceCount;
  const int32_t v = surface.vertexCount;
  if (f <= 4) {
    side = 0;
    return;
  }
  const SurfaceNormals normals = SurfaceNormals::Of(normalsBlock, f, v);
  if (normals.faceNormals == nullptr) FatalError("PointSurfaceDistance");
  DistanceScan scan(surface, normals, point);
  scan.Vertices(1, v);
  scan.Edges(1, f);
  scan.Faces(1, f);
  distance = scan.best;
  side = scan.signedValue < 0.0 ? 2 : 1;
}

// ---- the distance index ------------------------------------------------------------

SurfaceDistanceIndex::SurfaceDistanceIndex(const DomainSurfaceView& surface, MemBlock normals)
    : surface_(surface), normalsBlock_(normals) {
  const int32_t f = surface.faceCount, v = surface.vertexCount;
  if (f <= 4) return;
  normals_ = SurfaceNormals::Of(normals, f, v);
  if (normals_.faceNormals == nullptr) FatalError("SurfaceDistanceIndex");
  vertexChunks_ = (v + kChunk - 1) / kChunk;
  faceChunks_ = (f + kChunk - 1) / kChunk;
  // Every box and reach is written below, the bounds before each look
  // (their pages first touched where they are written).
  boxes_.Unset((vertexChunks_ + faceChunks_) * 6 * static_cast<int32_t>(sizeof(double)));
  bounds_.Unset((vertexChunks_ + faceChunks_) * static_cast<int32_t>(sizeof(double)));
  double* box = boxes_.As<double>();
  // The reach of each chunk's coordinates, for the extent; the boxes of a
  // large surface are found on the workers, each chunk's on its own.
  ScopedBlock reachBlock;
  auto* reaches = static_cast<double*>(
      reachBlock.Unset((vertexChunks_ + faceChunks_) * static_cast<int32_t>(sizeof(double))));
  auto open = [](double* b) {
    for (int d = 0; d < 3; ++d) {
      b[d] = 1e300;
      b[3 + d] = -1e300;
    }
  };
  auto add = [](double* b, const double x[3], double& extent) {
    for (int d = 0; d < 3; ++d) {
      b[d] = std::fmin(b[d], x[d]);
      b[3 + d] = std::fmax(b[3 + d], x[d]);
      extent = std::fmax(extent, std::fabs(x[d]));
    }
  };
  auto vertexChunk = [&](int32_t c) {
    double* b = box + 6 * c;
    open(b);
    reaches[c] = 0.0;
    for (int32_t j = c * kChunk + 1; j <= v && j <= (c + 1) * kChunk; ++j) {
      double x[3];
      surface.Vertex(j, x);
      add(b, x, reaches[c]);
    }
  };
  // A face chunk holds the edges and faces of its faces: its box is grown
  // by the reach of the rule beyond them (1e-5 of an edge at each end of an
  // edge, 1e-5 of a corner's distance from the centroid for a face).
  auto faceChunk = [&](int32_t c) {
    double* b = box + 6 * (vertexChunks_ + c);
    open(b);
    reaches[vertexChunks_ + c] = 0.0;
    double reach = 0.0;
    for (int32_t i = c * kChunk + 1; i <= f && i <= (c + 1) * kChunk; ++i) {
      double x[3][3];
      surface.FaceCorners(i, x[0], x[1], x[2]);
      for (int32_t k = 0; k < 3; ++k) {
        add(b, x[k], reaches[vertexChunks_ + c]);
        double e[3];
        Sub(x[(k + 1) % 3], x[k], e);
        reach = std::fmax(reach, Norm3(e));
      }
    }
    for (int d = 0; d < 3; ++d) {
      b[d] -= 1e-5 * reach;
      b[3 + d] += 1e-5 * reach;
    }
  };
  constexpr int32_t kChunksPerTask = 256;
  const int32_t chunks = vertexChunks_ + faceChunks_;
  const int32_t tasks = (chunks + kChunksPerTask - 1) / kChunksPerTask;
  ParallelFor(tasks, tasks > 1 ? WorkersFor(tasks) : 1, [&](int32_t, int32_t t) {
    for (int32_t c = t * kChunksPerTask; c < chunks && c < (t + 1) * kChunksPerTask; ++c) {
      if (c < vertexChunks_) {
        vertexChunk(c);
      } else {
        faceChunk(c - vertexChunks_);
      }
    }
  });
  double extent = 0.0;
  for (int32_t c = 0; c < chunks; ++c) extent = std::fmax(extent, reaches[c]);
  extent_ = extent;
}

SurfaceDistanceIndex::~SurfaceDistanceIndex() = default;

void SurfaceDistanceIndex::Distance(const double point[3], double& distance, int32_t& side) const {
  Distance(point, distance, side, bounds_.As<double>());
}

void SurfaceDistanceIndex::Distance(const double point[3], double& distance, int32_t& side, double* room) const {
  if (boxes_.Handle() == 0) {
    PointSurfaceDistance(surface_, point, normalsBlock_, distance, side);
    return;
  }
  const int32_t f = surface_.faceCount, v = surface_.vertexCount;
  const double* box = boxes_.As<double>();
  // A box's distance, less a margin for the rounding of the candidates'
  // distances, never exceeds the distance of a candidate inside it.
  const double slack = 1e-12 * (extent_ + Norm3(point));
  double* bounds = room;
  for (int32_t c = 0; c < vertexChunks_ + faceChunks_; ++c) bounds[c] = BoxDistance(box + 6 * c, point) - slack;
  auto bound = [bounds](int32_t chunk) { return bounds[chunk]; };

  // A start just above the distance of some qualifying candidate (from the
  // nearest box of each kind) changes nothing in the result: the winner has
  // a distance no greater and still replaces it. Boxes beyond the best so
  // far hold no candidate that could replace it and are passed over.
  DistanceScan scan(surface_, normals_, point);
  int32_t nearVertex = 0, nearFace = 0;
  double leastVertex = 1e300, leastFace = 1e300;
  for (int32_t c = 0; c < vertexChunks_; ++c) {
    const double d = bound(c);
    if (d < leastVertex) {
      leastVertex = d;
      nearVertex = c;
    }
  }
  for (int32_t c = 0; c < faceChunks_; ++c) {
    const double d = bound(vertexChunks_ + c);
    if (d < leastFace) {
      leastFace = d;
      nearFace = c;
    }
  }
  double start = 1e100;
  double value = 0.0, sign = 0.0;
  for (int32_t j = nearVertex * kChunk + 1; j <= v && j <= (nearVertex + 1) * kChunk; ++j) {
    if (scan.VertexCandidate(j, value, sign)) start = std::fmin(start, value);
  }
  for (int32_t i = nearFace * kChunk + 1; i <= f && i <= (nearFace + 1) * kChunk; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      if (scan.EdgeCandidate(i, k, value, sign)) start = std::fmin(start, value);
    }
    if (scan.FaceCandidate(i, value, sign)) start = std::fmin(start, value);
  }
  if (start < 1e100) scan.best = std::nextafter(start, 1e300);

  for (int32_t c = 0; c < vertexChunks_; ++c) {
    if (bound(c) > scan.best) continue;
    scan.Vertices(c * kChunk + 1, std::min(v, (c + 1) * kChunk));
  }
  for (int32_t c = 0; c < faceChunks_; ++c) {
    if (bound(vertexChunks_ + c) > scan.best) continue;
    scan.Edges(c * kChunk + 1, std::min(f, (c + 1) * kChunk));
  }
  for (int32_t c = 0; c < faceChunks_; ++c) {
    if (bound(vertexChunks_ + c) > scan.best) continue;
    scan.Faces(c * kChunk + 1, std::min(f, (c + 1) * kChunk));
  }
  distance = scan.best;
  side = scan.signedValue < 0.0 ? 2 : 1;
}

// ---- intersections of a line ---------------------------------------------------------

namespace {

// The power of two of the largest finite magnitude among the surface's
// vertices and the point: coordinates divided by it lie below 1 in
// magnitude, and the products of a face's normal (fourth powers of the
// coordinates) can neither overflow nor fade below the smallest normal
// double. 0 for a surface of zeros.
int32_t MagnitudeExponent(const DomainSurfaceView& surface, const double point[3]) {
  double largest = 0.0;
  for (int32_t i = 0; i < 3; ++i) {
    if (std::isfinite(point[i])) largest = std::max(largest, std::fabs(point[i]));
  }
  for (int32_t v = 1; v <= surface.vertexCount; ++v) {
    double p[3];
    surface.Vertex(v, p);
    for (int32_t i = 0; i < 3; ++i) {
      if (std::isfinite(p[i])) largest = std::max(largest, std::fabs(p[i]));
    }
  }
  int32_t exponent = 0;
  if (largest > 0.0) std::frexp(largest, &exponent);
  return exponent;
}

}  // namespace

int32_t IntersectLineSurface(const DomainSurfaceView& surface, const double line[6], double point1[3],
                             double point2[3], double& t1, double& t2) {
  if (surface.faceCount <= 4) return 0;
  // The geometry runs on the coordinates divided by a power of two, which is
  // exact (but for subnormal coordinates): every result is the one of the
  // coordinates as they stand, and a domain of any magnitude keeps finite
  // normals (at 1e77 and more the squares of its normals overflow, below
  // 1e-77 they vanish).
  const int32_t exponent = MagnitudeExponent(surface, line);
  double scaledLine[6];
  for (int32_t i = 0; i < 3; ++i) {
    scaledLine[i] = std::ldexp(line[i], -exponent);
    scaledLine[i + 3] = line[i + 3];
  }
  int32_t count = 0;
  for (int32_t i = 1; i <= surface.faceCount; ++i) {
    double a[3], b[3], c[3], plane[6], sum[3];
    surface.FaceCorners(i, a, b, c);
    for (int32_t k = 0; k < 3; ++k) {
      a[k] = std::ldexp(a[k], -exponent);
      b[k] = std::ldexp(b[k], -exponent);
      c[k] = std::ldexp(c[k], -exponent);
    }
    Centroid(a, b, c, plane);
    const double* corners[3] = {a, b, c};
    EdgeCrossSum(corners, 3, plane, sum, true);
    Normalize3(sum, plane + 3);
    Enlarge(plane, 0.001, a);
    Enlarge(plane, 0.001, b);
    Enlarge(plane, 0.001, c);
    double hit[3], t = 0.0;
    if (IntersectLinePlane(plane, scaledLine, hit, t) == 0) continue;
    int32_t inside = 0;
    PointInTriangle(a, b, c, hit, inside);
    if (inside != 1) continue;
    if (count == 0) {
      std::memcpy(point1, hit, sizeof hit);
      std::memcpy(point2, hit, sizeof hit);
      t1 = t2 = t;
    } else if (t < t1) {
      std::memcpy(point1, hit, sizeof hit);
      t1 = t;
    } else if (t > t2) {
      std::memcpy(point2, hit, sizeof hit);
      t2 = t;
    }
    ++count;
  }
  if (count == 0) return 0;
  for (int32_t k = 0; k < 3; ++k) {
    point1[k] = std::ldexp(point1[k], exponent);
    point2[k] = std::ldexp(point2[k], exponent);
  }
  t1 = std::ldexp(t1, exponent);
  t2 = std::ldexp(t2, exponent);
  return count < 2 ? count : 2;
}

}  // namespace ek
