/*
 * Keeps one process-wide progress record and turns numbered operations into calls on the window
 * port. A create opens the record, steps report through it and a destroy closes it, while events
 * pumped inside a step may change the same record. A pending close request is kept apart and
 * survives both create and destroy.
 */
#include "shell/core/progress_state.h"

#include "shell/core/memory_short.h"
#include "store/process_state.h"

namespace ek {

ProgressState& CurrentProgress() {
  static ProgressState state = [] {
    RegisterProcessReset([] { CurrentProgress() = ProgressState{}; });
    return ProgressState{};
  }();
  return state;
}

int32_t RunProgressOperation(ProgressWindowPort& window, std::string_view text, int32_t value, int32_t operation) {
  ProgressState& state = CurrentProgress();
  switch (operation) {
    case 0:
    case 1:
      if (state.open) window.Destroy();
      state.open = true;
      state.cancel = 0;
      window.Create(text, operation == 1);
      return 0;
    case 2:
      if (!state.open) return 0;
      window.SetBar(value);
      window.Pump([&state] { return state.cancel == 0; });
      // Memory refused to an event handled meanwhile ends the calculation.
      ResumeMemoryShort();
      // The events handled may have ended the window (a destroy nested in them).
      if (!state.open) return state.cancel;
      window.SetText(text);
      return state.cancel;
    case 3:
      if (!state.open) return 0;
      // Cleared before the window goes, so that a destroy nested in Destroy() finds nothing open
      // and returns 0.
      state.open = false;
      window.Destroy();
      return 0;
    default: return 0;
  }
}

bool CalculationRunning() { return CurrentProgress().open; }

void RequestCloseAfterCalculation() { CurrentProgress().closeRequested = true; }

bool TakeCloseRequest() {
  const bool requested = CurrentProgress().closeRequested;
  CurrentProgress().closeRequested = false;
  return requested;
}

}  // namespace ek
