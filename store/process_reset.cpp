// The registry of the resets the upper layers register for the process
// reset (store/process_state.h): nothing else of the store, so that a folder
// that registers one pulls no more of the store into its program than it
// uses.
#include "bridge/fatal_error.h"
#include "store/process_state.h"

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

void state_reset::RegisteredResets() {
  for (auto* reset : g_resets) {
    if (reset != nullptr) reset();
  }
}

}  // namespace ek
