#include "store/process_state.h"

#include "bridge/bridge.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "store/gv_block.h"
#include "store/units_core.h"

namespace ek {
namespace {

void (*g_resets[32])() = {};

}  // namespace

void RegisterProcessReset(void (*reset)()) {
  for (auto& slot : g_resets) {
    if (slot == reset) return;
    if (slot == nullptr) {
      slot = reset;
      return;
    }
  }
  FatalError("RegisterProcessReset");
}

void ResetProcessState() {
  // Upper layers first: their state may point into the store's.
  for (auto* reset : g_resets) {
    if (reset != nullptr) reset();
  }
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
