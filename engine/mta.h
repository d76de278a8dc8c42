// Allowable-stress (MTA) results: the result row of one group and the
// routines of the stress check that the run driver calls.
#pragma once

#include <cstdint>

#include "engine/section_model.h"

namespace ek {

// The result of one group for one strain state (88 bytes). Stresses are
// negative in compression.
struct MtaGroupResult {
  double ez = 0.0;  // the group's strain plane: ez + cx·x + cy·y
  double cx = 0.0;
  double cy = 0.0;
  double xIntercept = 0.0;  // of the neutral axis: −ez/cx, 1e100 when cx = 0
  double yIntercept = 0.0;  // −ez/cy, 1e100 when cy = 0
  double xMin = 0.0;        // the point with the least stress
  double yMin = 0.0;
  double sigmaMin = 0.0;
  double xMax = 0.0;        // the point with the greatest stress
  double yMax = 0.0;
  double sigmaMax = 0.0;
};
static_assert(sizeof(MtaGroupResult) == 88);

// Six rows in group order: the result set of one strain state.
inline constexpr int32_t kMtaResultSetBytes = 6 * static_cast<int32_t>(sizeof(MtaGroupResult));
static_assert(kMtaResultSetBytes == 528);

// Moves one row to axes whose origin lies at (−dx, −dy) in the current axes:
// ez takes the plane's value there, the intercepts follow, the coordinates
// become x − dx and y − dy.
void ShiftResultRow(MtaGroupResult& row, double dx, double dy);

// The stresses of one load condition: first and second are its (N, Mx, My)
// of phase I and phase II; the two result sets (six rows each) get the planes
// of the first phase and of the final state. error 0 on success.
void MtaLoadCondition(const SectionModel& model, const double* first, const double* second,
                      MtaGroupResult* firstRows, MtaGroupResult* finalRows, int32_t& error);

// The allowable-stress domain run: the first phase of a section with a second
// casting (packet 6001), then the domain. error 0 on success.
void MtaFirstPhase(SectionModel& model, int32_t& error);

}  // namespace ek
