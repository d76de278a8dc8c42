/*
 * Checks that a view request records its pair of views and reaches the drawing hook if one is
 * installed, and that a new document resets this state.
 */
#include "input/command_state.h"

#include <gtest/gtest.h>

#include "input/output_hooks.h"
#include "store/document.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

class CommandStateTest : public ::testing::Test {
 protected:
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
};

// Starts outside the recorded kinds, so a hook that never ran shows.
ViewKind g_first = -1;
void RecordView(CommandResult& result, ViewKind first, ViewKind) {
  g_first = first;
  result.drawingsFlag = 1;
}

TEST_F(CommandStateTest, AViewRequestGoesToTheHookOrOnlyRecordsThePair) {
  CommandResult result;
  RequestResultView(result, kViewSection, kViewDomain2D);
  EXPECT_EQ(LastViewPair().first, kViewSection);
  EXPECT_EQ(LastViewPair().second, kViewDomain2D);
  // Without a hook nothing is drawn, so the flag stays 0.
  EXPECT_EQ(result.drawingsFlag, 0);

  OutHooks().showResultView = &RecordView;
  RequestResultView(result, kViewDomain3D, kViewNone);
  EXPECT_EQ(g_first, kViewDomain3D);
  EXPECT_EQ(result.drawingsFlag, 1);
}

TEST_F(CommandStateTest, ANewDocumentClearsTheLoadConditionAndTheViews) {
  // Nonzero beforehand, so the reset is visible.
  CurrentLoadCondition() = 3;
  LastViewPair() = {kViewSection, kViewNone};
  FileHandle none = 0;
  NewDocument(none);
  EXPECT_EQ(CurrentLoadCondition(), 0);
  EXPECT_EQ(LastViewPair().first, kViewNone);
  CloseDocument();
}

}  // namespace
}  // namespace ek
