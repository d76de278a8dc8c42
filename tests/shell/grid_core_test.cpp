#include "shell/core/grid_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/grid_fakes.h"
#include "tests/support/process_guard.h"

namespace ek::test {
namespace {

// Rows of 16 pixels, characters of 8: a column of 5 characters is 44 pixels.
class GridCoreTest : public ::testing::Test {
 protected:
  GridCoreTest() : grid(owner, view) {}
  void Place() {
    grid.Created(16, 8);
    grid.SetGridRect({0, 0, view.width, view.height});
    grid.OnSize();
  }
  // Opens the editor on the current cell with a typed character.
  void Type(char c) { ASSERT_TRUE(grid.OnChar(static_cast<unsigned char>(c))); }
  GridPoint Cursor() const { return {grid.CursorColumn(), grid.CursorRow()}; }

  ProcessGuard guard;
  TableOwner owner;
  FakeGridView view;
  GridCore grid;
};

void ExpectSelection(GridCore& grid, int32_t c1, int32_t c2, int32_t r1, int32_t r2) {
  int32_t a = 9, b = 9, c = 9, d = 9;
  grid.GetSelection(a, b, c, d);
  EXPECT_EQ(a, c1);
  EXPECT_EQ(b, c2);
  EXPECT_EQ(c, r1);
  EXPECT_EQ(d, r2);
}

TEST_F(GridCoreTest, SelectionReadsSignedExtentsByModeAndShiftStopsAtTheFirstRowsLastColumn) {
  owner.rows = 4;
  owner.lastColumn = [](int32_t row) { return row == 0 ? 1 : 2; };
  Place();
  // Empty grids: rows 0..-1 and columns 0..-1.
  owner.rows = 0;
  ExpectSelection(grid, 0, -1, 0, -1);
  owner.rows = 4;
  owner.columns = 0;
  ExpectSelection(grid, 0, -1, 0, -1);
  owner.columns = 3;

  grid.SetSelectionState(2, 1, -2, 1, kSelectBlock);
  ExpectSelection(grid, 1, 2, 0, 2);
  grid.SetSelectionState(2, 1, -2, 1, kSelectRows);
  ExpectSelection(grid, 0, 2, 0, 2);
  grid.SetSelectionState(2, 1, -2, 1, kSelectColumns);
  ExpectSelection(grid, 1, 2, 0, 3);

  // Shift+Right from (2, 0) stops at the last column of row 0 (1), though row 2 reaches column 2.
  grid.SetCursorCell(2, 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(grid.OnKeyDown(kKeyRight, true, 1));
  EXPECT_EQ(grid.ExtentColumns(), 1);
  EXPECT_EQ(grid.CursorColumn(), 0);
  // Shift+Left stops at column 0, Shift+Down at the last row, Shift+Up at row 0.
  for (int i = 0; i < 3; ++i) grid.OnKeyDown(kKeyLeft, true, 1);
  EXPECT_EQ(grid.ExtentColumns(), 0);
  for (int i = 0; i < 3; ++i) grid.OnKeyDown(kKeyDown, true, 1);
  EXPECT_EQ(grid.ExtentRows(), 1);
  for (int i = 0; i < 5; ++i) grid.OnKeyDown(kKeyUp, true, 1);
  EXPECT_EQ(grid.ExtentRows(), -2);
  ExpectSelection(grid, 0, 0, 0, 2);
  // A move resets the selection to the new current cell.
  grid.OnKeyDown(kKeyRight, false, 1);
  EXPECT_EQ(grid.ExtentRows(), 0);
  EXPECT_EQ(grid.CursorColumn(), 1);
  EXPECT_EQ(owner.log.back(), "moved 2 1");
  grid.OnKeyDown(kKeyEnd, false, 1);
  ExpectSelection(grid, 2, 2, 3, 3);
}

TEST_F(GridCoreTest, EnterWalksOverCellsThatMayNotBeEditedAndStopsAtTheEnd) {
  owner.editable = [](int32_t, int32_t column) { return column != 1; };
  Place();
  Type('7');
  EXPECT_TRUE(grid.Editing());
  EXPECT_EQ(view.editorText, "7");
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_EQ(owner.log[owner.log.size() - 3], "set 0 0 7");
  EXPECT_EQ(grid.CursorRow(), 0);
  EXPECT_EQ(grid.CursorColumn(), 2);
  EXPECT_TRUE(grid.Editing());
  EXPECT_EQ(view.selectionLength, -1);  // the whole text selected
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_EQ(grid.CursorRow(), 1);
  EXPECT_EQ(grid.CursorColumn(), 0);
  grid.OnGridEdit(GE_ENTER, 0);
  grid.OnGridEdit(GE_ENTER, 0);
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_EQ(grid.CursorRow(), 2);
  EXPECT_EQ(grid.CursorColumn(), 2);
  // On the last cell Enter stores and closes.
  view.editorText = "9";
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_FALSE(grid.Editing());
  EXPECT_EQ((owner.texts[{2, 2}]), "9");
  EXPECT_EQ(owner.log.back(), "hidden");
  EXPECT_EQ(grid.CursorRow(), 2);

  // Downwards: from the last row to row 0 of the next editable column.
  grid.SetEnterMovesRight(false);
  grid.SetCursorCell(2, 0);
  Type('1');
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_EQ(grid.CursorRow(), 0);
  EXPECT_EQ(grid.CursorColumn(), 2);
  // Down the last column to its last row, where Enter ends the editing.
  grid.OnGridEdit(GE_ENTER, 0);
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_EQ(grid.CursorRow(), 2);
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_FALSE(grid.Editing());
}

TEST_F(GridCoreTest, CtrlArrowsStoreAndMoveEscapeDropsARefusalKeepsTheEditorOnItsMark) {
  owner.editable = [](int32_t, int32_t column) { return column != 1; };
  Place();
  grid.SetCursorCell(1, 0);
  Type('4');
  // Ctrl+Left in column 0: stored, the editor stays.
  grid.OnGridEdit(GE_LEFT, 1);
  EXPECT_EQ((owner.texts[{1, 0}]), "4");
  EXPECT_TRUE(grid.Editing());
  EXPECT_EQ(grid.CursorColumn(), 0);
  // Ctrl+Right skips column 1.
  grid.OnGridEdit(GE_RIGHT, 1);
  EXPECT_EQ(grid.CursorColumn(), 2);
  grid.OnGridEdit(GE_HOME, 1);
  EXPECT_EQ(grid.CursorRow(), 0);
  EXPECT_EQ(grid.CursorColumn(), 0);
  // Escape: nothing stored, the focus back on the grid.
  const int32_t sets = owner.Count("set");
  view.editorText = "8";
  grid.OnGridEdit(GE_ESCAPE, 0);
  EXPECT_EQ(owner.Count("set"), sets);
  EXPECT_FALSE(grid.Editing());
  EXPECT_FALSE(view.editorShown);
  EXPECT_TRUE(view.HasFocus());
  // A refusal at position 3: open, the whole text selected (the keys that
  // follow replace it and never merge with what is left of it), a beep.
  owner.refuse = [](const std::string&) { return 3; };
  Type('x');
  view.editorText = "12,5";
  grid.OnGridEdit(GE_ENTER, 0);
  EXPECT_TRUE(grid.Editing());
  EXPECT_EQ(Cursor().x, 0);
  EXPECT_EQ(view.selectionLength, -1);
  EXPECT_EQ(view.beeps, 1);
  view.TypeIntoEditor('4');
  EXPECT_EQ(view.editorText, "4");
  // A negative position marks the whole text; the click elsewhere keeps the editor.
  owner.refuse = [](const std::string&) { return -1; };
  grid.OnLeftButtonDown(100, 40);
  EXPECT_TRUE(grid.Editing());
  EXPECT_EQ(view.selectionLength, -1);
  EXPECT_FALSE(grid.EndEditing());
  EXPECT_FALSE(grid.CommitEditOnClose());
  owner.refuse = nullptr;
  EXPECT_TRUE(grid.CommitEditOnClose());
  EXPECT_TRUE(grid.Editing());
  EXPECT_TRUE(grid.EndEditing());
  EXPECT_FALSE(grid.Editing());
}

TEST_F(GridCoreTest, TypedCharactersOpenTheEditorOnlyFromTheBlankToZAndTheSmallLetters) {
  owner.texts[{0, 0}] = "abc";
  owner.editable = [](int32_t row, int32_t) { return row != 2; };
  Place();
  Type(' ');  // a blank keeps the text, the caret after it
  EXPECT_EQ(view.editorText, "abc");
  EXPECT_EQ(view.caret, 3);
  grid.OnGridEdit(GE_ESCAPE, 0);
  Type('x');  // a letter replaces it
  EXPECT_EQ(view.editorText, "x");
  grid.OnGridEdit(GE_ESCAPE, 0);
  for (uint32_t c : {uint32_t{'['}, uint32_t{0xE0}, uint32_t{'\t'}, uint32_t{'{'}}) {
    EXPECT_FALSE(grid.OnChar(c)) << c;
    EXPECT_FALSE(grid.Editing());
  }
  for (char c : {'-', '.', '0', 'Z', '+'}) {
    Type(c);
    grid.OnGridEdit(GE_ESCAPE, 0);
  }
  grid.SetCursorCell(2, 0);
  EXPECT_FALSE(grid.OnChar('5'));
  // A double-click on a cell that may not be edited only says so.
  grid.OnDoubleClick();
  EXPECT_FALSE(grid.Editing());
  EXPECT_EQ(owner.log.back(), "readonly");
}

TEST_F(GridCoreTest, HitTestAndScrollingKeepToTheReachableCells) {
  owner.rows = 20;
  owner.columns = 10;
  owner.widths[5] = 100;  // 804 pixels, wider than the client area
  Place();
  EXPECT_EQ(grid.FullRows(), 12);
  EXPECT_EQ(grid.VisibleRows(), 13);
  EXPECT_EQ(grid.FullColumns(), 5);
  GridPoint p = grid.HitTest(50, 20);
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 1);
  p = grid.HitTest(-1, -1);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  p = grid.HitTest(399, 10000);
  EXPECT_EQ(p.y, 19);
  // The vertical bar: rows 0-19, a page of 12 full rows.
  EXPECT_EQ(view.vertical.max, 19);
  EXPECT_EQ(view.vertical.page, 12);
  EXPECT_TRUE(view.vertical.shown);
  EXPECT_TRUE(view.horizontal.shown);
  EXPECT_EQ(view.horizontal.max, 9 * 5 + 100 - 1);

  EXPECT_TRUE(grid.ScrollIntoView(15, 0));
  EXPECT_EQ(grid.FirstRow(), 4);
  EXPECT_FALSE(grid.ScrollIntoView(10, 0));
  ASSERT_FALSE(view.scrolls.empty());
  EXPECT_EQ(view.scrolls.back().second, -4 * 16);
  // A column wider than the client area becomes the first visible column.
  EXPECT_TRUE(grid.ScrollIntoView(4, 5));
  EXPECT_EQ(grid.FirstColumn(), 5);
  // Left of the first column HitTest counts the columns off one by one.
  p = grid.HitTest(-50, 0);
  EXPECT_EQ(p.x, 3);
  grid.OnScroll(true, kScrollTop, 0);
  EXPECT_EQ(grid.FirstColumn(), 0);
  grid.OnScroll(true, kScrollThumb, 11);  // two columns of 5 reach 10, three reach 15
  EXPECT_EQ(grid.FirstColumn(), 3);
  grid.OnScroll(false, kScrollBottom, 0);
  EXPECT_EQ(grid.FirstRow(), 20 - 200 / 16);
  grid.OnScroll(false, kScrollPageBack, 0);
  EXPECT_EQ(grid.FirstRow(), 0);
  // One more row in the scroll range when a row may be appended.
  owner.canAppend = true;
  grid.UpdateScrollBars();
  EXPECT_EQ(view.vertical.max, 20);
  grid.OnScroll(false, kScrollBottom, 0);
  EXPECT_EQ(grid.FirstRow(), 21 - 12);
}

TEST_F(GridCoreTest, ASizeChangeMovesTheViewBackToTheColumnsAndRowsThatFit) {
  owner.rows = 20;
  owner.columns = 10;
  view.width = 200;
  Place();
  grid.ScrollIntoView(0, 9);
  EXPECT_EQ(grid.FirstColumn(), 6);  // four columns of 44 fit in 200
  view.width = 1000;
  grid.OnSize();
  EXPECT_EQ(grid.FirstColumn(), 0);
  grid.ScrollToRow(15);
  grid.OnSize();
  EXPECT_EQ(grid.FirstRow(), 20 - 12);  // the last row ends at the bottom
  // Rows removed: RowsChanged moves the view up as well.
  owner.rows = 10;
  grid.RowsChanged();
  EXPECT_EQ(grid.FirstRow(), 0);
}

TEST_F(GridCoreTest, HeaderCellsFollowTheViewAndDescriptionRunsJoinTheirGroups) {
  owner.rows = 2;
  owner.columns = 3;
  owner.canAppend = true;
  grid.SetRowNumbers(true);
  grid.SetColumnHeaders(true);
  EXPECT_FALSE(grid.SetDescriptionRow(true));
  Place();
  // The window leaves the strips free: row numbers 30 wide, headers 20 and description 16 high.
  EXPECT_EQ(view.window, (GridRect{30, 36, 400, 200}));
  const std::vector<GridHeaderCell>& rows = view.headers[kHeaderRow];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].text, "2");
  EXPECT_EQ(rows[1].rect, (GridRect{0, 56, 30, 72}));
  // The append button on the row after the last.
  EXPECT_TRUE(view.appendShown);
  EXPECT_EQ(view.appendRect, (GridRect{0, 72, 30, 88}));
  const std::vector<GridHeaderCell>& columns = view.headers[kHeaderColumn];
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[1].rect, (GridRect{30 + 44, 16, 30 + 88, 36}));
  ASSERT_EQ(view.headers[kHeaderDescription].size(), 1u);
  // One run without column selection reaches the grid rectangle's right edge.
  EXPECT_EQ(view.headers[kHeaderDescription][0].rect, (GridRect{30, 0, 400, 16}));
  EXPECT_EQ(view.headers[kHeaderDescription][0].text, "D0");
  grid.SetBlockSelection(true);
  grid.LayoutColumnHeaders(true);
  EXPECT_EQ(view.headers[kHeaderDescription][0].rect, (GridRect{30, 0, 30 + 132, 16}));
  owner.groups[2] = 7;
  grid.LayoutColumnHeaders(true);
  const std::vector<GridHeaderCell>& runs = view.headers[kHeaderDescription];
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].rect, (GridRect{30, 0, 30 + 88, 16}));
  EXPECT_EQ(runs[1].rect, (GridRect{30 + 88, 0, 30 + 132, 16}));
  EXPECT_EQ(runs[1].index, 1);
  EXPECT_EQ(runs[1].text, "D7");
  // An empty owner has no header cells.
  owner.rows = owner.columns = 0;
  owner.canAppend = false;
  grid.ResetGrid(grid.GridRectangle());
  EXPECT_TRUE(view.headers[kHeaderRow].empty());
  EXPECT_TRUE(view.headers[kHeaderColumn].empty());
  EXPECT_FALSE(view.appendShown);
}

// The last description cell reaches past the columns as far as its widest
// line and its border of a pixel each side need (8 pixels a character),
// within the grid rectangle (400 wide); the cells before it keep their run.
TEST_F(GridCoreTest, TheLastDescriptionCellIsAsWideAsItsText) {
  owner.rows = 2;
  owner.columns = 3;  // 44 pixels each from x = 30: the columns end at 162
  grid.SetRowNumbers(true);
  grid.SetColumnHeaders(true);
  grid.SetDescriptionRow(true);
  grid.SetBlockSelection(true);
  Place();
  struct Case {
    std::string text;
    int32_t right;
  };
  const Case cases[] = {
      {"D0", 30 + 132},                                  // within the columns
      {std::string(22, 'x'), 30 + 22 * 8 + 2},           // past them
      {"ab\r\n" + std::string(20, 'x') + "\r\n", 30 + 20 * 8 + 2},  // its widest line
      {std::string(60, 'x'), 400},                       // no farther than the grid rectangle
  };
  for (const Case& c : cases) {
    owner.descriptions[0] = c.text;
    grid.LayoutColumnHeaders(true);
    ASSERT_EQ(view.headers[kHeaderDescription].size(), 1u);
    EXPECT_EQ(view.headers[kHeaderDescription][0].rect, (GridRect{30, 0, c.right, 16})) << c.text;
  }
  owner.groups[2] = 7;
  owner.descriptions[7] = std::string(22, 'x');
  grid.LayoutColumnHeaders(true);
  const std::vector<GridHeaderCell>& runs = view.headers[kHeaderDescription];
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].rect, (GridRect{30, 0, 30 + 88, 16})) << "a run with one after it keeps its columns";
  EXPECT_EQ(runs[1].rect, (GridRect{30 + 88, 0, 30 + 88 + 22 * 8 + 2, 16}));
}

TEST_F(GridCoreTest, HeaderClicksSelectWholeRowsOrColumnsAndReportTheirSelection) {
  owner.rows = 4;
  grid.SetRowNumbers(true);
  grid.SetColumnHeaders(true);
  Place();
  EXPECT_EQ(grid.OnSelfRequest(GR_HEADER_SELECTABLE, kHeaderRow), 0);
  grid.OnSelfRequest(GR_ROW_HEADER_CLICK, 2);
  EXPECT_EQ(grid.SelectionMode(), kSelectBlock);  // no row selection set
  grid.SetBlockSelection(true);
  EXPECT_EQ(grid.OnSelfRequest(GR_HEADER_SELECTABLE, kHeaderRow), 1);
  grid.OnSelfRequest(GR_ROW_HEADER_CLICK, 2);
  EXPECT_EQ(grid.SelectionMode(), kSelectRows);
  EXPECT_TRUE(view.capture);
  // Dragging below extends the rows.
  grid.OnMouseMove(-5, 3 * 16 + 2);
  EXPECT_EQ(grid.ExtentRows(), 1);
  grid.OnLeftButtonUp();
  EXPECT_FALSE(view.capture);
  EXPECT_EQ(grid.OnSelfRequest(GR_IS_ROW_SELECTED, 3), 1);
  EXPECT_EQ(grid.OnSelfRequest(GR_IS_ROW_SELECTED, 1), 0);
  EXPECT_EQ(grid.OnSelfRequest(GR_IS_COLUMN_SELECTED, 0), 0);
  ExpectSelection(grid, 0, 2, 2, 3);
  grid.OnSelfRequest(GR_COLUMN_HEADER_CLICK, 1);
  EXPECT_EQ(grid.OnSelfRequest(GR_IS_COLUMN_SELECTED, 1), 1);
  ExpectSelection(grid, 1, 1, 0, 3);
}

TEST_F(GridCoreTest, DraggingBeyondTheEdgeScrollsOneRowPerMoveWithAPause) {
  owner.rows = 30;
  grid.SetBlockSelection(true);
  Place();
  grid.OnLeftButtonDown(10, 10);
  EXPECT_TRUE(view.capture);
  grid.OnMouseMove(10, 100);  // within the view: no scrolling, no pause
  EXPECT_EQ(grid.ExtentRows(), 6);
  EXPECT_EQ(view.pauses, 0);
  grid.OnMouseMove(10, 205);  // below the grid
  EXPECT_EQ(grid.FirstRow(), 1);
  EXPECT_EQ(view.pauses, 1);
  grid.OnMouseMove(10, 206);
  EXPECT_EQ(grid.FirstRow(), 2);
  EXPECT_EQ(view.pauses, 2);
  grid.OnMouseMove(60, 206);
  EXPECT_EQ(grid.ExtentColumns(), 1);
  grid.OnLeftButtonUp();
  EXPECT_FALSE(grid.OnMouseMove(10, 300));
  EXPECT_EQ(view.pauses, 3);
}

TEST_F(GridCoreTest, PaintingSpillsLongTextsIntoEmptyNeighboursAndInvertsTheSelection) {
  owner.emptyCellsAnswerZero = true;
  owner.texts[{0, 0}] = "a long text";  // 88 pixels
  owner.alignments[{0, 0}] = 0;
  owner.texts[{1, 2}] = "right text";   // 80 pixels
  owner.texts[{2, 1}] = "centred text";
  owner.alignments[{2, 1}] = 1;
  owner.texts[{2, 2}] = "x";
  Place();
  auto measure = [](std::string_view t) { return static_cast<int32_t>(t.size()) * 8; };
  auto textOp = [&](const std::vector<GridPaintOp>& ops, const std::string& text) {
    for (const GridPaintOp& op : ops) {
      if (op.kind == GridPaintOp::kText && op.text == text) return op;
    }
    ADD_FAILURE() << "no text " << text;
    return GridPaintOp{};
  };
  std::vector<GridPaintOp> ops = grid.Paint({0, 0, 400, 200}, false, measure);
  EXPECT_EQ(ops[0].kind, GridPaintOp::kFill);
  EXPECT_EQ(ops[0].colour, kGridWindowColour);
  // Left-aligned: over columns 1 and 2 until it fits.
  EXPECT_EQ(textOp(ops, "a long text").rect, (GridRect{2, 2, 132 - 2, 16 - 2}));
  // Right-aligned: back over columns 1 and 0.
  EXPECT_EQ(textOp(ops, "right text").rect, (GridRect{46, 18, 132 - 2, 32 - 2}));
  // Centred: never; stopped by a neighbour with a text as well.
  EXPECT_EQ(textOp(ops, "centred text").rect, (GridRect{46, 34, 88 - 2, 48 - 2}));
  owner.alignments[{2, 1}] = 0;
  ops = grid.Paint({0, 0, 400, 200}, false, measure);
  EXPECT_EQ(textOp(ops, "centred text").rect, (GridRect{46, 34, 88 - 2, 48 - 2}));
  for (const GridPaintOp& op : ops) EXPECT_NE(op.kind, GridPaintOp::kInvert);
  // Grid lines in light grey, down to the last row.
  int lines = 0;
  for (const GridPaintOp& op : ops) {
    if (op.kind != GridPaintOp::kLine) continue;
    ++lines;
    EXPECT_EQ(op.colour, 0xC4C4C4u);
    if (op.rect.left == op.rect.right) {
      EXPECT_EQ(op.rect.bottom, 3 * 16);
    }
  }
  EXPECT_EQ(lines, 4 + 3);
  // Focused: the current cell's inner part, then the selection, inverted.
  grid.SetSelectionState(0, 0, 1, 1, kSelectBlock);
  ops = grid.Paint({0, 0, 400, 200}, true, measure);
  std::vector<GridRect> inverted;
  for (const GridPaintOp& op : ops) {
    if (op.kind == GridPaintOp::kInvert) inverted.push_back(op.rect);
  }
  ASSERT_EQ(inverted.size(), 2u);
  EXPECT_EQ(inverted[0], (GridRect{2, 2, 42, 14}));
  EXPECT_EQ(inverted[1], (GridRect{0, 0, 88, 32}));
}

}  // namespace
}  // namespace ek::test
