// The program's side of the memory's link seam: the system's answer stands.
// The tests link their own definition in place of this file's.
#include "platform/seams.h"

namespace ek::platform::seam {

bool RefusedAllocation(size_t) { return false; }

}  // namespace ek::platform::seam
