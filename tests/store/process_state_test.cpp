/*
 * Fills the store's globals, opens a document and registers a reset function from outside the
 * store, then checks that one ResetProcessState call puts the checked values back to zero and the
 * live block count back to its start.
 */
#include "store/process_state.h"

#include <gtest/gtest.h>

#include "platform/memory.h"
#include "store/box.h"
#include "store/document.h"
#include "store/element_record.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/units.h"
#include "tests/support/scripted_backend.h"

namespace ek {
namespace {

// Stands for the state of a layer above the store, which the store can reach only through the
// registered function.
int32_t g_upperState = 0;
void ResetUpperState() { g_upperState = 0; }

// One reset releases what the store holds and puts back every global,
// including what an upper layer registered.
TEST(ProcessState, ResetReleasesTheStoreAndRestoresEveryGlobal) {
  test::ScriptedBackend shell;
  // Clears what earlier tests in the process left, so that the count below is a true baseline.
  ResetProcessState();
  const size_t blocksAtStart = platform::MemLiveBlocks();

  FileHandle none = 0;
  NewDocument(none);
  const double value = 1.5;
  BoxPacketPut(&value, sizeof value, 1, kPkReferenceAxialForce, 0);
  GroupPresentFlags()[1] = 1;
  ResultsFlags() = 7;
  CleanFlag() = 1;
  DocumentTitle()[0] = u'A';
  MaterialsConfirmed() = 1;
  GV().drawingCounter = 12;
  GV().languageSwitch = 1;
  InitPrintFont(PrintFont());
  InitUnitRecords();
  RegisterProcessReset(&ResetUpperState);
  RegisterProcessReset(&ResetUpperState);  // once only
  g_upperState = 5;
  // Without blocks to release, the equality after the reset would prove nothing.
  ASSERT_GT(platform::MemLiveBlocks(), blocksAtStart);

  ResetProcessState();
  EXPECT_EQ(platform::MemLiveBlocks(), blocksAtStart);
  EXPECT_EQ(DocumentBox().descriptors, 0u);
  EXPECT_EQ(DocumentBox().count, 0);
  EXPECT_EQ(GroupPresentFlags()[1], 0);
  EXPECT_EQ(ResultsFlags(), 0);
  EXPECT_EQ(CleanFlag(), 0);
  EXPECT_EQ(DocumentTitle()[0], u'\0');
  EXPECT_EQ(MaterialsConfirmed(), 0);
  EXPECT_EQ(GV().drawingCounter, 0);
  EXPECT_EQ(GV().languageSwitch, 0);
  EXPECT_EQ(PrintFont().height, 0);
  EXPECT_EQ(LanguageTableCount(), 0);
  EXPECT_EQ(g_upperState, 0);
}

}  // namespace
}  // namespace ek
