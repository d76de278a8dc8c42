// Geometry on the closed triangulated surface of a 3D domain: face and vertex
// normals with the neighbours across every edge, the distance of a point from
// the surface with its side, the intersections of a line with it, and the
// small vector helpers under them.
#pragma once

#include <cstdint>

#include "store/memory_blocks.h"
#include "store/scoped_block.h"

namespace ek {

// A read-only view of a DomainSurface block (packet 6201):
//   V (i32), F (i32), V x 3 f64 vertices, F x i32 face sizes (always 3),
//   F x 3 i32 vertex numbers (1-based).
struct DomainSurfaceView {
  int32_t vertexCount = 0;
  int32_t faceCount = 0;
  const std::byte* vertices = nullptr;  // V x 3 f64
  const std::byte* faceSizes = nullptr;  // F x i32
  const std::byte* faces = nullptr;     // F x 3 i32

  // Bytes a surface of V vertices and F faces takes.
  static int64_t BlockBytes(int32_t v, int32_t f) { return 8 + 24 * int64_t{v} + 16 * int64_t{f}; }
  // A view of the block; a block too short for its counts gives an empty view.
  static DomainSurfaceView Of(const void* block, int64_t bytes);

  void Vertex(int32_t index1, double out[3]) const;  // 1-based vertex
  int32_t FaceVertex(int32_t face1, int32_t corner0) const;  // 1-based face, corner 0-2
  void FaceCorners(int32_t face1, double a[3], double b[3], double c[3]) const;
};

// The block SuperficieExEx fills: F x 3 f64 unit face normals, V x 3 f64
// vertex normals (the plain mean of the normals of the faces holding the
// vertex), F x 3 i32 neighbours (1-based) across the edges 1->2, 2->3, 3->1.
struct SurfaceNormals {
  const double* faceNormals = nullptr;
  const double* vertexNormals = nullptr;
  const int32_t* neighbours = nullptr;

  static SurfaceNormals Of(MemBlock block, int32_t faceCount, int32_t vertexCount);
};

// Sizes the block (Reallocate) to 24F + 24V + 12F bytes and fills it; with
// F <= 4 it does nothing. Unpaired edges are the fatal "SuperficieExEx".
void SuperficieExEx(const DomainSurfaceView& surface, MemBlock& block);

// side 1 inside, 2 outside; with F <= 4 side 0 and the distance unset.
void PointSurfaceDistance(const DomainSurfaceView& surface, const double point[3], MemBlock normals,
                          double& distance, int32_t& side);

// The same distances as PointSurfaceDistance, bit for bit, for many points
// against one surface: the vertices and the faces are kept in boxes of 32
// consecutive ones, and the boxes farther from the point than the best
// candidate so far are passed over, so that a point costs about the number
// of boxes plus the candidates near it. The surface block and the normals
// of SuperficieExEx must outlive the index.
class SurfaceDistanceIndex {
 public:
  SurfaceDistanceIndex(const DomainSurfaceView& surface, MemBlock normals);
  ~SurfaceDistanceIndex();
  SurfaceDistanceIndex(const SurfaceDistanceIndex&) = delete;
  SurfaceDistanceIndex& operator=(const SurfaceDistanceIndex&) = delete;

  void Distance(const double point[3], double& distance, int32_t& side) const;
  // The same in working room of the caller's (WorkingReals() doubles), so
  // that threads may ask at once, each with room of its own.
  void Distance(const double point[3], double& distance, int32_t& side, double* room) const;
  int32_t WorkingReals() const { return vertexChunks_ + faceChunks_; }

 private:
  static constexpr int32_t kChunk = 32;
  DomainSurfaceView surface_;
  MemBlock normalsBlock_ = 0;
  SurfaceNormals normals_;
  ScopedBlock boxes_;   // x, y, z low then high of each vertex box, then of each face box
  ScopedBlock bounds_;  // working room: the distance bound of each box for the point in hand
  int32_t vertexChunks_ = 0;
  int32_t faceChunks_ = 0;
  double extent_ = 0.0;
};

// line: point and direction (six f64). Returns the number of intersections
// (0, 1 or 2); point 1 has the least line parameter found, point 2 the greatest.
int32_t IntersectLineSurface(const DomainSurfaceView& surface, const double line[6], double point1[3],
                             double point2[3], double& t1, double& t2);

// plane: point and normal; returns 0 when the line is parallel to the plane.
int32_t IntersectLinePlane(const double plane[6], const double line[6], double point[3], double& t);

// flag 1 when the projection of the point lies strictly inside the triangle.
void PointInTriangle(const double a[3], const double b[3], const double c[3], const double p[3], int32_t& flag);

// c = a x b, length = |a x b|; with flag 1 and a non-zero length c is made unit.
void CrossProduct(const double a[3], const double b[3], double c[3], double& length, int32_t flag);
// u = v/|v|; (1, 0, 0) when |v| = 0.
void Normalize3(const double v[3], double u[3]);
double Norm3(const double v[3]);

// The unit normal of face p (1-based) of a mesh whose faces have q vertices
// each: faces are q 1-based vertex numbers per face, vertices x, y, z.
void MeshFaceNormal(const double* vertices, const int32_t* faces, int32_t q, int32_t p, double normal[3]);

}  // namespace ek
