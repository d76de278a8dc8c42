// What a domain run shows while it traces: the progress dialog of the level
// loop and the warnings of its interpolated points. The engine's level loop
// (engine/domain_driver.h) calls back for its progress and gives its
// messages back; the run shows them here.
#pragma once

#include <cstdint>

#include "engine/domain_driver.h"
#include "store/messages.h"

namespace ek {

// TraceDomainLevels under the progress dialog: the dialog is created, moved
// to level·100/count at every level with the text of the level, and
// destroyed when the levels are done; the message the loop ended with is
// shown before the dialog goes. error as TraceDomainLevels gives it.
void TraceDomainLevelsWithProgress(const SectionModel& model, const double* matrices, const DomainPoint* curve,
                                   int32_t curveRows, double range, const double* levels, int32_t count,
                                   int32_t angles, const LevelRowsAt& rowsAt, MessageList& warnings,
                                   int32_t& error);

// The warnings of interpolated points of a run, closed by the advice on the
// approximation, shown as one list (nothing for an empty list).
void ShowDomainWarnings(MessageList& list);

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
