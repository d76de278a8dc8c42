// Rules of the shell's editing that a user leans on without noticing: the
// grid's keyboard moves at its edges, the kiloNewton of the force dialog, a
// radio group cleared on both sides of the click, and the row the insert
// dialog proposes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "resources/string_ids.h"
#include "shell/core/form_model.h"
#include "shell/core/grid_core.h"
#include "shell/core/mask_dialog_core.h"
#include "shell/core/unit_dialogs.h"
#include "store/typed_values.h"
#include "store/units.h"
#include "store/units_core.h"
#include "tests/shell/grid_fakes.h"
#include "tests/shell/mask_dialog_fixture.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::test {
namespace {

// Ten rows of 16 pixels in a client 80 pixels high: five rows visible. Each
// move starts on a grid scrolled to its top; the view follows the cursor and
// never passes the last row, and a key that cannot move the cursor neither
// scrolls nor tells the owner of a move.
TEST(GridMovesTest, KeysStopAtTheFirstAndTheLastRow) {
  ProcessGuard guard;
  struct Case {
    int32_t row, column;
    GridKey key;
    int32_t presses;
    int32_t toRow, toColumn, firstRow, moves;
  };
  const Case cases[] = {
      {8, 0, kKeyDown, 1, 9, 0, 5, 1},     {9, 0, kKeyDown, 1, 9, 0, 0, 0}, {0, 0, kKeyPageDown, 1, 5, 0, 1, 1},
      {7, 0, kKeyPageDown, 1, 9, 0, 5, 1}, {5, 3, kKeyHome, 1, 0, 0, 0, 1}, {1, 2, kKeyUp, 3, 0, 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from row " << c.row << ", key " << c.key);
    TableOwner owner;
    owner.rows = 10;
    owner.columns = 4;
    FakeGridView view;
    view.height = 80;
    GridCore grid(owner, view);
    grid.Created(16, 8);
    grid.SetGridRect({0, 0, view.width, view.height});
    grid.OnSize();
    ASSERT_EQ(grid.VisibleRows(), 5);
    grid.SetCursorCell(c.row, c.column);
    owner.log.clear();
    for (int32_t i = 0; i < c.presses; ++i) EXPECT_TRUE(grid.OnKeyDown(c.key, false, 1));
    EXPECT_EQ(grid.CursorRow(), c.toRow);
    EXPECT_EQ(grid.CursorColumn(), c.toColumn);
    EXPECT_EQ(grid.FirstRow(), c.firstRow);
    EXPECT_EQ(owner.Count("moved"), c.moves);
  }
}

// The SI force unit kiloNewton: factor 1000, record choice 2, and one newton
// worth a thousandth of it.
TEST(ForceUnitTest, KiloNewtonIsAThousandNewtons) {
  ProcessGuard guard;
  ScriptedBackend shell;
  InitUnitRecords();
  ForceUnitModel m;
  m.Open();
  ASSERT_EQ(m.system, 0);
  m.Choose(1);
  m.digits = 3;
  EXPECT_EQ(m.abbreviation, "kN");
  EXPECT_EQ(m.Preview(), "1.000 N = 0.001 kN");
  int32_t failed = 0;
  ASSERT_TRUE(m.Read(m.Controls(), failed));
  ASSERT_TRUE(m.Ok().stored);
  const UnitRecord force = LoadUnitRecord(1400);
  EXPECT_EQ(force.factor, 1000.0);
  EXPECT_EQ(force.choice, 2);
}

// A click on the middle radio of a group whose last button is on leaves the
// last one off: the group reaches forward from the click as well as back.
TEST(FormRadioTest, AClickClearsTheButtonsAfterItToo) {
  ProcessGuard guard;
  ScriptedBackend shell;
  Seams().formCellCheck = [](MaskRecord&, int32_t, int32_t, int32_t& code) { code = 0; };
  MaskRecord mask{};
  mask.maskId = kMaskDocumentName;
  mask.rowCount = 1;
  for (const int32_t style : {kStyleRadioFirst, kStyleRadioNext, kStyleRadioNext}) {
    AddMaskField(mask, {.width = 5, .storage = kStorageInt4, .bytes = 4, .style = style});
  }
  MaskRowsGuard rows(mask);
  FormModel form(mask, kShowSingleDialog);
  form.LoadUnits();
  WriteBytes(MaskCell(mask, 1, 3), int32_t{1});
  EXPECT_TRUE(form.ClickButton(1, true).accepted);
  EXPECT_EQ((std::vector<int32_t>{form.Value32(0), form.Value32(1), form.Value32(2)}), (std::vector<int32_t>{0, 1, 0}));
}

// The insert dialog proposes the row after the menu row, at most the last
// row: menu row 2 (0-based) of five rows gives 3, menu row 7 gives 5.
TEST_F(MaskDialogTest, TheInsertDialogProposesTheRowAfterTheMenuRow) {
  Field(kStorageInt4, 4);
  mask.options |= kMaskInsertRows;
  Open(5);
  for (const auto& [menuRow, startRow] : {std::pair{2, 3}, std::pair{7, 5}}) {
    GridCellRequest menu;
    menu.row = menuRow;
    core->OnGridRequest(GR_CONTEXT_MENU, 0, &menu);
    int32_t proposed = -1;
    host.insert = [&proposed](InsertDialogData& d) {
      proposed = d.startRow;
      return false;
    };
    core->OnCommand(kCmdInsertRows);
    EXPECT_EQ(proposed, startRow) << menuRow;
    EXPECT_EQ(mask.rowCount, 5);
  }
}

}  // namespace
}  // namespace ek::test
