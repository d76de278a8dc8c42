// The additional eccentricity of the N-M domains: the curve shrunk by the
// moment of the compressive axial force on the eccentricity.
#pragma once

#include <cstdint>

#include "engine/domain_point.h"

namespace ek {

// Shrinks the N-M curve of analysis type 4 (the moment Mx) or 5 (My), the n
// rows as ComputeDomain2D gives them (two branches of n/2 rows), by the
// moment of the compressive axial force on the additional eccentricity e of
// the domains: n/2 uniform levels of N, each side moved towards the axis by
// |N|·e under compression, everything beyond the first crossing of the two
// sides collapsed onto it. A curve of fewer than two rows to a branch is left
// as it is; any other type is the fatal "EccAgg2D_2".
void ShrinkDomainByEccentricity(DomainPoint* rows, int32_t n, int32_t type, double e);

}  // namespace ek
