/*
 * Holds the single drawing state, built on first use and put back to its defaults by the process
 * reset.
 */
#include "output/drawing_state.h"

#include "store/process_state.h"

namespace ek {

DrawingState& CurrentDrawingState() {
  static DrawingState state = [] {
    RegisterProcessReset([] { CurrentDrawingState() = DrawingState{}; });
    return DrawingState{};
  }();
  return state;
}

}  // namespace ek
