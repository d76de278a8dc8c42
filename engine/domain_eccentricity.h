// The additional eccentricity of the N-M domains: the curve of packet 6003
// shrunk by the moment of the compressive axial force on the eccentricity.
#pragma once

namespace ek {

// Shrinks the N-M curve of packet 6003 by the moment of the compressive axial
// force on the additional eccentricity of the domains (ex for type 4, ey for
// type 5), keeping the curve as it was in packet 6007. Nothing when option
// word 8 is off or the eccentricity is 0.
void EccAgg2D();

}  // namespace ek
