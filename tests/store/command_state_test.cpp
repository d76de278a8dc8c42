/*
 * Gives the load condition and the last view pair values other than their cleared ones, so the
 * checks after NewDocument show a reset, then closes the document before the fixture is torn down.
 */
#include "store/command_state.h"

#include <gtest/gtest.h>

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

TEST_F(CommandStateTest, ANewDocumentClearsTheLoadConditionAndTheViews) {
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
