// What a domain run shows while it traces: the progress dialog of the level
// loop and the warnings of its approximate points. The engine's level loop
// (engine/domain_driver.h) calls back for its progress and the run gives its
// messages back as notes; the run shows them here.
#pragma once

#include <cstdint>

#include "engine/notes.h"

namespace ek {

// The progress dialog of a level loop: opened with its caption (and the
// cancel button), moved to level·100/count with the text of the level at
// each step (true when the user cancelled), closed.
void OpenLevelProgress();
bool LevelProgressStep(int32_t level, int32_t count);
void CloseLevelProgress();

// The warnings of approximate points of a run, closed by the advice on the
// approximation, shown as one list (nothing for none).
void ShowDomainWarnings(const NoteList& warnings);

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
