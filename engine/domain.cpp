#include "engine/domain.h"

namespace ek {

// The domain runs are not part of this build yet: success, no packets written.
void RunSLU(SectionModel&, int32_t& error) { error = 0; }

void Domain3DSections() {}

}  // namespace ek
