#include "engine/surface.h"

#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "shell/core/bridge/bridge.h"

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
  // Every vertex number must name a vertex of the block.
  for (int64_t i = 0; i < 3 * int64_t{f}; ++i) {
    const int32_t n = ReadI32(view.faces, i);
    if (n < 1 || n > v) return DomainSurfaceView{};
  }
  return view;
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
  if (block != 0) {
    Reallocate(block, static_cast<int32_t>(bytes));
  } else {
    Allocate(block, static_cast<int32_t>(bytes));
  }
  auto* faceNormals = BlockAs<double>(block);
  double* vertexNormals = faceNormals + 3 * int64_t{f};
  auto* neighbours = reinterpret_cast<int32_t*>(vertexNormals + 3 * int64_t{v});

  // Face normals, and their sums at the vertices.
  std::vector<int32_t> facesAtVertex(static_cast<size_t>(v), 0);
  for (int32_t i = 1; i <= f; ++i) {
    double a[3], b[3], c[3], g[3], sum[3];
    surface.FaceCorners(i, a, b, c);
    Centroid(a, b, c, g);
    const double* corners[3] = {a, b, c};
    EdgeCrossSum(corners, 3, g, sum, false);
    double* n = faceNormals + 3 * int64_t{i - 1};
    Normalize3(sum, n);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t j = surface.FaceVertex(i, k) - 1;
      for (int d = 0; d < 3; ++d) vertexNormals[3 * int64_t{j} + d] += n[d];
      ++facesAtVertex[static_cast<size_t>(j)];
    }
  }
  for (int32_t j = 0; j < v; ++j) {
    const int32_t m = facesAtVertex[static_cast<size_t>(j)];
    if (m == 0) continue;
    for (int d = 0; d < 3; ++d) vertexNormals[3 * int64_t{j} + d] /= m;
  }

  // Neighbours: every directed edge a -> b of a face is matched with the edge
  // b -> a of another face. A map of directed edges finds the same face as
  // scanning the faces in order, since each directed edge of a consistently
  // ordered closed surface belongs to one face only; the first face listing
  // it is kept.
  std::unordered_map<uint64_t, int32_t> edgeOwner;
  edgeOwner.reserve(static_cast<size_t>(3 * int64_t{f}));
  auto key = [](int32_t a, int32_t b) { return (uint64_t{static_cast<uint32_t>(a)} << 32) | static_cast<uint32_t>(b); };
  for (int32_t i = 1; i <= f; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t a = surface.FaceVertex(i, k);
      const int32_t b = surface.FaceVertex(i, (k + 1) % 3);
      edgeOwner.emplace(key(a, b), i * 4 + k);  // face and edge slot
    }
  }
  for (int32_t i = 1; i <= f; ++i) {
    for (int32_t k = 0; k < 3; ++k) {
      int32_t& slot = neighbours[3 * int64_t{i - 1} + k];
      if (slot != 0) continue;
      const int32_t a = surface.FaceVertex(i, k);
      const int32_t b = surface.FaceVertex(i, (k + 1) % 3);
      const auto it = edgeOwner.find(key(b, a));
      if (it == edgeOwner.end() || it->second / 4 == i) FatalError("SuperficieExEx");
      const int32_t j = it->second / 4;
      slot = j;
      neighbours[3 * int64_t{j - 1} + it->second % 4] = i;
    }
  }
}

// ---- distance of a point -----------------------------------------------------------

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
  double best = 1e100;
  double signedValue = 1e100;

  // Vertices.
  for (int32_t j = 1; j <= v; ++j) {
    double vj[3], r[3];
    surface.Vertex(j, vj);
    Sub(point, vj, r);
    const double g = Norm3(r);
    if (g >= best) continue;
    const double m = Dot(r, normals.vertexNormals + 3 * int64_t{j - 1});
    if (g / 1e9 > std::fabs(m)) continue;
    best = g;
    signedValue = m > 0.0 ? -g : g;
  }

  // Edges.
  for (int32_t i = 1; i <= f; ++i) {
    const double* ni = normals.faceNormals + 3 * int64_t{i - 1};
    for (int32_t k = 0; k < 3; ++k) {
      double a[3], b[3], e[3], r[3], c[3], len = 0.0;
      surface.Vertex(surface.FaceVertex(i, k), a);
      surface.Vertex(surface.FaceVertex(i, (k + 1) % 3), b);
      Sub(b, a, e);
      const double el = Norm3(e);
      if (el == 0.0) continue;
      Sub(point, a, r);
      CrossProduct(r, e, c, len, 0);
      const double h = len / el;
      if (h >= best) continue;
      const double t = Dot(r, e) / (el * el);
      if (t < -1e-5 || t > 1.00001) continue;
      const int32_t j = normals.neighbours[3 * int64_t{i - 1} + k];
      const double* nj = normals.faceNormals + 3 * int64_t{j - 1};
      double foot[3], ne[3], ph[3];
      for (int d = 0; d < 3; ++d) {
        foot[d] = a[d] + t * e[d];
        ne[d] = (ni[d] + nj[d]) / 2.0;
      }
      Sub(point, foot, ph);
      const double q = Dot(ph, ne);
      if (h / 1e9 > std::fabs(q)) continue;
      best = h;
      signedValue = q > 0.0 ? -h : h;
    }
  }

  // Faces.
  for (int32_t i = 1; i <= f; ++i) {
    double a[3], b[3], c[3], g[3], r[3];
    surface.FaceCorners(i, a, b, c);
    Centroid(a, b, c, g);
    Sub(point, g, r);
    const double val = Dot(r, normals.faceNormals + 3 * int64_t{i - 1});
    if (std::fabs(val) >= best) continue;
    Enlarge(g, 1e-5, a);
    Enlarge(g, 1e-5, b);
    Enlarge(g, 1e-5, c);
    int32_t inside = 0;
    PointInTriangle(a, b, c, point, inside);
    if (inside != 1) continue;
    best = std::fabs(val);
    signedValue = -val;
  }

  distance = best;
  side = signedValue < 0.0 ? 2 : 1;
}

// ---- intersections of a line ---------------------------------------------------------

int32_t IntersectLineSurface(const DomainSurfaceView& surface, const double line[6], double point1[3],
                             double point2[3], double& t1, double& t2) {
  if (surface.faceCount <= 4) return 0;
  int32_t count = 0;
  for (int32_t i = 1; i <= surface.faceCount; ++i) {
    double a[3], b[3], c[3], plane[6], sum[3];
    surface.FaceCorners(i, a, b, c);
    Centroid(a, b, c, plane);
    const double* corners[3] = {a, b, c};
    EdgeCrossSum(corners, 3, plane, sum, true);
    Normalize3(sum, plane + 3);
    Enlarge(plane, 0.001, a);
    Enlarge(plane, 0.001, b);
    Enlarge(plane, 0.001, c);
    double hit[3], t = 0.0;
    if (IntersectLinePlane(plane, line, hit, t) == 0) continue;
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
  return count < 2 ? count : 2;
}

}  // namespace ek
