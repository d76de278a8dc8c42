// The closed 3D surface of an N-Mx-My domain, built from the Mx-My curves of
// its levels: the rings resampled on rays, the N axis scaled to the moments,
// the faces between the rings and the caps at the poles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/domain_point.h"
#include "store/memory_blocks.h"
#include "store/scoped_block.h"

namespace ek {

// The DomainSurface block (packet 6201): points holds the d·L points of the
// rings, level after level, then the pole of least N and the pole of
// greatest N, as (x, y) pairs; z the L + 2 heights in the same order (one per
// ring, then the two poles). The block is sized here (a block the caller
// holds is replaced); size gets the bytes of the surface. Faces: two per
// point between consecutive rings, then the bottom and the top caps, every
// face counter-clockwise seen from outside. d < 1, L < 1 or a surface too
// large for a block give size 0 and no block.
void BuildDomainSurface(MemBlock& block, const double* points, const double* z, int32_t d, int32_t levels,
                        int32_t& size);

// Replaces the count points of a closed curve ((x, y) pairs, counter-clockwise)
// by count points on rays at uniform angles o·2π/count from a centre inside
// the curve: its centroid when that lies inside (not on the curve), else the
// origin when that does. On each ray the new point is the crossing with the curve nearest the
// centre; a ray that meets no edge (only by rounding at a vertex) takes the
// vertex nearest its line ahead of the centre. The cost is linear in the
// points for a curve that every ray crosses once. Returns false, leaving the
// curve as it is, for a curve of no area or without an inner centre.
bool ResampleLevelOnRays(double* points, int32_t count);

// Packet 6202: the factor that took N to the surface's z, and the extents of
// the vertices (z already multiplied by the factor).
struct DomainSurfaceExtent {
  double factor = 1.0;
  double xmin = 0.0;
  double xmax = 0.0;
  double ymin = 0.0;
  double ymax = 0.0;
  double zmin = 0.0;
  double zmax = 0.0;
};
static_assert(sizeof(DomainSurfaceExtent) == 56);
static_assert(offsetof(DomainSurfaceExtent, xmin) == 8 && offsetof(DomainSurfaceExtent, zmin) == 40);

// The surface of a domain as the run driver stores it: the DomainSurface
// block (packet 6201, size bytes, d points to a ring) and its extent
// (packet 6202).
struct DomainSurfaceResult {
  DomainSurfaceExtent extent;
  ScopedBlock block;
  int32_t size = 0;
  int32_t ringPoints = 0;
};

// The surface from the Mx-My curves of L levels of d rows (curves, level after
// level), the N of the levels (levelN, L reals) and the two poles (N, Mx, My
// of the pole of least N, then of the pole of greatest N), the moments taken
// about the point (xb, yb) of the input axes (moments less N times the
// point). Each level's curve is first given d points at uniform angles about
// a centre inside it; the N axis is scaled so that its extent matches the
// greater extent of the moments. Curves of fewer than three points, or a
// surface too large for a block, give no surface and false.
bool ComputeDomain3DSurface(const DomainPoint* curves, int32_t levels, int32_t d, const double* levelN,
                            const double* poles, double xb, double yb, DomainSurfaceResult& surface);

}  // namespace ek
