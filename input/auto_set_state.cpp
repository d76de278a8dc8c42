/*
 * Holds one process-wide word and registers its reset to 0 on first use.
 */
#include "input/auto_set_state.h"

#include "store/process_state.h"

namespace ek {

int32_t& AutoSetState() {
  static int32_t state = [] {
    RegisterProcessReset([] { AutoSetState() = 0; });
    return 0;
  }();
  return state;
}

}  // namespace ek
