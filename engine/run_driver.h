// The run drivers of the bending command and the readers of the stored
// actions. Both drivers move the section to the transport point chosen by the
// reference system, keep that point for the readers and reports that come
// later, run the calculation and move the stored results back to the input
// axes.
#pragma once

#include <cstdint>

#include "engine/section_model.h"
#include "store/action_records.h"

namespace ek {

// The point of the input axes to which the last run moved the section. It
// lives as long as the program (not saved, not reset by a new document).
struct TransportPoint {
  double xb = 0.0;
  double yb = 0.0;
};
TransportPoint& CurrentTransportPoint();

// The allowable-stress check of every load condition (packets 6001 and 6002,
// one 528-byte result set per condition, in the input axes). error 0 on
// success, else the solver's error, or 1 when the stored load conditions are
// refused.
void ComputeLoadConditionStresses(SectionModel& model, int32_t& error);

// The domain run of analysis types 4-7 under method 2 or 3; the domain rows
// come back in the input axes. error 0 on success.
void RunAnalysis(SectionModel& model, int32_t& error);

// The first-phase actions of packet 4001 (zeros when absent), with the moments
// moved to the transport point under reference system 1 and the moment the
// analysis type does not use set to 0.
void GetFirstPhaseActions(double& n, double& mx, double& my);

// The load conditions of packet 4002 into rows (room for 60), both action sets
// treated like the first-phase actions. Returns 0; a packet with more rows
// than that is refused with a message, count 0 and the result 1.
[[nodiscard]] int32_t GetLoadConditions(LoadConditionRow* rows, int32_t& count);

}  // namespace ek
