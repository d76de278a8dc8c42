// The tests' definitions of the engine's link seams: a collector of the
// strain limits, a form of the bar loops and a work per worker of the
// tests' choosing. They name nothing of the engine but its declarations:
// each falls back on the program's choice, which it is given.
#include "tests/support/seams/engine_seams.h"

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>

#include "store/process_state.h"

namespace ek {
namespace {

// Read on the engine's workers too: the forms and the work as atomics.
struct EngineChoices {
  StrainLimitCollector collector = nullptr;
  std::atomic<int> form{-1};       // a BarSumsForm, -1 for the program's
  std::atomic<double> work{-1.0};  // nanoseconds, negative for the program's
  std::atomic<int> threadStarts{0};  // a ThreadStarts
};

EngineChoices& Choices() {
  static EngineChoices choices = [] {
    RegisterProcessReset([] {
      Choices().collector = nullptr;
      Choices().form = -1;
      Choices().work = -1.0;
      Choices().threadStarts = 0;
    });
    return EngineChoices{};
  }();
  return choices;
}

}  // namespace

StrainLimitCollector& DomainStrainLimitCollector() { return Choices().collector; }

void UseBarSumsForm(BarSumsForm form) { Choices().form = static_cast<int>(form); }

void SetWorkPerWorker(double nanoseconds) { Choices().work = nanoseconds < 0.0 ? -1.0 : nanoseconds; }

void RefuseThreadStarts(ThreadStarts answer) { Choices().threadStarts = static_cast<int>(answer); }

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

void ThreadStarting() {
  switch (static_cast<ThreadStarts>(Choices().threadStarts.load())) {
    case ThreadStarts::kStarted: return;
    case ThreadStarts::kNoStack: throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
    case ThreadStarts::kNoMemory: throw std::bad_alloc();
  }
}

}  // namespace seam
}  // namespace ek
