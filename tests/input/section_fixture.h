// The concrete section as the geometry mask stores it (a parametric shape
// with its polygon), and the descriptor words of a packet.
#pragma once

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "engine/shapes.h"
#include "store/box.h"
#include "store/element_record.h"

namespace ek::test {

// A geometry element of a parametric shape as the geometry mask stores it:
// the parameters (Xo, Yo, then the sizes) and the generated polygon.
inline GeometryElement ShapeSection(int32_t shape, std::initializer_list<double> sizes) {
  double params[kMaxShapeParams] = {};
  int32_t given = 0;
  for (double v : sizes) params[given++] = v;
  int32_t count = 0;
  EXPECT_EQ(GetSezGeoNV(params, count, shape), 0) << shape;
  Vertex vertices[kMaxVertices];
  EXPECT_EQ(GetSezGeoXY(params, vertices, shape), 0) << shape;
  GeometryElement g{};
  g.head = ElementHead{{}, {}, shape, count, given};
  for (int32_t i = 0; i < kMaxShapeParams; ++i) g.params[i] = params[i];
  for (int32_t i = 0; i < count; ++i) g.vertices[i] = vertices[i];
  return g;
}

inline void PutRectangleSection(double b, double h) {
  const GeometryElement g = ShapeSection(1003, {0.0, 0.0, b, h});
  BoxPacketPut(&g, kGeometryRecordSize, 1, 1002, 1);
}

// Changes the words of a packet's descriptor (a zero-filled packet is added
// when there is none).
template <typename Edit>
void EditDescriptor(int32_t code, Edit&& edit) {
  PacketDescriptor d;
  BoxPacketDescriptor(d, code, 1);
  edit(d);
  BoxPacketDescriptor(d, code, 2);
}

}  // namespace ek::test
