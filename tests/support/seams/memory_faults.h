// The tests' memory that runs short, behind the platform's link seam
// (platform/seams.h): every test binary links this definition in place of
// the program's, which never refuses.
#pragma once

#include <cstdint>

namespace ek::platform {

// Makes the n-th memory block asked for from now be refused (1 the next
// one; 0 disarms), on whichever thread asks; with `from_then_on` every
// block after it is refused too, as memory that has run out stays out. The
// count starts again from 0.
void InjectAllocationFault(int64_t nth, bool fromThenOn = false);
// Blocks asked for since the last InjectAllocationFault or ClearAllocationFaults.
int64_t AllocationCount();
// True once the armed fault has struck.
bool AllocationFaultStruck();
// Disarms the fault and clears the count (the process reset does too).
void ClearAllocationFaults();

}  // namespace ek::platform
