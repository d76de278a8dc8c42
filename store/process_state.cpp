#include "store/process_state.h"

#include "platform/memory.h"
#include "store/gv_block.h"
#include "store/units_core.h"

namespace ek {

void ResetProcessState() {
  // Upper layers first: their state may point into the store's.
  state_reset::RegisteredResets();
  state_reset::LanguageState();
  state_reset::BoxState();
  state_reset::DocumentState();
  state_reset::UnitsState();
  DerivedUnitGroupList().clear();
  state_reset::MaterialsState();
  GV() = GVBlock{};
  platform::MemTrimPool();
}

}  // namespace ek
