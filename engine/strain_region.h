// The admissible strain region of the section in its current orientation: the
// set of applied planes eps0 + k·y under which every fibre of every group stays
// within its strain range (the group's imposed strain taken off). The fibre
// bounds are gathered into a lower and an upper list, reduced to their convex
// envelopes, and the region is then queried for its curvature range, its range
// of eps0 and its edge planes. Under the allowable-stress method the ranges
// are the allowable strains; at the ultimate limit state the limit strains,
// with the compression pivot of the concrete.
#pragma once

#include <cstdint>

#include "engine/section_model.h"

namespace ek {

// One bound at an ordinate: a lower pair demands eps0 + k·y ≥ bound, an upper
// pair eps0 + k·y ≤ bound. A bound beyond ±1e99 counts as absent.
struct StrainLimit {
  double y = 0.0;
  double bound = 0.0;
};
static_assert(sizeof(StrainLimit) == 16);

// The two lists. The caller provides both arrays, each with room for the
// CountElements pairs of the model, and frees them.
struct StrainLimitList {
  int32_t lowerCount = 0;
  int32_t upperCount = 0;
  StrainLimit* lower = nullptr;
  StrainLimit* upper = nullptr;
};

enum StrainLimitKind : int32_t { kLowerLimits = 1, kUpperLimits = 2 };

enum StrainLimitOperation : int32_t {
  kDropAbsentLimits = 1,   // remove absent bounds, keeping the order
  kSortLimits = 2,         // ascending y
  kMergeEqualLimits = 3,   // of two pairs at one y (to rounding) the later keeps the tighter bound, the earlier is marked absent
  kEnvelopeLimits = 4,     // keep only the corners of the convex envelope (sorted pairs of distinct y)
};

// Side of an edge plane: 1 the least eps0 (or curvature), 2 the greatest.
enum RegionSide : int32_t { kRegionLowSide = 1, kRegionHighSide = 2 };

// The element count of the six groups (vertices, bars, tendons) plus 5: room
// for the pivot pairs of the two concrete groups and the split at the axis.
void CountElements(const SectionModel& model, int32_t& n);

// Fills both lists from the fibres of the model, reduces them to their
// envelopes, moves every ordinate off the axis and sorts them. error is 0.
void CollectStrainLimits(const SectionModel& model, StrainLimitList& list, int32_t& error);

// The steps of CollectStrainLimits, for a caller that gathers the fibres of
// its own. The strain range of a fibre of a group 1-6 under the method of
// the document, before the imposed (or, for tendons, the initial) strain is
// taken off; false under another method.
bool GroupStrainRange(const SectionModel& model, int32_t group, double& lo, double& hi);
// A pair of each tendon; the compression pivots of the concrete at the
// ultimate limit state (group 3 in confined mode 1 only).
void AppendTendonLimits(const SectionModel& model, StrainLimitList& list);
void AppendPivotLimits(const SectionModel& model, StrainLimitList& list);
// Both lists reduced to their envelopes, moved off the axis and sorted.
void ReduceCollectedLimits(StrainLimitList& list);

// One operation on a list of the kind (1 lower, 2 upper); count in and out.
void ReduceStrainLimits(StrainLimit* pairs, int32_t& count, int32_t kind, int32_t operation);

// The first pair within the tolerance of the axis becomes two pairs at −tol
// and +tol (the copy appended: the array needs room for one more); every other
// ordinate is moved to at least tol from the axis, 0 to −tol.
void ShiftStrainLimitsOffAxis(StrainLimit* pairs, int32_t& count, double tolerance);

// The range of curvature of the region, and the identifier of the message
// of a range that is empty (14271), that does not hold 0 strictly (14272) or
// that is unbounded on a side (14283); 0 when the range is sound.
int32_t CurvatureRangeMessage(const StrainLimitList& list, double& kmin, double& kmax);

// The range of eps0 of the region, given its curvature range, and the
// identifier of the message of an empty range (14271); 0 when it is sound.
int32_t AxialStrainRangeMessage(const StrainLimitList& list, double& eps0min, double& eps0max, double kmin,
                                double kmax);

// The edge plane of curvature k: side 1 the least eps0, side 2 the greatest,
// with the ordinate of the fibre that fixes it. An empty list gives ∓1e100
// and leaves the pivot; any other side writes nothing.
void BoundaryPlaneAtCurvature(const StrainLimitList& list, double& eps0, double k, double& pivot, int32_t side);

// The edge plane of strain eps0: side 1 the least curvature, side 2 the
// greatest, with the ordinate of the fibre that fixes it (left unset when no
// fibre bounds it); any other side writes nothing.
void BoundaryPlaneAtStrain(const StrainLimitList& list, double eps0, double& k, double& pivot, int32_t side);

}  // namespace ek
