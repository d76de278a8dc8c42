// Resisting domains: the row of the domain packets, and the closed 3D surface
// that the run driver builds after an N-Mx-My domain from the Mx-My curves of
// its levels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "store/memory_blocks.h"

namespace ek {

// One point of a domain (packets 6003, 6004, 6007): the actions and the
// strain plane (ez + cx·x + cy·y) that gives them.
struct DomainPoint {
  double n = 0.0;
  double mx = 0.0;
  double my = 0.0;
  double ez = 0.0;
  double cx = 0.0;
  double cy = 0.0;
};
static_assert(sizeof(DomainPoint) == 48);
static_assert(offsetof(DomainPoint, ez) == 24);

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
static_assert(offsetof(DomainSurfaceExtent, zmin) == 40);

// Packets 6201 and 6202 from the Mx-My curves of packet 6004 (L levels of d
// rows), the levels of packet 6005 and the poles of packet 6006, in the
// reference system given (1-3: moments less N times the transport point
// unless the system is 1, the input axes). Each level's curve is first given d
// points at uniform angles about a centre inside it; the N axis is scaled so
// that its extent matches the greater extent of the moments. Packets
// 6004-6006 are left as they are; when they do not fit each other, or the
// curves have fewer than three points, no surface is written, an earlier one
// is dropped and the result is false.
bool Domain3DSections(int32_t referenceSystem);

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

}  // namespace ek
