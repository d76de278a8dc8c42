// The concrete section as the geometry mask stores it: a rectangle symmetric
// about both axes with its polygon.
#pragma once

#include <cstdint>

#include "engine/shapes.h"
#include "store/box.h"
#include "store/element_record.h"

namespace ek::test {

inline void PutRectangleSection(double b, double h) {
  GeometryElement g{};
  g.head.type = 1003;
  g.head.rows = 4;
  g.params[2] = b;
  g.params[3] = h;
  double params[kMaxShapeParams];
  for (int32_t i = 0; i < kMaxShapeParams; ++i) params[i] = g.params[i];
  int32_t count = 0;
  GetSezGeoNV(params, count, 1003);
  Vertex vertices[kMaxVertices];
  GetSezGeoXY(params, vertices, 1003);
  g.head.items = count;
  for (int32_t i = 0; i < count; ++i) g.vertices[i] = vertices[i];
  BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
}

}  // namespace ek::test
