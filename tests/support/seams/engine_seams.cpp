// The tests' definitions of the engine's link seams: a collector of the
// strain limits, a form of the bar loops and a work per worker of the
// tests' choosing. They name nothing of the engine but its declarations:
// each falls back on the program's choice, which it is given.
#include "tests/support/seams/engine_seams.h"

#include <atomic>

#include "store/process_state.h"

namespace ek {
namespace {

// Read on the engine's workers too: the forms and the work as atomics.
struct EngineChoices {
  StrainLimitCollector collector = nullptr;
  std::atomic<int> form{-1};       // a BarSumsForm, -1 for the program's
  std::atomic<double> work{-1.0};  // nanoseconds, negative for the program's
  std::atomic<bool> threadsRefused{false};
};

EngineChoices& Choices() {
  static EngineChoices choices = [] {
    RegisterProcessReset([] {
      Choices().collector = nullptr;
      Choices().form = -1;
      Choices().work = -1.0;
      Choices().threadsRefused = false;
    });
    return EngineChoices{};
  }();
  return choices;
}

}  // namespace

StrainLimitCollector& DomainStrainLimitCollector() { return Choices().collector; }

void UseBarSumsForm(BarSumsForm form) { Choices().form = static_cast<int>(form); }

void SetWorkPerWorker(double nanoseconds) { Choices().work = nanoseconds < 0.0 ? -1.0 : nanoseconds; }

void RefuseThreadStarts(bool refused) { Choices().threadsRefused = refused; }

namespace seam {

StrainLimitCollector DomainStrainLimits(StrainLimitCollector program) {
  const StrainLimitCollector chosen = Choices().collector;
  return chosen != nullptr ? chosen : program;
}

BarSumsForm BarLoopForm(BarSumsForm program) {
  const int form = Choices().form.load(std::memory_order_relaxed);
  return form < 0 ? program : static_cast<BarSumsForm>(form);
}

double WorkPaidPerWorker(double program) {
  const double work = Choices().work.load(std::memory_order_relaxed);
  return work < 0.0 ? program : work;
}

bool ThreadStartRefused() { return Choices().threadsRefused.load(); }

}  // namespace seam
}  // namespace ek
