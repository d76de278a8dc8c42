// The concrete section as the geometry mask stores it (a rectangle symmetric
// about both axes with its polygon), and the descriptor words of a packet.
#pragma once

#include <cstdint>

#include "engine/shapes.h"
#include "store/box.h"
#include "store/element_record.h"

namespace ek::test {

inline void PutRectangleSection(double b, double h) {
  const double params[kMaxShapeParams] = {0.0, 0.0, b, h};
  int32_t count = 0;
  GetSezGeoNV(params, count, 1003);
  Vertex vertices[kMaxVertices];
  GetSezGeoXY(params, vertices, 1003);
  GeometryElement g{};
  g.head = ElementHead{{}, {}, 1003, count, 4};
  for (int32_t i = 0; i < kMaxShapeParams; ++i) g.params[i] = params[i];
  for (int32_t i = 0; i < count; ++i) g.vertices[i] = vertices[i];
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
