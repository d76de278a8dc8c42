/*
 * Checks that cutting a message list back to its first entries also takes back the error count,
 * the text bytes and the next text position. The fixture opens the global scratch file before it
 * sets up the list and releases them in reverse order. The tests add texts, truncate, then add or
 * show messages to prove that the list still works.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/cp1252.h"
#include "resources/string_ids.h"
#include "store/gv_block.h"
#include "store/messages.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

class MessageTruncateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir.File("scratch.TMP");
    OpenFile(GV().scratchFile, path_.c_str(), kCreateAlways, kReadWrite);
    MsgListInit(list);
  }
  // Runs before the members are destroyed, so the scratch file is closed while its temporary
  // directory still exists.
  void TearDown() override {
    MsgListFree(list);
    CloseFile(GV().scratchFile, path_.c_str(), 0);
  }

  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  MessageList list;

 private:
  std::string path_;
};

TEST_F(MessageTruncateTest, KeepsTheFirstEntriesWithTheirErrorsAndTextBytes) {
  MsgListAddText(list, u"uno", 3, 0);
  MsgListAddText(list, u"due", 3, kSeverityError);
  const int32_t bytesOfTwo = list.textBytes;
  MsgListAddText(list, u"tre!", 4, kSeverityError);
  MsgListAddText(list, u"quattro", 7, kSeverityWarning);
  // Only the two entries of error severity count; the warning does not.
  ASSERT_EQ(list.errors, 2);

  MsgListTruncate(list, 2);
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(list.errors, 1);
  EXPECT_EQ(list.textBytes, bytesOfTwo);
  // Positions count from 1, so the next text starts one past the bytes in use, and an empty list
  // gives 1.
  EXPECT_EQ(list.nextPosition, bytesOfTwo + 1);

  // What comes after is laid down where the dropped texts were.
  MsgListAddText(list, u"cinque", 6, 0);
  const auto* entries = BlockAs<const MessageEntry>(list.entries);
  EXPECT_EQ(entries[2].position, bytesOfTwo + 1);
  // Position bytesOfTwo + 1 is offset bytesOfTwo in the block; six units take 12 bytes.
  EXPECT_EQ(std::memcmp(BlockData(list.texts) + bytesOfTwo, u"cinque", 12), 0);

  MsgListTruncate(list, 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.errors, 0);
  EXPECT_EQ(list.textBytes, 0);
  EXPECT_EQ(list.nextPosition, 1);
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 0) << "an empty list shows nothing";
}

TEST_F(MessageTruncateTest, ACountOutsideTheListChangesNothing) {
  MsgListAddText(list, u"uno", 3, kSeverityError);
  MsgListAddText(list, u"due", 3, 0);
  // The counts as they were (a list, which owns its blocks, is not copied).
  const struct {
    int32_t count, errors, textBytes, nextPosition;
  } before{list.count, list.errors, list.textBytes, list.nextPosition};
  // The list holds two entries, so 2 is the edge where nothing is left to drop, 3 lies beyond it
  // and -1 below zero.
  for (int32_t count : {2, 3, -1}) {
    MsgListTruncate(list, count);
    EXPECT_EQ(list.count, before.count) << count;
    EXPECT_EQ(list.errors, before.errors) << count;
    EXPECT_EQ(list.textBytes, before.textBytes) << count;
    EXPECT_EQ(list.nextPosition, before.nextPosition) << count;
  }
  shell.AnswerBoxes({kIdOk});
  MsgListTruncate(list, 1);
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 1);
  ASSERT_EQ(shell.boxes.size(), 1u) << "one entry left: a box";
  EXPECT_EQ(shell.boxes[0].text, "uno");
}

}  // namespace
}  // namespace ek
