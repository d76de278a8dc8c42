// The tests' definition of the memory's link seam: the armed refusal.
#include "tests/support/seams/memory_faults.h"

#include <atomic>

#include "platform/seams.h"
#include "store/process_state.h"

namespace ek::platform {
namespace {

// Asked on the engine's workers too: atomics only.
struct MemoryFaults {
  std::atomic<int64_t> count{0};
  std::atomic<int64_t> armedAt{0};  // 0: none
  std::atomic<bool> fromThenOn{false};
  std::atomic<bool> struck{false};
};

MemoryFaults& Faults() {
  static MemoryFaults faults;
  // The atomics make the struct neither copyable nor assignable, so a reset cannot assign a fresh
  // one; this second static registers, once, the routine that clears the fields.
  static const bool registered = [] {
    RegisterProcessReset(&ClearAllocationFaults);
    return true;
  }();
  static_cast<void>(registered);
  return faults;
}

}  // namespace

void InjectAllocationFault(int64_t nth, bool fromThenOn) {
  MemoryFaults& f = Faults();
  // Disarmed first and armed last, so a worker that reads armedAt in between finds nothing armed.
  f.armedAt = 0;
  f.count = 0;
  f.struck = false;
  f.fromThenOn = fromThenOn;
  f.armedAt = nth > 0 ? nth : 0;
}

int64_t AllocationCount() { return Faults().count.load(); }

bool AllocationFaultStruck() { return Faults().struck.load(); }

void ClearAllocationFaults() { InjectAllocationFault(0); }

namespace seam {

bool RefusedAllocation(size_t) {
  MemoryFaults& f = Faults();
  const int64_t n = f.count.fetch_add(1) + 1;
  const int64_t at = f.armedAt.load();
  // With nth 3, blocks 1 and 2 pass, 3 is refused, and 4 passes unless fromThenOn is set.
  if (at == 0 || n < at || (n > at && !f.fromThenOn.load())) return false;
  f.struck = true;
  return true;
}

}  // namespace seam
}  // namespace ek::platform
