// Evaluations of the domains that the reports and drawings ask for when they
// need them: the two points of an N-M curve at the reference axial force,
// and the vector safety coefficient of each verification action against the
// domain of the analysis type. Neither stores anything; the run driver
// (run/run_driver.h) gives them the stored domains.
#pragma once

#include <cstdint>

#include "engine/domain_point.h"
#include "engine/run_settings.h"
#include "engine/section_props.h"
#include "store/action_records.h"

namespace ek {

// The cap of a vector safety coefficient, and its value where none is
// computed (every action of analysis type 6, an action at the origin).
inline constexpr double kVectorCoefficientCap = 99.99;

// The two points of the N-M curve (count rows, as packet 6003 holds them) at
// the axial force n, for analysis type 4 (moment Mx) or 5 (My). point1 lies
// on the side of the least moment, point2 on that of the greatest, both with
// the moments about the point given (less n times it). A force outside the
// curve sets flag to 1 and box to 14280, the error box for the caller to
// show as soon as this returns (box 0 otherwise); the missing point keeps N
// = 1e100. Any other type has no such points: both missing, flag 1 and box
// 14294 kMsgReferenceTypeRefused; nor has a force that is not finite or
// beyond the engine's bound (box 14299 or 14295, CheckValues). The program's reports ask for them only
// under types 4 and 5, and end on any other type first with the fatal
// "ValoriNRif" (run/run_driver.h).
void PointsAtReferenceForce(int32_t type, const DomainPoint* rows, int32_t count, double n, const TransportPoint& about,
                            DomainPoint& point1, DomainPoint& point2, int32_t& flag, int32_t& box);

// The coefficient of a point at distance P from the origin of the domain's
// plane or space and distance d from its boundary, on the side the distance
// routine reported: (P + d)/P inside (1), (P − d)/P outside (2), 0 for a
// side undetermined (0). A point at the origin (P = 0) has the coefficient
// of an action there, the cap 99.99, whatever its side (the program's rule
// for such an action; VectorCoefficients skips it itself); so has one so
// near it that d/P lies beyond the reals, which is not refused.
double VectorCoefficient(double p, double distance, int32_t side);

// The domain the verification actions are measured against: the N-M curve
// (types 4 and 5, packet 6003), or the surface (type 7, packet 6201) with the
// factor that took N to its z (packet 6202; none without either packet), and
// the point the curve's moments are taken about.
struct MeasuredDomain {
  const DomainPoint* curve = nullptr;
  int32_t curveRows = 0;
  const void* surface = nullptr;  // nullptr: no surface
  int32_t surfaceBytes = 0;
  double surfaceFactor = 1.0;
  TransportPoint about;
};

// The vector safety coefficient of each of the count actions, in row order,
// under the settings' method and analysis type. Types 4 and 5 measure
// against the N-M curve, N scaled by the slope of the curve's extents; type
// 7 against the surface (all 0 without one); type 6 gives 99.99 everywhere;
// any other type writes nothing. With the additional eccentricity at the
// ultimate limit state, a compressed action also takes its moments moved by
// N times the eccentricities of the actions, and the least coefficient
// counts. Returns 0; for an action (N, Mx, My) or, where they apply, the
// eccentricities of the actions that are not finite or beyond the engine's
// bound, the id of the message that refuses them (14299 or 14295,
// CheckValues), no coefficient then written.
[[nodiscard]] int32_t VectorCoefficients(const RunSettings& settings, const DomainActionRow* actions, int32_t count,
                                         const MeasuredDomain& domain, double* coefficients);

}  // namespace ek
