// The program's side of the engine's link seams: its own collector of the
// strain limits, the fastest form of the bar loops, its own work per worker.
// The tests link their own definitions in place of this file's.
#include "engine/seams.h"

namespace ek::seam {

StrainLimitCollector DomainStrainLimits(StrainLimitCollector program) { return program; }

BarSumsForm BarLoopForm(BarSumsForm program) { return program; }

double WorkPaidPerWorker(double program) { return program; }

void ThreadStarting() {}

}  // namespace ek::seam
