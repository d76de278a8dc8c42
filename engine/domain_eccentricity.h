// The additional eccentricity of the N-M domains: the curve shrunk by the
// moment of the compressive axial force on the eccentricity.
#pragma once

#include <cstdint>

#include "engine/domain_point.h"
#include "engine/run_settings.h"

namespace ek {

// Shrinks the N-M curve of analysis type 4 (the moment Mx) or 5 (My), the n
// rows as ComputeDomain2D gives them (two branches of n/2 rows), by the
// moment of the compressive axial force on the additional eccentricity e of
// the domains: n/2 uniform levels of N, each side moved towards the axis by
// |N|·e under compression, everything beyond the first crossing of the two
// sides collapsed onto it. A curve of fewer than two rows to a branch is left
// as it is; any other type is the fatal "EccAgg2D_2".
void ShrinkDomainByEccentricity(DomainPoint* rows, int32_t n, int32_t type, double e);

// The additional eccentricity of a run on its N-M curve: when the settings
// apply it (at the ultimate limit state alone: under another method it is
// the fatal "EccAgg2D_1"; for a type other than 4 and 5 the fatal
// "EccAgg2D_2") and the eccentricity of the type (eccentricity[0], ex, for
// type 4, eccentricity[1], ey, for type 5) is not 0, eccentric gets the
// curve as it was and the curve is shrunk; a curve of fewer than two rows to
// a branch is left alone. Otherwise nothing changes.
void ApplyDomainEccentricity(const RunSettings& settings, const double* eccentricity, DomainRows& curve,
                             DomainRows& eccentric);

}  // namespace ek
