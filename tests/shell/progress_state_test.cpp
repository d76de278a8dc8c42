// The progress service's operations on its one window, without a toolkit.
#include "shell/core/progress_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process_guard.h"

namespace ek {
namespace {

// A window that records what it was asked; its pump may press "Annulla".
class RecordingWindow : public ProgressWindowPort {
 public:
  // The log keeps the two kinds of create apart by the plus sign: operation 1 gives "create+ " and
  // operation 0 gives "create ".
  void Create(std::string_view caption, bool withCancel) override {
    log.push_back(std::string(withCancel ? "create+ " : "create ") + std::string(caption));
  }
  void SetBar(int32_t percent) override { log.push_back("bar " + std::to_string(percent)); }
  void Pump(const std::function<bool()>& keepGoing) override {
    // The answer is taken before the click below is made, so the pump that gets the click still
    // logs "pump" and "no pump" begins with the next step.
    log.push_back(keepGoing() ? "pump" : "no pump");
    // With pressAtPump 0 the test short-circuits and no click ever comes. Otherwise the equality
    // makes it come once, at exactly that pump, through the shared progress state.
    if (pressAtPump > 0 && ++pumps == pressAtPump) CurrentProgress().cancel = 1;
  }
  void SetText(std::string_view text) override { log.push_back("text " + std::string(text)); }
  void Destroy() override { log.push_back("destroy"); }

  std::vector<std::string> log;
  int pressAtPump = 0;
  int pumps = 0;
};

TEST(ProgressState, StepsReportTheCancelFlagFromTheClickOnAndTheWindowStaysUntilDestroyed) {
  test::ProcessGuard guard;
  RecordingWindow w;
  // The click falls in the third step, at 60 percent. That step already returns 1, so the flag is
  // read after the pump.
  w.pressAtPump = 3;
  EXPECT_FALSE(CalculationRunning());
  EXPECT_EQ(RunProgressOperation(w, "x", 10, 2), 0) << "a step without a window does nothing";
  EXPECT_EQ(RunProgressOperation(w, "x", 0, 3), 0);
  EXPECT_TRUE(w.log.empty());

  EXPECT_EQ(RunProgressOperation(w, "Calcolo dominio N-Mx-My", 0, 1), 0);
  EXPECT_TRUE(CalculationRunning());
  std::vector<int32_t> flags;
  for (int k = 1; k <= 5; ++k) flags.push_back(RunProgressOperation(w, "step", k * 20, 2));
  EXPECT_EQ(flags, (std::vector<int32_t>{0, 0, 1, 1, 1})) << "0 until the click, 1 after";
  EXPECT_TRUE(CalculationRunning()) << "Annulla does not close the window";
  EXPECT_EQ(RunProgressOperation(w, "", 0, 7), 0) << "any other operation does nothing";
  RunProgressOperation(w, "", 0, 3);
  EXPECT_FALSE(CalculationRunning());
  // Each step sets the bar, pumps, then sets the text, and a cancelled step still does all three.
  // The ignored operation 7 leaves no entry.
  EXPECT_EQ(w.log, (std::vector<std::string>{"create+ Calcolo dominio N-Mx-My", "bar 20", "pump", "text step",
                                             "bar 40", "pump", "text step", "bar 60", "pump", "text step",
                                             "bar 80", "no pump", "text step", "bar 100", "no pump", "text step",
                                             "destroy"}));

  // Without "Annulla"; a second create starts afresh.
  w.log.clear();
  RunProgressOperation(w, "a", 0, 0);
  // The window of "a" is still open here, so this create destroys it first, hence the "destroy"
  // between the two creates.
  RunProgressOperation(w, "b", 0, 0);
  EXPECT_EQ(CurrentProgress().cancel, 0);
  RunProgressOperation(w, "", 0, 3);
  EXPECT_EQ(w.log, (std::vector<std::string>{"create a", "destroy", "create b", "destroy"}));
}

TEST(ProgressState, ACloseDuringTheCalculationIsKeptForOnce) {
  test::ProcessGuard guard;
  EXPECT_FALSE(TakeCloseRequest());
  RequestCloseAfterCalculation();
  // Taking the request also clears it, so the second take finds none.
  EXPECT_TRUE(TakeCloseRequest());
  EXPECT_FALSE(TakeCloseRequest());
}

}  // namespace
}  // namespace ek
