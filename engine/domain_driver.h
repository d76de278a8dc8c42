// The domain driver: the resisting domain that the analysis type asks for
// (4 N-Mx, 5 N-My, 6 N-Mx-My at the axial forces of the verification actions,
// 7 N-Mx-My at uniform levels) as packets 6003-6006, followed at the
// ultimate limit state by the additional eccentricity of the N-M curves
// (packet 6007, engine/domain_eccentricity.h), and the progress dialog of
// the level loop.
#pragma once

#include <cstdint>

#include "engine/section_model.h"

namespace ek {

// The ultimate-limit-state domain run: the domain with zero group matrices,
// then the additional eccentricity for types 4 and 5. error 0 on success.
void RunSLU(SectionModel& model, int32_t& error);

// The domain of the analysis type (4-7; any other is the fatal "DomiSUB").
// groupMatrices: six 3×3 matrices, zeros at the ultimate limit state, the
// elastic group matrices under the allowable stresses (recomputed in place by
// the Mx-My curves). error 0 on success, 1 on a failure or when the user
// cancelled the level loop (then without a message, packet 6004 holding the
// levels finished and zeros after them). Warnings of interpolated points are
// shown as one list at the end of a successful run.
//
// The settings and the rows the loop works from are read before the loop:
// the progress dialog lets window messages through between two levels, and
// nothing the loop relies on may change meanwhile. A packet 6004 that is gone
// or resized when a level is to be written ends the run with error 1.
void DomiSUB(SectionModel& model, double* groupMatrices, int32_t& error);

// The progress dialog of the level loop: 101 creates it (operation 1 with the
// cancel button), 102 moves the bar to value (percent) and reports the user's
// cancel, 103 destroys it; any other code is the fatal "ProgressBar".
void ProgressBar(int32_t code, int32_t value, int32_t operation, int32_t& cancel);

// The level under way and the number of levels, which code 102 shows.
struct DomainProgress {
  int32_t level = 0;
  int32_t levels = 0;
};
DomainProgress& CurrentDomainProgress();

}  // namespace ek
