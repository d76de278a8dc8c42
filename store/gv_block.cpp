/*
 * Holds the process's single GVBlock, built on the first call.
 */
#include "store/gv_block.h"

namespace ek {

GVBlock& GV() {
  static GVBlock block;
  return block;
}

}  // namespace ek
