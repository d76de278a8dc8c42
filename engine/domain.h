// Resisting domains: the row of the domain packets, and the 3D surface that
// the run driver builds after an N-Mx-My domain.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The closed 3D surface of an N-Mx-My domain (packets 6201, 6202) from the
// curves of packets 6004-6006.
void Domain3DSections();

}  // namespace ek
