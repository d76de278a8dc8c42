#include "store/command_state.h"

#include "store/document.h"
#include "store/process_state.h"

namespace ek {
namespace {

struct CommandState {
  int32_t loadCondition = 0;
  ViewPair lastViews;
};

// Cleared with the rest of the document's data by every new document, and
// by the process-state reset.
void ClearCommandState();

CommandState& State() {
  static CommandState state = [] {
    RegisterProcessReset(&ClearCommandState);
    RegisterDocumentReset(&ClearCommandState);
    return CommandState{};
  }();
  return state;
}

void ClearCommandState() { State() = CommandState{}; }

}  // namespace

int32_t& CurrentLoadCondition() { return State().loadCondition; }
ViewPair& LastViewPair() { return State().lastViews; }

}  // namespace ek
