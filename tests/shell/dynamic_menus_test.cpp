// The dynamic menus without a toolkit: the entries of a popup from the menu
// tree, and the dispatch of a command with its temporary file.
#include "resources/string_ids.h"
#include "shell/core/dynamic_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file.h"
#include "shell/core/app.h"
#include "shell/core/main_frame_core.h"
#include "shell/core/text_files.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/test_menu_tree.h"
#include "tests/support/scoped_env.h"

namespace ek {
namespace {

// Checks how popup entries are built from a menu tree and how a chosen entry runs as a command.
// The first test reads entries straight from a fake tree; the others start the application against
// a fake host and pass an item id and its parent id to DispatchDynamicCommand. There the input
// seam plays the command: it writes to the temporary file it is handed and fills in the result,
// after which the tests look at what was asked, shown, posted and notified. Doubles hang on the
// shared Seams(), so they must be in place before the dispatch that should reach them.
TEST(DynamicMenuEntries, ThePopupFollowsTheTreeWithTextsPromptsAndStates) {
  test::ProcessGuard guard;
  test::TestMenuTree tree;
  tree.Install();
  EXPECT_EQ(DynamicMenuKind(2), kInputMenu);
  EXPECT_EQ(DynamicMenuKind(3), kCalculationMenu);
  EXPECT_EQ(DynamicMenuKind(4), 0);

  const std::vector<DynamicMenuEntry> top = DynamicMenuEntries(kInputMenu, 0);
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[0].kind, DynamicEntryKind::kCommand);
  EXPECT_EQ(top[0].text, "T1100");
  // The prompt follows the command id and the text follows the text id: this item carries 11101
  // and 1100.
  EXPECT_EQ(top[0].prompt, "T11101");
  EXPECT_EQ(top[0].state, 1);
  EXPECT_EQ(top[0].item.parentId, 0);
  EXPECT_EQ(top[1].kind, DynamicEntryKind::kSeparator);
  EXPECT_EQ(top[2].kind, DynamicEntryKind::kSubmenu);
  EXPECT_EQ(top[2].text, "T1200");
  EXPECT_EQ(top[3].state, 0);

  const std::vector<DynamicMenuEntry> sub = DynamicMenuEntries(kInputMenu, 2);
  ASSERT_EQ(sub.size(), 2u);
  EXPECT_EQ(sub[0].item.itemId, 21);
  EXPECT_EQ(sub[0].item.parentId, 2);
  EXPECT_EQ(sub[0].text, top[0].text) << "the same text as item 1";
  EXPECT_EQ(sub[0].item.commandId, top[0].item.commandId);
  EXPECT_EQ(sub[0].state, 2);

  // A tree that never ends is cut.
  test::Seams().menuTreeNext = [](MenuItem& item, int32_t) { item.itemId = 7; };
  EXPECT_EQ(DynamicMenuEntries(kInputMenu, 0).size(), kMaxDynamicEntries);
  MenuItem found;
  // Item 8 never turns up among the endless 7s, so the search too must give up rather than loop.
  EXPECT_FALSE(LocateDynamicItem(kInputMenu, 0, 8, found));
  test::Seams().menuTreeNext = nullptr;
  EXPECT_TRUE(DynamicMenuEntries(kInputMenu, 0).empty());
}

// Starts the application with recording doubles and turns a dispatch into data the tests can
// compare. A test sets captionId, drawings or report first, because the input seam reads them when
// the command runs.
class DispatchTest : public test::ShellFixture {
 protected:
  DispatchTest() {
    // Set before InitInstance, so posts made during startup would be recorded as well.
    app.viewerLink = std::make_unique<test::RecordingLink>(link);
    EXPECT_TRUE(app.InitInstance(host, StartupOptions{ProgramFile(), {}}));
    // Drops the notifications of startup, so that a later comparison sees those of the dispatch
    // alone.
    host.notifies.clear();
    tree.Install();
    test::Seams().input = [this](MenuItem& item, CommandResult& result) {
      asked.push_back(item);
      fileOfCommand = static_cast<uint32_t>(result.fileHandle);
      EXPECT_NE(result.fileHandle, 0);
      // The wait state is entered once while the command runs; the tests expect it back at 0
      // afterwards.
      EXPECT_EQ(host.waitDepth, 1);
      platform::FileWrite(fileOfCommand, report.data(), report.size());
      result.captionId = captionId;
      result.drawingsFlag = drawings;
    };
    // The text is copied here because the temporary file is gone once the dispatch returns.
    host.showTextWindow = [this](const std::string& path, int32_t caption) {
      std::string text;
      EXPECT_TRUE(ReadWholeTextFile(path, text, true)) << "closed before the window reads it";
      shown.push_back({caption, text});
    };
  }
  ~DispatchTest() override {
    app.CloseAllDocuments();
    app.ExitInstance();
  }
  // Fills in just the two ids, so the text id and command id that reach the input seam must come
  // from the tree.
  void Dispatch(int32_t itemId, int32_t parentId) {
    MenuItem chosen;
    chosen.itemId = itemId;
    chosen.parentId = parentId;
    DispatchDynamicCommand(*app.Frame(), &host, chosen, kInputMenu);
  }

  // Declared before app so that it is destroyed after it: the recording link owned by app writes
  // here.
  std::vector<std::string> link;
  CEKApp app;
  test::FakeHost host{app};
  test::TestMenuTree tree;
  std::vector<MenuItem> asked;
  uint32_t fileOfCommand = 0;
  std::string report = "Relazione\r\n";
  int32_t captionId = 0;
  int32_t drawings = 0;
  std::vector<std::pair<int32_t, std::string>> shown;
};

TEST_F(DispatchTest, TheItemChosenReachesInputWithItsParentAndItsFileIsGoneAfter) {
  Dispatch(21, 2);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].itemId, 21);
  EXPECT_EQ(asked[0].parentId, 2) << "the submenu is the parent";
  EXPECT_EQ(asked[0].textId, 1100);
  EXPECT_EQ(asked[0].commandId, 11101);
  Dispatch(1, 0);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].itemId, 1) << "same text and command id, told apart by the path";
  EXPECT_EQ(asked[1].parentId, 0);
  EXPECT_TRUE(shown.empty()) << "neither a caption nor drawings: nothing shown";
  EXPECT_TRUE(link.empty()) << "nothing posted";
  EXPECT_TRUE(host.notifies.empty());
  EXPECT_TRUE(TempFilesLeft().size() == 1u) << "only the program's scratch file";
  EXPECT_EQ(host.waitDepth, 0);

  // An item the tree no longer holds under that parent is not dispatched.
  Dispatch(21, 0);
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(DispatchTest, ACaptionShowsTheReportAndDrawingsAreAnnouncedOnce) {
  captionId = kCaptionResults;
  Dispatch(3, 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].first, kCaptionResults);
  EXPECT_EQ(shown[0].second, "Relazione\r\n");
  EXPECT_TRUE(link.empty());

  // With the caption back at 0 the drawings flag stands alone, so the count of shown windows must
  // stay at 1.
  captionId = 0;
  drawings = 1;
  Dispatch(3, 0);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(host.notifies, std::vector<int32_t>{kNotifyDrawingsChanged});
  EXPECT_EQ(link, std::vector<std::string>{"post 4 0"});
  EXPECT_EQ(app.Frame()->lastDrawingResult.drawingsFlag, 1);
  EXPECT_EQ(TempFilesLeft().size(), 1u);
}

TEST_F(DispatchTest, WithoutAFileOfItsOwnNothingIsDispatchedOrDeleted) {
  // A name that comes back without a file is someone else's.
  temp.Write("~$0000AA.TMP", "theirs");
  // Handle 0 means no file was created, even though a path comes back; deleting by that path would
  // remove the file written above.
  test::Seams().createTempFile = [&](std::string& path) -> uint32_t {
    path = temp.File("~$0000AA.TMP");
    return 0;
  };
  shell.AnswerBoxes({kIdOk});
  Dispatch(1, 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(temp.Read("~$0000AA.TMP"), "theirs");
  EXPECT_EQ(host.waitDepth, 0);
  ASSERT_EQ(shell.boxes.size(), 1u) << "a command that cannot run says so";
  EXPECT_EQ(shell.boxes[0].text, "ATTENZIONE! Impossibile aprire il file \"" + temp.File("~$0000AA.TMP") + "\".");
  EXPECT_EQ(shell.boxes[0].caption, "EK");

  // A temporary folder whose files' names would be too long for a path.
  test::Seams().createTempFile = nullptr;
  std::string deep = temp.path();
  while (deep.size() < platform::kMaxPath - 10) {
    // Adds a slash and up to 40 letters a pass, keeping each folder name short. With 100
    // characters of room the passes add 41, 41 and 19, ending one past the target. The folder
    // itself still fits in kMaxPath, but the 9 or 10 characters left cannot hold a slash and a
    // 12-character name such as ~$0000AA.TMP.
    const size_t room = platform::kMaxPath - 10 - deep.size();
    deep += "/" + std::string(room < 40 ? room : 40, 'd');
    ASSERT_TRUE(platform::MakeDirectory(deep)) << deep;
  }
  test::ScopedEnv tmp("TMPDIR", deep);
  shell.AnswerBoxes({kIdOk});
  Dispatch(1, 0);
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(shown.empty());
  // The count includes the box of the first failure, so this dispatch added exactly one.
  EXPECT_EQ(shell.boxes.size(), 2u);
}

}  // namespace
}  // namespace ek
