// Resisting domains: the rows of the domain packets and the domain runs that
// the run driver calls.
#pragma once

#include <cstdint>

#include "engine/section_model.h"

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

// The ultimate-limit-state domain run (packets 6003-6006, and 6007 with the
// additional eccentricity). error 0 on success.
void RunSLU(SectionModel& model, int32_t& error);

// The closed 3D surface of an N-Mx-My domain (packets 6201, 6202) from the
// curves of packets 6004-6006.
void Domain3DSections();

}  // namespace ek
