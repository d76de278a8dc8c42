// The section shape generator: parametric shapes turned into closed
// polygons, tendon fields turned into tendon rows, and the mirroring of the
// rows of the geometry and tendon grids.
#pragma once

#include <array>
#include <cstdint>

#include "store/element_record.h"

namespace ek {

// The parameters of a shape are the kMaxShapeParams (20) slots of 8 bytes of
// a geometry element (store/element_record.h; 160 bytes, passed as raw bytes
// since the element record keeps them at 4-byte alignment): Xo, Yo, then the
// dimensions (see GetSezGeoXY), each an f64; shape 1008 keeps its vertex
// count nv as an int32 in the first 4 bytes of slot 4.

// What the masks and the reports name the parameters of a parametric shape
// (1002-1014) with: the string id of the shape's name and the labels of its
// count parameters, in the order of the slots. Each is a length but the
// regular polygon's last, its vertex count nv (kLabelVertexCount).
struct ShapeParameters {
  int32_t shape;
  int32_t nameId;
  int32_t count;
  std::array<int32_t, 10> labels;
};

// The entry of a parametric shape; nullptr for 1000, 1001 and any other code.
const ShapeParameters* ShapeParametersOf(int32_t shape);

// The radius factor that gives a regular n-gon the area of its circle.
double CircleAreaFactor(int32_t n);

// Vertex count of a shape. For 1001 the count is left as the caller set it;
// for 1008 it is nv, at least 1 and at most 162. Returns 0; for a code
// outside 1000-1014 17052 kStrNoGeometryKind, the count untouched.
[[nodiscard]] int32_t GetSezGeoNV(const void* params, int32_t& count, int32_t shape);

// The vertices of a parametric shape (room for 162 vertices), counter-clockwise,
// shifted by (Xo, Yo). 1001 leaves the caller's vertices untouched. Returns
// 0; for 1000 (no shape, no vertices) or a code outside 1000-1014 17052
// kStrNoGeometryKind, the vertices untouched. The masks generate only the
// shapes they offer (ShapeParametersOf).
[[nodiscard]] int32_t GetSezGeoXY(const void* params, Vertex* vertices, int32_t shape);

// Writes the tendons of one field into rows, at most capacity of them, and
// returns how many it wrote: the field's count, or 0 when the count is not
// positive or does not fit the room given (nothing is cut silently).
int32_t GenerateTendonField(const TendonFieldRow& field, TendonRow* rows, int32_t capacity);

// Mirror the second half of the rows from the first half, in place: mode 1
// about the x axis, 2 about the y axis, 3 about both; any other mode does
// nothing. With an odd count the middle row stays.
void TransformVertexRows(Vertex* rows, int32_t count, int32_t mode);
void TransformTendonRows(TendonRow* rows, int32_t count, int32_t mode);

}  // namespace ek
