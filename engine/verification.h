// Evaluations of the stored domains that the reports and drawings ask for
// when they need them: the two points of an N-M curve at the reference axial
// force, and the vector safety coefficient of each verification action
// against the domain of the analysis type. Neither stores anything.
#pragma once

#include <cstdint>

#include "engine/domain.h"
#include "store/action_records.h"

namespace ek {

// The cap of a vector safety coefficient, and its value where none is
// computed (every action of analysis type 6, an action at the origin).
inline constexpr double kVectorCoefficientCap = 99.99;

// The two points of the N-M curve of packet 6003 at the reference axial
// force of packet 4010 (N = 0 unless the packet holds exactly one real), for
// analysis type 4 (moment Mx) or 5 (My); any other type is the fatal
// "ValoriNRif". point1 lies on the side of the least moment, point2 on that
// of the greatest, both with the moments about the reference system (less N
// times the transport point unless the system is the input axes). A force
// outside the curve sets flag to 1 and box to 14280, the error box for the
// caller to show as soon as this returns (box 0 otherwise); the missing point
// keeps N = 1e100.
void ValoriNRif(DomainPoint& point1, DomainPoint& point2, int32_t& flag, int32_t& box);

// The coefficient of a point at distance P from the origin of the domain's
// plane or space and distance d from its boundary, on the side the distance
// routine reported (1 inside, 2 outside, 0 undetermined).
double VectorCoefficient(double p, double distance, int32_t side);

// The vector safety coefficient of every verification action (packet 4013
// under the allowable stresses, 4014 at the ultimate limit state), in row
// order: count gets the number of actions (0 when there are none; a packet
// holding fewer rows than its item count says gives the rows it holds, and
// no more than capacity rows are evaluated). Types 4 and 5 measure against
// the N-M curve of packet 6003, N scaled by the slope of the curve's extents;
// type 7 against the surface of packets 6201 and 6202 (all 0 without them);
// type 6 gives 99.99 everywhere; any other type writes nothing. With the
// additional eccentricity at the ultimate limit state, a compressed action
// also takes its moments moved by N times the eccentricities of the actions,
// and the least coefficient counts.
void ComputeVectorCoefficients(double* coefficients, int32_t& count, int32_t capacity = kMaxDomainActions);

}  // namespace ek
