// The program's own side of the shell's link seams (shell/core/seams.cpp),
// which every other test binary replaces with the tests' doubles: this binary
// links the program's definitions, so that each routine is seen to reach the
// application's routine the shell means, with what it was given, and to give
// back what that routine gave.
#include "shell/core/seams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/dispatch.h"
#include "input/menu_tree.h"
#include "platform/file.h"
#include "store/command_state.h"
#include "store/document_settings.h"
#include "store/gv_block.h"
#include "tests/store/document_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/temp_dir.h"

namespace ek {
namespace {

class ProgramSeamsTest : public test::DocumentFixture {
 protected:
  // The items of one level of a menu, walked by next from the start.
  template <typename Next>
  static std::vector<MenuItem> Level(int32_t kind, int32_t parent, Next&& next) {
    std::vector<MenuItem> items;
    MenuItem item{};
    item.parentId = parent;
    for (int32_t i = 0; i < 200; ++i) {  // more than any level holds
      next(item, kind);
      if (item.itemId == 0) break;
      items.push_back(item);
      item.parentId = parent;
    }
    return items;
  }
};

bool Same(const MenuItem& a, const MenuItem& b) {
  return a.itemId == b.itemId && a.textId == b.textId && a.commandId == b.commandId && a.parentId == b.parentId &&
         a.submenu == b.submenu;
}

// The commands: each dispatcher is reached with the item as given. An id
// that neither knows is fatal with the dispatcher's own name; a view of a
// load condition is Analisi's, which makes it the current condition.
TEST_F(ProgramSeamsTest, TheCommandsReachTheirDispatchers) {
  MenuItem item{};
  CommandResult result{};
  item.itemId = 99999;
  EXPECT_EQ(test::FatalIdentifier([&] { seam::Input(item, result); }), "Input");
  EXPECT_EQ(test::FatalIdentifier([&] { seam::Analisi(item, result); }), "Analisi");
  item.itemId = 100103;
  CurrentLoadCondition() = 0;
  seam::Analisi(item, result);
  EXPECT_EQ(CurrentLoadCondition(), 3);
}

// The menu tree: both menus, walked through the seams, are the application's
// menus level by level, and each item's state is the application's for the
// menu it is in.
TEST_F(ProgramSeamsTest, TheMenuTreeAndItsStatesAreTheApplications) {
  DocSettings().calcMethod = kMethodStaticProperties;
  for (const int32_t kind : {kInputMenu, kCalculationMenu}) {
    SCOPED_TRACE(kind);
    const std::vector<MenuItem> program = Level(kind, 0, [](MenuItem& m, int32_t k) { seam::MenuTreeNext(m, k); });
    const std::vector<MenuItem> application =
        Level(kind, 0, [](MenuItem& m, int32_t k) { MenuTreeNext(m, k); });
    ASSERT_FALSE(application.empty());
    ASSERT_EQ(program.size(), application.size());
    int32_t checked = 0;
    for (size_t i = 0; i < program.size(); ++i) {
      EXPECT_TRUE(Same(program[i], application[i])) << "item " << i + 1;
      if (application[i].itemId <= 0) continue;
      int32_t state = -1, expected = -1;
      seam::MenuItemState(program[i], state, kind);
      MenuItemState(application[i], expected, kind);
      EXPECT_EQ(state, expected) << "item " << application[i].itemId;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
  // Of the calculation menu: the static properties enabled, the bending not.
  MenuItem item{};
  int32_t state = -1;
  item.itemId = 1;
  seam::MenuItemState(item, state, kCalculationMenu);
  EXPECT_EQ(state, kItemEnabled);
  item.itemId = 2;
  seam::MenuItemState(item, state, kCalculationMenu);
  EXPECT_EQ(state, kItemDisabled);
}

// The print parts: the file goes to the report writer, and with nothing
// selected the parts after the print form end at once.
TEST_F(ProgramSeamsTest, ThePrintPartsAreTheApplications) {
  const FileHandle file = 0x5a5a;
  GV().printSelection[0] = GV().printSelection[1] = 0;
  int32_t index = 1, titleId = -1, captionId = -1;
  seam::PrintPartNext(index, file, titleId, captionId);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(GV().openFile.outputFile, file);
  EXPECT_EQ(titleId, -1);
  EXPECT_EQ(captionId, -1);
  GV().openFile.outputFile = 0;
}

// A temporary file of the shell is a new file of the temporary folder, named
// in the path (emptied first).
TEST_F(ProgramSeamsTest, AShellTemporaryFileIsANewFileOfTheTemporaryFolder) {
  test::TempDir temp;
  test::ScopedEnv tmpdir("TMPDIR", temp.path());
  std::string path = "left over";
  const FileHandle file = seam::CreateShellTempFile(path);
  ASSERT_NE(file, 0u);
  EXPECT_EQ(path.rfind(temp.path() + "/", 0), 0u) << path;
  EXPECT_TRUE(platform::PathExists(path));
  EXPECT_TRUE(platform::FileClose(file));
  EXPECT_TRUE(platform::FileDelete(path));
}

// The input form's calls: each seam calls the application's routine it is
// given, with the form's arguments, and hands back what that routine set.
struct Seen {
  MaskRecord* mask = nullptr;
  int32_t row = 0, field = 0, code = 0;
};
Seen g_seen;

TEST_F(ProgramSeamsTest, TheFormCallsReachTheApplicationsRoutines) {
  MaskRecord mask{};
  g_seen = {};
  int32_t keepOpen = 0;
  seam::FormControl(mask, keepOpen, [](MaskRecord& m, int32_t& open) {
    g_seen.mask = &m;
    open = 7;
  });
  EXPECT_EQ(g_seen.mask, &mask);
  EXPECT_EQ(keepOpen, 7);

  g_seen = {};
  int32_t code = 0;
  seam::FormCellCheck(mask, 3, 5, code, [](MaskRecord& m, int32_t row, int32_t field, int32_t& c) {
    g_seen = {&m, row, field, 0};
    c = 11;
  });
  EXPECT_EQ(g_seen.mask, &mask);
  EXPECT_EQ(g_seen.row, 3);
  EXPECT_EQ(g_seen.field, 5);
  EXPECT_EQ(code, 11);

  g_seen = {};
  uint32_t text = 0, background = 0;
  seam::FormCellColor(mask, 2, 4, text, background,
                      [](MaskRecord& m, int32_t row, int32_t field, uint32_t& t, uint32_t& b) {
                        g_seen = {&m, row, field, 0};
                        t = 0x112233;
                        b = 0x445566;
                      });
  EXPECT_EQ(g_seen.mask, &mask);
  EXPECT_EQ(g_seen.row, 2);
  EXPECT_EQ(g_seen.field, 4);
  EXPECT_EQ(text, 0x112233u);
  EXPECT_EQ(background, 0x445566u);

  g_seen = {};
  double factor = 0.0;
  std::string symbol, format;
  seam::FormUnitConversion(1101, factor, symbol, format,
                           [](int32_t c, double& f, std::string& s, std::string& fmt) {
                             g_seen.code = c;
                             f = 0.01;
                             s = "cm";
                             fmt = "%.1f";
                           });
  EXPECT_EQ(g_seen.code, 1101);
  EXPECT_EQ(factor, 0.01);
  EXPECT_EQ(symbol, "cm");
  EXPECT_EQ(format, "%.1f");
}

}  // namespace
}  // namespace ek
