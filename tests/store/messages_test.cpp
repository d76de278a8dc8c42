/*
 * Checks the message list and the message boxes by what reaches a scripted shell. A list is two
 * growing blocks, one of fixed-size entries and one of UTF-16 texts, which the add calls fill and
 * MsgListShow reads without emptying. An empty list shows nothing, one message becomes a box, and
 * several are written to the scratch file in GV() and shown as one error stream. MsgListShow
 * returns 1 when the list holds an error, else 0. The scratch file must be open before a list of
 * several is shown, and MsgListInit must come before the first add.
 */
#include "resources/string_ids.h"
#include "store/messages.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "platform/memory.h"
#include "store/file_failures.h"
#include "store/gv_block.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/file_faults.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

using test::Ansi;

class MessagesTest : public ::testing::Test {
 protected:
  // The block count is taken after the scratch file is open and before MsgListInit, so that the
  // difference at the end comes from the list and not from the set-up.
  void SetUp() override {
    scratchPath_ = dir.File("scratch.TMP");
    OpenFile(GV().scratchFile, scratchPath_.c_str(), kCreateAlways, kReadWrite);
    ASSERT_NE(GV().scratchFile, 0u);
    GV().mainWindow = 77;
    blocksBefore_ = platform::MemLiveBlocks();
    MsgListInit(list);
  }
  // The list is freed before the count is compared, since even an empty list owns two blocks. A
  // test that frees the list itself has to initialise it again.
  void TearDown() override {
    MsgListFree(list);
    EXPECT_EQ(platform::MemLiveBlocks(), blocksBefore_) << "the list freed its blocks";
    CloseFile(GV().scratchFile, scratchPath_.c_str(), 0);
  }
  // The scratch file as it is on disk.
  std::string Scratch() const { return dir.Read("scratch.TMP"); }

  // Members are built in this order and destroyed in reverse, so the guard outlasts the shell, the
  // folder and the list.
  test::ProcessGuard guard;
  test::ScriptedBackend shell;
  test::TempDir dir;
  MessageList list;

 private:
  std::string scratchPath_;
  size_t blocksBefore_ = 0;
};

// Positions in the text block count from 1, so an empty list has its next text at 1, not 0.
TEST_F(MessagesTest, InitGivesEmptyBlocksOf64Bytes) {
  EXPECT_NE(list.entries, 0u);
  EXPECT_NE(list.texts, 0u);
  EXPECT_EQ(list.entriesCapacity, 64);
  EXPECT_EQ(list.textsCapacity, 64);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.errors, 0);
  EXPECT_EQ(list.textBytes, 0);
  EXPECT_EQ(list.nextPosition, 1);
}

TEST_F(MessagesTest, AnEmptyListShowsNothing) {
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 0);
  EXPECT_TRUE(shell.boxes.empty());
  EXPECT_TRUE(shell.streams.empty());
}

// The last argument asks for the summary line, yet a single message ignores it: the box holds the
// message alone and the scratch file is not shown.
TEST_F(MessagesTest, OneWarningGivesTheAttenzioneBoxAndZero) {
  MsgListAddIdInt(list, kStrBarOutside, 3, kSeverityWarning);
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].caption, Ansi("Attenzione"));
  EXPECT_EQ(shell.boxes[0].text, Ansi("Attenzione: armatura 3 esterna alla sezione"));
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconWarning);
  EXPECT_TRUE(shell.streams.empty());
}

// The severity given to the add call picks the caption and the icon, and raises the error count
// that makes the result 1.
TEST_F(MessagesTest, OneErrorGivesTheErroreBoxAndOne) {
  MsgListAddIdInt(list, kStrBarAreaNegative, 7, kSeverityError);
  EXPECT_EQ(list.errors, 1);
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 0), 1);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].caption, Ansi("Errore"));
  EXPECT_EQ(shell.boxes[0].text, Ansi("Riga 7: area armatura negativa"));
  EXPECT_EQ(shell.boxes[0].type, kMbOk | kMbIconError);
}

// The summary counts errors, not messages: three were added, one of them a warning, so it says 2.
// A blank line sets it apart.
TEST_F(MessagesTest, SeveralMessagesGoToTheErrorStreamWithTheSummary) {
  MsgListAddIdInt(list, kStrBarAreaNegative, 1, kSeverityError);
  MsgListAddIdInt(list, kStrBarOutside, 2, kSeverityWarning);
  MsgListAddIdInt(list, kStrBarAreaNegative, 3, kSeverityError);
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 1);
  EXPECT_TRUE(shell.boxes.empty());
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].captionId, kCaptionDataCheck);
  const std::string expected = Ansi(
      "Riga 1: area armatura negativa\r\n"
      "Attenzione: armatura 2 esterna alla sezione\r\n"
      "Riga 3: area armatura negativa\r\n"
      "\r\n"
      "Riscontrati 2 errori nei dati\r\n");
  EXPECT_EQ(shell.streams[0].text, expected) << "shown from the start of the file";
  EXPECT_EQ(Scratch(), expected);
}

TEST_F(MessagesTest, ThreeWarningsWithTheSummaryCountNoErrors) {
  for (int32_t i = 1; i <= 3; ++i) MsgListAddIdInt(list, kStrBarOutside, i, kSeverityWarning);
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 0);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Ansi("Attenzione: armatura 1 esterna alla sezione\r\n"
                                        "Attenzione: armatura 2 esterna alla sezione\r\n"
                                        "Attenzione: armatura 3 esterna alla sezione\r\n"
                                        "\r\n"
                                        "Riscontrati 0 errori nei dati\r\n"));
}

// The first list writes 193 bytes (five lines of 32, a blank line and a summary of 31) and the
// second only 20. Without cutting the file to its new length, the tail of the first would follow
// the second.
TEST_F(MessagesTest, ASecondShorterListLeavesNothingOfTheFirst) {
  for (int32_t i = 1; i <= 5; ++i) MsgListAddIdInt(list, kStrBarAreaNegative, i, kSeverityError);
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 1);
  MsgListFree(list);
  MsgListInit(list);
  MsgListAddId(list, kStrError, kSeverityWarning);
  MsgListAddId(list, kStrCaptionWarning, kSeverityWarning);
  EXPECT_EQ(MsgListShow(list, 18112, 0), 0);
  ASSERT_EQ(shell.streams.size(), 2u);
  EXPECT_EQ(shell.streams[1].captionId, 18112);
  EXPECT_EQ(shell.streams[1].text, "Errore\r\nAttenzione\r\n");
  EXPECT_EQ(Scratch(), "Errore\r\nAttenzione\r\n") << "the file was cut";
}

// The fault must be cleared before the second show, which works from the same list: a failed write
// takes no message out of it. EndFileFailures still reports the failure but opens no second box.
TEST_F(MessagesTest, AListThatCannotBeWrittenGivesTheWriteErrorAndTheNextListIsWhole) {
  for (int32_t i = 1; i <= 3; ++i) MsgListAddIdInt(list, kStrBarAreaNegative, i, kSeverityError);
  platform::InjectFullFolder(dir.path());
  shell.AnswerBoxes({kIdOk});
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 1) << "its errors count all the same";
  platform::ClearFileFaults();
  EXPECT_TRUE(shell.streams.empty()) << "no list cut short";
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, dir.File("scratch.TMP") + "\nErrore in scrittura del file.");
  EXPECT_TRUE(EndFileFailures()) << "the command that showed it ends as one whose file failed";
  EXPECT_EQ(shell.boxes.size(), 1u) << "told once";
  EXPECT_EQ(MsgListShow(list, kCaptionDataCheck, 1), 1);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Scratch());
  // The first line is 30 characters plus CR LF, hence 32.
  EXPECT_EQ(shell.streams[0].text.substr(0, 32), "Riga 1: area armatura negativa\r\n");
}

// The limit applies when a message is shown, not when it is added: 300 units take 600 bytes in the
// list. Both ways of showing cut alike, so adding "y" to the same list turns the box into a stream
// whose first line is again 254 long.
TEST_F(MessagesTest, ALongTextIsCutTo254UnitsWhenShown) {
  const std::u16string longText(300, u'x');
  MsgListAddText(list, longText.data(), 300, kSeverityWarning);
  EXPECT_EQ(list.textBytes, 600) << "stored whole";
  shell.AnswerBoxes({kIdOk});
  MsgListShow(list, kCaptionDataCheck, 0);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, std::string(254, 'x'));
  MsgListAddText(list, u"y", 1, kSeverityWarning);
  MsgListShow(list, kCaptionDataCheck, 0);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, std::string(254, 'x') + "\r\ny\r\n");
}

// An entry takes 12 bytes, and so does a text of six UTF-16 units. Five of either make 60 and fit
// in 64; the sixth needs 72, and the block becomes exactly that. The sixth text starts at 1 + 5 x
// 12 = 61, and the next would start at 73.
TEST_F(MessagesTest, BlocksGrowToExactlyTheSizeNeeded) {
  for (int32_t i = 0; i < 5; ++i) MsgListAddText(list, u"abcdef", 6, kSeverityWarning);
  EXPECT_EQ(list.entriesCapacity, 64) << "five entries fit 64 bytes";
  EXPECT_EQ(list.textsCapacity, 64);
  MsgListAddText(list, u"abcdef", 6, kSeverityError);
  EXPECT_EQ(list.count, 6);
  EXPECT_EQ(list.errors, 1);
  EXPECT_EQ(list.entriesCapacity, 72) << "six entries, no spare";
  EXPECT_EQ(list.textsCapacity, 72);
  EXPECT_EQ(list.textBytes, 72);
  EXPECT_EQ(list.nextPosition, 73);
  const auto* entries = BlockAs<MessageEntry>(list.entries);
  EXPECT_EQ(entries[5].position, 61);
  EXPECT_EQ(entries[5].bytes, 12);
  EXPECT_EQ(entries[5].severity, kSeverityError);
  EXPECT_EQ(entries[0].position, 1) << "old contents copied";
  EXPECT_EQ(BlockAs<char16_t>(list.texts)[0], u'a');
}

// The second integer lands in the first placeholder: 4 and 5 give "Nz 5 = 4". A placeholder with
// no value left for it stays in the text as it is. The line feed inside a message is kept bare; CR
// LF is added only after each message.
TEST_F(MessagesTest, AddingWithIntegersAndTexts) {
  // 11208 "Nz [§I] = [§V] [§UdM]": two fillings, each of the first remaining placeholder.
  MsgListAddIdInt2(list, 11208, 4, 5, kSeverityWarning);
  // 18511 "[§V]\nFile incompatibile." with an 8-bit path holding a Windows-1252 letter.
  const std::string path = Ansi("/home/u/€uro.EK");
  MsgListAddIdText(list, kStrIncompatible, path.data(), static_cast<int32_t>(path.size()), kSeverityError);
  MsgListShow(list, kCaptionDataCheck, 0);
  ASSERT_EQ(shell.streams.size(), 1u);
  EXPECT_EQ(shell.streams[0].text, Ansi("Nz 5 = 4 [§UdM]\r\n/home/u/€uro.EK\nFile incompatibile.\r\n"));
}

// The answers are queued in the order of the calls, and the last is Yes so that the result of
// MsgBoxAsk can be told from the others. The boxes are compared afterwards by index, so a new call
// in the middle shifts every index after it.
TEST_F(MessagesTest, BoxesCaptionsKindsAndAnswers) {
  shell.AnswerBoxes({kIdOk, kIdOk, kIdOk, kIdOk, kIdOk, kIdOk, kIdOk, kIdOk, kIdYes});
  EXPECT_EQ(MsgBox(kStrErrorSummary, kBoxPlain), kIdOk);
  EXPECT_EQ(MsgBox(kStrErrorSummary, kBoxWarning), kIdOk);
  EXPECT_EQ(MsgBoxInt(kStrErrorSummary, kBoxPlain, 12), kIdOk);
  const int32_t two[2] = {8, 9};
  MsgBoxInts(kStrLoadCondition, kBoxWarning, two, 2);
  const int32_t ids[2] = {kStrError, kStrCaptionWarning};
  EXPECT_EQ(MsgBoxLines(ids, 2, kBoxError), kIdOk);
  // The escape ends at 'x', which is no hexadecimal digit; a letter from a to f there would be
  // read as part of it. The text is shorter than its capacity of 16 and ends at its zero.
  char name[16] = "\x80x.SEZ";
  EXPECT_EQ(MsgBoxText(kStrIncompatible, kBoxWarning, name, 16), kIdOk);
  // The count of 6 takes in the terminator, which must not reach the box: five characters are
  // shown.
  EXPECT_EQ(MsgBoxUCString(kStrIncompatible, 1, u"y.ARM", 6), kIdOk);
  const char full[3] = {'a', 'b', 'c'};  // no zero within its capacity: all of it
  EXPECT_EQ(MsgBoxText(kStrIncompatible, kBoxError, full, 3), kIdOk);
  EXPECT_EQ(MsgBoxAsk(kStrIncompatible, kBoxQuestion, u"z", 2), kIdYes);
  ASSERT_EQ(shell.boxes.size(), 9u);

  EXPECT_EQ(shell.boxes[0].caption, " ");
  EXPECT_EQ(shell.boxes[0].type, kMbOk);
  // MsgBox fills nothing in, so the placeholder appears as stored, with 0xA7 as the 8-bit section
  // sign.
  EXPECT_EQ(shell.boxes[0].text, "Riscontrati [\xa7I] errori nei dati");
  EXPECT_EQ(shell.boxes[1].caption, "Attenzione");
  EXPECT_EQ(shell.boxes[1].type, kMbOk | kMbIconWarning);
  EXPECT_EQ(shell.boxes[2].caption, "Errore") << "MsgBoxInt has no plain kind";
  EXPECT_EQ(shell.boxes[2].type, kMbOk | kMbIconError);
  EXPECT_EQ(shell.boxes[2].text, "Riscontrati 12 errori nei dati");
  EXPECT_EQ(shell.boxes[3].text, "CONDIZIONE DI CARICO 8: 9");
  EXPECT_EQ(shell.boxes[3].caption, "Attenzione");
  EXPECT_EQ(shell.boxes[4].text, "Errore\r\nAttenzione");
  EXPECT_EQ(shell.boxes[4].caption, "Errore");
  EXPECT_EQ(shell.boxes[5].text, "\x80x.SEZ\nFile incompatibile.");
  EXPECT_EQ(shell.boxes[6].text, "y.ARM\nFile incompatibile.");
  EXPECT_EQ(shell.boxes[6].caption, "Errore");
  EXPECT_EQ(shell.boxes[7].text, "abc\nFile incompatibile.");
  EXPECT_EQ(shell.boxes[8].text, "z\nFile incompatibile.");
  EXPECT_EQ(shell.boxes[8].caption, "Attenzione");
  EXPECT_EQ(shell.boxes[8].type, kMbYesNo);
}

// A hundred lines would come to almost 3400 units. The cut falls at a unit, not at a line end: 30
// whole lines make 1020, and three units of the next one follow.
TEST_F(MessagesTest, MsgBoxLinesIsCutAt1023Units) {
  int32_t ids[100];
  for (int32_t& id : ids) id = kStrErrorSummary;  // 32 units each, 34 with CR LF
  shell.AnswerBoxes({kIdOk});
  MsgBoxLines(ids, 100, kBoxWarning);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text.size(), 1023u);
}

}  // namespace
}  // namespace ek
