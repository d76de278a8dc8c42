// What the tests choose in the engine through its link seams
// (engine/seams.h); every test binary links these in place of the
// program's. The process reset puts the program's choices back.
#pragma once

#include "engine/seams.h"

namespace ek {

// The routine that the domain curves gather the strain limits with; nullptr
// (as the reset leaves it): the program's, CollectStrainLimits.
StrainLimitCollector& DomainStrainLimitCollector();

// The form of the bar loops from now on (BarSumsForm::kFastest: the
// program's); a form the processor lacks is not taken.
void UseBarSumsForm(BarSumsForm form);

// The work in nanoseconds that pays for one worker of the calculations (0:
// any work is spread); a negative value puts the program's back.
void SetWorkPerWorker(double nanoseconds);

// How the system answers the engine's threads that start from now on: they
// start (as the reset leaves it), or it refuses them as std::thread meets a
// refusal, with std::system_error (no room for a stack) or std::bad_alloc.
enum class ThreadStarts { kStarted, kNoStack, kNoMemory };
void RefuseThreadStarts(ThreadStarts answer);

}  // namespace ek
