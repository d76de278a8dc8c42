// The progress window of a long calculation as the shell runs it: the
// operations of the progress service on the one window there can be, its
// cancel flag, and the state the main window consults while a calculation
// runs. The window itself is the toolkit's, reached through a port.
//
// While the window is open the calculation is under way inside a command,
// and the events handled at each step run nested inside it: the main window
// refuses commands, dropped files and document commands then, and a close
// or quit asked for meanwhile waits until the command has returned.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace ek {

// What the progress service needs of the window.
class ProgressWindowPort {
 public:
  virtual ~ProgressWindowPort() = default;
  // Creates and shows the window (bar at 0, centred on the main window),
  // with or without its "Annulla" button; its caption is the text.
  virtual void Create(std::string_view caption, bool withCancel) = 0;
  virtual void SetBar(int32_t percent) = 0;
  // Handles the events waiting, as long as keepGoing() holds.
  virtual void Pump(const std::function<bool()>& keepGoing) = 0;
  virtual void SetText(std::string_view text) = 0;
  virtual void Destroy() = 0;
};

struct ProgressState {
  bool open = false;
  int32_t cancel = 0;         // set by "Annulla", read by each step
  bool closeRequested = false;  // a close or quit came while the window was open
};

// The state of the process's progress window (reset with the process state).
ProgressState& CurrentProgress();

// One operation of the progress service: 0 create without "Annulla", 1 with
// it, 2 set the bar, handle the waiting events, set the text and return the
// cancel flag, 3 destroy; any other does nothing. A create while a window is
// open starts that window afresh; a step or a destroy without one does
// nothing. Returns the cancel flag for a step, else 0.
int32_t RunProgressOperation(ProgressWindowPort& window, std::string_view text, int32_t value, int32_t operation);

// True while a calculation shows its progress window.
bool CalculationRunning();

// The main window asks to close (or the program to quit) while a
// calculation runs: remembered for when the command has returned.
void RequestCloseAfterCalculation();
// True once, when such a close is waiting; clears it.
bool TakeCloseRequest();

}  // namespace ek
