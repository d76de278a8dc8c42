#include "engine/domain.h"

namespace ek {

// The 3D surface is not part of this build yet: no packets written.
void Domain3DSections() {}

}  // namespace ek
