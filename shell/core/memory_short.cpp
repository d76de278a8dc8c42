#include "shell/core/memory_short.h"

#include <cstdio>
#include <new>

#include "bridge/bridge.h"
#include "platform/memory.h"
#include "resources/string_ids.h"
#include "shell/core/progress_state.h"
#include "store/messages.h"

namespace ek {

void ReportMemoryShort() {
  platform::MemTrimPool();
  try {
    MsgBox(kMsgMemoryShort, kBoxError);
  } catch (const std::bad_alloc&) {
    std::fputs("EK: memoria insufficiente: il comando è stato interrotto.\n", stderr);
    std::fflush(stderr);
  }
}

namespace {

// A refusal met inside the toolkit, not yet thrown on.
bool g_heldMemoryShort = false;

}  // namespace

void HoldMemoryShort() { g_heldMemoryShort = true; }

void ResumeMemoryShort() {
  if (!g_heldMemoryShort) return;
  g_heldMemoryShort = false;
  throw MemoryShort{};
}

bool RunEndingOnMemoryShort(const std::function<void()>& command) {
  try {
    const CommandMemoryScope scope;
    command();
    // A refusal the toolkit's code met and no loop of the command threw on.
    ResumeMemoryShort();
    return true;
  } catch (const std::bad_alloc&) {
    // Unwound to here, with what the command held given back.
  }
  g_heldMemoryShort = false;
  if (CalculationRunning()) {
    int32_t cancel = 0;
    ProgressService("", 0, kProgressDestroy, cancel);
  }
  ReportMemoryShort();
  return false;
}

}  // namespace ek
