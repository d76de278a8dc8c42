/*
 * Works out a cell grid's behaviour as plain state and arithmetic: the data, column widths and
 * permissions come as answers to Ask, and the window, scroll bars, header cells and editor are
 * driven through the view. The first row and column in sight, together with the width cache that
 * ComputeVisibleCells fills from there, turn cells into pixels and back, so the cache has to be
 * renewed when the first column or a width changes. The selection is the cursor cell plus a signed
 * extent in each direction, read according to the mode. Input handlers close an open editor first,
 * then scroll, change this state and invalidate what it covered before and after. Painting returns
 * a list of operations for the view's side to draw.
 */
#include "shell/core/grid_core.h"

#include <algorithm>
#include <climits>

#include "store/typed_values.h"

namespace ek {
namespace {

// Integer division rounding towards minus infinity.
int32_t FloorDiv(int32_t a, int32_t b) {
  const int32_t q = a / b;
  // C++ division cuts towards zero, so a remainder with unlike signs needs one less: -1 / 20 gives
  // 0 and becomes -1. HitTest thus finds the row above the first one for a pointer just above the
  // client area.
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

GridCore::GridCore(GridOwner& owner, GridView& view) : owner_(owner), view_(view) {}

// Returns the flag's state before the call, so that a caller can put it back.
bool GridCore::SetFlag(uint32_t flag, bool on) {
  const bool before = (style_ & flag) != 0;
  style_ = on ? (style_ | flag) : (style_ & ~flag);
  return before;
}

bool GridCore::SetDescriptionRow(bool on) {
  // The description row needs the column headers to stand over; without them the call changes
  // nothing and answers false.
  if ((style_ & GS_COLUMN_HEADERS) == 0) return false;
  return SetFlag(GS_DESCRIPTION, on);
}

bool GridCore::SetBlockSelection(bool on) {
  const bool before = (style_ & GS_BLOCK_SELECT) != 0;
  if (on) {
    // Block selection brings whole-row and whole-column selection with it; switching it off takes
    // away only its own flag and leaves those two on.
    style_ |= GS_BLOCK_SELECT | GS_ROW_SELECT | GS_COLUMN_SELECT;
  } else {
    style_ &= ~static_cast<uint32_t>(GS_BLOCK_SELECT);
  }
  return before;
}

bool GridCore::CanEdit(int32_t row, int32_t column) {
  GridCellRequest cell;
  cell.row = row;
  cell.column = column;
  return Ask(GR_CAN_EDIT_CELL, 0, &cell) != 0;
}

// ---- set-up and placement -----------------------------------------------------------

void GridCore::Created(int32_t rowHeight, int32_t charWidth) {
  UpdateMetrics(rowHeight, charWidth, false);
  // The total is in characters, not pixels, because the horizontal scroll bar counts in
  // characters.
  totalWidth_ = 0;
  const int32_t columns = ColumnCount();
  for (int32_t c = 0; c < columns; ++c) totalWidth_ += Ask(GR_COLUMN_WIDTH, c);
}

void GridCore::UpdateMetrics(int32_t rowHeight, int32_t charWidth, bool relayout) {
  // Both sizes are kept at 1 or more, since the row height is a divisor throughout the geometry.
  rowHeight_ = std::max(rowHeight, 1);
  charWidth_ = std::max(charWidth, 1);
  if (!relayout) return;
  UpdateScrollBars();
  LayoutRowHeaders(true);
  LayoutColumnHeaders(true);
  view_.InvalidateAll();
}

int32_t GridCore::RowHeaderWidth() {
  if ((style_ & GS_ROW_NUMBERS) != 0) return Ask(GR_ROW_HEADER_WIDTH);
  // Without row numbers the strip at the left is still kept when rows can be appended, because the
  // append button stands in it.
  if (CanAppend()) return view_.TextWidth("0+0");
  return 0;
}

// The cell window is what is left of the grid rectangle after the header strips: with a row header
// of 40, a header of 20 and a description of 30, left grows by 40 and top by 50, while right and
// bottom stay.
GridRect GridCore::WindowRectOf(const GridRect& rect) {
  GridRect w = rect;
  w.left += RowHeaderWidth();
  if ((style_ & GS_COLUMN_HEADERS) != 0) w.top += Ask(GR_HEADER_HEIGHT);
  if ((style_ & GS_DESCRIPTION) != 0) w.top += Ask(GR_DESCRIPTION_HEIGHT);
  return w;
}

void GridCore::SetGridRect(const GridRect& rect) {
  gridRect_ = rect;
  const GridRect window = WindowRectOf(rect);
  // On the first call placed_ is still false, so neither condition holds and no layout is started
  // from here.
  const bool sameSize = placed_ && window.Width() == windowRect_.Width() && window.Height() == windowRect_.Height();
  const bool moved = placed_ && !(window == windowRect_);
  windowRect_ = window;
  placed_ = true;
  view_.MoveWindow(window);
  // A move without a new size sends no size message; the header cells
  // follow the window all the same.
  if (sameSize && moved) OnSize();
}

void GridCore::ResetGrid(const GridRect& rect) {
  cursorRow_ = cursorColumn_ = 0;
  extentRows_ = extentColumns_ = 0;
  firstRow_ = firstColumn_ = 0;
  mode_ = kSelectBlock;
  totalWidth_ = 0;
  const int32_t columns = ColumnCount();
  for (int32_t c = 0; c < columns; ++c) totalWidth_ += Ask(GR_COLUMN_WIDTH, c);
  // The flag outlives this call: the next OnSize pass hands it to the header layouts, which then
  // build their cells anew, and clears it.
  rebuild_ = true;
  const GridRect before = windowRect_;
  const bool wasPlaced = placed_;
  SetGridRect(rect);
  // With an unchanged window SetGridRect sees no move and lays nothing out, yet the columns and
  // rows may be different ones, so the layout is run here.
  if (wasPlaced && before == windowRect_) OnSize();
}

void GridCore::RowsChanged() {
  const int32_t q = view_.ClientHeight() / rowHeight_;
  // When fewer rows follow the first one than fit, the view is pulled back to fill the window.
  // With room for 10, 12 rows, a last row of 11 and a first row of 8, 11 - 8 is below 10 and the
  // first row becomes 2.
  if (LastRow() - firstRow_ < q) firstRow_ = std::max(0, RowCount() - q);
  UpdateScrollBars();
  LayoutRowHeaders(true);
  view_.InvalidateAll();
}

void GridCore::OnSize() {
  // A call that arrives while the handling runs is only noted; the running loop picks it up at the
  // end of its pass.
  if (inSize_) {
    sizePending_ = true;
    return;
  }
  inSize_ = true;
  // A size change inside the handling (a scroll bar shown or hidden) runs
  // the handling again with the final size.
  for (int pass = 0; pass < 3; ++pass) {
    // The limit of three passes ends the loop even when showing one scroll bar and hiding another
    // keep changing the client size in turn.
    sizePending_ = false;
    const int32_t width = view_.ClientWidth();
    const int32_t height = view_.ClientHeight();
    // The editor is out of sight while the cells move and comes back below at the cell's new
    // rectangle, with the focus.
    if (editing_) view_.SetEditorVisible(false, CellRect(cursorRow_, cursorColumn_));
    UpdateScrollBars();
    ComputeVisibleCells();
    bool moved = false;
    if (LastColumn(0) - firstColumn_ <= visibleColumns_) {
      int32_t sum = 0;
      // Walks back from the last column to find the leftmost first column that still shows all
      // columns up to the end. With 10 columns of 100 pixels in a width of 300 this is 7, so a
      // first column of 8 moves back to 7. When the last column alone is too wide, the lowest
      // stays INT32_MAX and the first column stands.
      int32_t lowest = INT32_MAX;
      for (int32_t c = ColumnCount() - 1; c >= 0; --c) {
        sum += ColumnPixels(c);
        if (sum > width) break;
        lowest = c;
      }
      const int32_t first = std::max(0, std::min(lowest, firstColumn_));
      if (first != firstColumn_) {
        firstColumn_ = first;
        moved = true;
      }
    }
    const int32_t q = height / rowHeight_;
    if (LastRow() - firstRow_ < q) {
      const int32_t first = std::max(0, RowCount() - q);
      if (first != firstRow_) {
        firstRow_ = first;
        moved = true;
      }
    }
    LayoutRowHeaders(rebuild_);
    LayoutColumnHeaders(rebuild_);
    rebuild_ = false;
    if (moved) {
      UpdateScrollBars();
      view_.InvalidateAll();
    }
    if (editing_) {
      view_.SetEditorVisible(true, CellRect(cursorRow_, cursorColumn_));
      view_.FocusEditor();
    }
    // The layout is final only if no size call came in and the client area still has the size this
    // pass started from.
    if (!sizePending_ && view_.ClientWidth() == width && view_.ClientHeight() == height) break;
  }
  inSize_ = false;
}

// ---- geometry -------------------------------------------------------------------------

int32_t GridCore::ColumnPixels(int32_t column) { return Ask(GR_COLUMN_WIDTH, column) * charWidth_ + 4; }

int32_t GridCore::ColumnsWidth() {
  int32_t sum = 0;
  const int32_t columns = ColumnCount();
  for (int32_t c = 0; c < columns; ++c) sum += ColumnPixels(c);
  return sum;
}

// Reads the width without a request, but only for the columns cached from the first one in sight;
// any other counts as 0 pixels wide, which makes its cell rectangle empty.
int32_t GridCore::CachedPixels(int32_t column) const {
  const int32_t i = column - firstColumn_;
  if (i < 0 || i >= static_cast<int32_t>(widthCache_.size())) return 0;
  return widthCache_[static_cast<size_t>(i)] * charWidth_ + 4;
}

// The rectangle is in client coordinates and is not cut to the window: a row above the first has a
// negative top. Columns outside the cache get no width, so callers can tell them by an empty
// rectangle.
GridRect GridCore::CellRect(int32_t row, int32_t column) const {
  GridRect r;
  r.top = (row - firstRow_) * rowHeight_;
  r.bottom = r.top + rowHeight_;
  if (column < firstColumn_) {
    r.left = r.right = 0;
    return r;
  }
  for (int32_t c = firstColumn_; c < column; ++c) r.left += CachedPixels(c);
  r.right = r.left + CachedPixels(column);
  return r;
}

void GridCore::ComputeVisibleCells() {
  const int32_t height = view_.ClientHeight();
  const int32_t width = view_.ClientWidth();
  // Visible rows round up to include one cut at the bottom and stop at the last row; full rows
  // round down and ignore the row count. A height of 95 with rows of 20 gives 5 and 4.
  visibleRows_ = std::max(0, std::min((height + rowHeight_ - 1) / rowHeight_, RowCount() - firstRow_));
  fullRows_ = std::max(0, height / rowHeight_);
  widthCache_.clear();
  visibleColumns_ = fullColumns_ = 0;
  int32_t sum = 0;
  const int32_t columns = ColumnCount();
  for (int32_t c = firstColumn_; c < columns; ++c) {
    const int32_t w = Ask(GR_COLUMN_WIDTH, c);
    widthCache_.push_back(w);
    ++visibleColumns_;
    sum += w * charWidth_ + 4;
    // The column that crosses the right edge is visible but not full, so it is cached and counted
    // above before the loop ends.
    if (sum > width) break;
    ++fullColumns_;
  }
}

// Points outside the client area are allowed and give cells beyond those in sight; a drag relies
// on this to scroll.
GridPoint GridCore::HitTest(int32_t x, int32_t y) {
  int32_t row = firstRow_ + FloorDiv(y, rowHeight_);
  int32_t column = firstColumn_;
  if (x >= 0) {
    int32_t end = 0;
    // Right of all cached columns the answer is the column after them, unless the loop finds a
    // nearer one.
    column = firstColumn_ + static_cast<int32_t>(widthCache_.size());
    for (size_t i = 0; i < widthCache_.size(); ++i) {
      end += widthCache_[i] * charWidth_ + 4;
      if (x < end) {
        column = firstColumn_ + static_cast<int32_t>(i);
        break;
      }
    }
  } else {
    int32_t sum = 0;
    // Left of the window the widths are asked for, since the cache does not hold those columns.
    // With columns of 74 pixels, x = -50 goes one column back: the sum falls from 0 to -74, which
    // is no longer above x.
    while (sum > x && column > 0) {
      --column;
      sum -= ColumnPixels(column);
    }
  }
  row = std::max(0, std::min(row, LastRow()));
  // The column is limited by the row already found, and neither index can fall below 0.
  column = std::max(0, std::min(column, LastColumn(row)));
  return {column, row};
}

GridRect GridCore::SelectionRect() {
  int32_t c1 = 0, c2 = 0, r1 = 0, r2 = 0;
  GetSelection(c1, c2, r1, r2);
  // A whole-row or whole-column selection is cut to the cells in sight, since the rectangle serves
  // painting and invalidating only.
  if (mode_ == kSelectRows) {
    c1 = firstColumn_;
    c2 = firstColumn_ + visibleColumns_ - 1;
  } else if (mode_ == kSelectColumns) {
    r1 = firstRow_;
    r2 = firstRow_ + visibleRows_ - 1;
  }
  GridRect united;
  // GetSelection reports an empty grid with a last row of -1, which ends here as an empty
  // rectangle.
  if (r2 < r1) return united;
  for (int32_t c = std::max(c1, firstColumn_); c <= c2; ++c) {
    GridRect top = CellRect(r1, c);
    if (top.Empty()) continue;
    top.bottom = CellRect(r2, c).bottom;
    united = united.United(top);
  }
  return united;
}

// Gives inclusive ranges in ascending order whichever way the selection was extended. A grid
// without cells gives last values of -1, so that loops from first to last do nothing.
void GridCore::GetSelection(int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow, int32_t& lastRow) {
  const int32_t rows = RowCount();
  const int32_t columns = ColumnCount();
  if (rows <= 0 || columns <= 0) {
    firstColumn = firstRow = 0;
    lastColumn = lastRow = -1;
    return;
  }
  auto range = [](int32_t at, int32_t extent, int32_t& first, int32_t& last) {
    // The cursor is the fixed end and the extent carries the sign: a cursor at 5 with an extent of
    // -2 gives 3 to 5, with +2 it gives 5 to 7.
    first = extent < 0 ? at + extent : at;
    last = extent > 0 ? at + extent : at;
  };
  range(cursorRow_, extentRows_, firstRow, lastRow);
  range(cursorColumn_, extentColumns_, firstColumn, lastColumn);
  if (mode_ == kSelectColumns) {
    firstRow = 0;
    lastRow = rows - 1;
  } else if (mode_ == kSelectRows) {
    firstColumn = 0;
    lastColumn = columns - 1;
  }
}

// ---- scrolling ------------------------------------------------------------------------

bool GridCore::ScrollIntoView(int32_t row, int32_t column) {
  int32_t newRow = std::min(row, firstRow_);
  const int32_t full = std::max(fullRows_, 1);
  // The row becomes the last full one: with the first row at 10 and 10 full rows, row 25 is not
  // below 20, so the first row becomes 16. Taking at least one full row keeps this working in a
  // window lower than a row.
  if (row >= newRow + full) newRow = row - full + 1;
  newRow = std::max(newRow, 0);
  int32_t newColumn = std::min(column, firstColumn_);
  if (column >= newColumn + fullColumns_) {
    const int32_t width = view_.ClientWidth();
    int32_t sum = 0;
    // Starting from the wanted column itself means that a column wider than the window is still
    // put first.
    int32_t lowest = column;
    for (int32_t c = column; c >= 0; --c) {
      sum += ColumnPixels(c);
      if (sum > width) break;
      lowest = c;
    }
    newColumn = lowest;
  }
  newColumn = std::max(0, std::min(newColumn, ColumnCount() - 1));
  const bool moved = newRow != firstRow_ || newColumn != firstColumn_;
  ScrollToRow(newRow);
  ScrollToColumn(newColumn);
  return moved;
}

void GridCore::ScrollToRow(int32_t row) {
  if (row == firstRow_) return;
  const int32_t d = (row - firstRow_) * rowHeight_;
  firstRow_ = row;
  // The visible counts and the width cache are renewed before the view is asked to paint, because
  // painting reads them.
  UpdateScrollBars();
  view_.ScrollContents(0, -d);
  const int32_t width = view_.ClientWidth();
  const int32_t height = view_.ClientHeight();
  if (d > 0) {
    // Only the strip uncovered by the shift is repainted, with one pixel more than the shift.
    // Moving down by 40 in a height of 200 invalidates 159 to 200.
    view_.Invalidate({0, height - d - 1, width, height});
  } else {
    view_.Invalidate({0, 0, width, -d + 1});
  }
  view_.UpdateNow();
  LayoutRowHeaders(false);
}

void GridCore::ScrollToColumn(int32_t column) {
  if (column == firstColumn_) return;
  int32_t d = 0;
  // The widths between the old and the new first column are summed upwards whatever the direction,
  // and the sign is set afterwards. They are asked for because columns left of the old first one
  // are not in the cache.
  for (int32_t c = std::min(column, firstColumn_); c < std::max(column, firstColumn_); ++c) d += ColumnPixels(c);
  if (column < firstColumn_) d = -d;
  firstColumn_ = column;
  UpdateScrollBars();
  view_.ScrollContents(-d, 0);
  const int32_t width = view_.ClientWidth();
  const int32_t height = view_.ClientHeight();
  if (d > 0) {
    view_.Invalidate({width - d - 1, 0, width, height});
  } else {
    view_.Invalidate({0, 0, -d + 1, height});
  }
  view_.UpdateNow();
  LayoutColumnHeaders(false);
}

void GridCore::UpdateScrollBars() {
  // Applying the bars can change the client size and lead back here through OnSize; such an inner
  // call is ignored.
  if (inScrollUpdate_) return;
  inScrollUpdate_ = true;
  ComputeVisibleCells();
  GridScrollBar h;
  // The horizontal bar counts characters: its page is the width of the full columns and its
  // position the width of the columns scrolled out. With widths 10, 20 and 15 and a first column
  // of 1, the position is 10.
  h.max = totalWidth_ - 1;
  for (int32_t i = 0; i < fullColumns_ && i < static_cast<int32_t>(widthCache_.size()); ++i) {
    h.page += widthCache_[static_cast<size_t>(i)];
  }
  if (totalWidth_ == 1) firstColumn_ = 0;
  h.shown = ColumnCount() > fullColumns_;
  for (int32_t c = 0; c < firstColumn_; ++c) h.position += Ask(GR_COLUMN_WIDTH, c);
  GridScrollBar v;
  // The place of the append button counts as one more row, so that it can be scrolled into sight.
  v.max = RowCount() - 1 + (CanAppend() ? 1 : 0);
  if (v.max == 0) firstRow_ = 0;
  v.page = fullRows_;
  v.position = firstRow_;
  // Ten rows with a page of ten need no bar; an eleventh makes max + 1 larger than the page and
  // shows it. An empty grid has a max of -1 and no bar.
  v.shown = v.max >= 0 && v.max + 1 > v.page;
  view_.ApplyScrollBars(h, v);
  inScrollUpdate_ = false;
}

void GridCore::OnScroll(bool horizontal, GridScrollRequest request, int32_t thumb) {
  if (horizontal) {
    const int32_t columns = ColumnCount();
    if (columns <= 0) return;
    const int32_t width = view_.ClientWidth();
    // The furthest first column is the one from which the columns up to the last still fit the
    // width; scrolling stops there and leaves no empty space at the right.
    int32_t m = columns - 1;
    int32_t sum = 0;
    for (int32_t c = columns - 1; c >= 0; --c) {
      sum += ColumnPixels(c);
      if (sum > width) break;
      m = c;
    }
    int32_t first = firstColumn_;
    switch (request) {
      case kScrollLineBack: first = std::max(0, first - 1); break;
      case kScrollLineForward: first = std::min(m, first + 1); break;
      case kScrollPageBack:
        // A page keeps one column of the old view in sight: with 5 full columns, a first column of
        // 10 goes back to 6 or forward to 14.
        first = fullColumns_ > 0 ? std::max(0, first - fullColumns_ + 1) : std::max(0, first - 1);
        break;
      case kScrollPageForward:
        first = fullColumns_ > 0 ? std::min(m, first + fullColumns_ - 1) : std::min(m, first + 1);
        break;
      case kScrollThumb: {
        // The thumb is a character position and is taken to the next column start. With widths 10,
        // 20 and 15, a thumb of 12 passes the first two columns and gives column 2.
        int32_t k = 0;
        int32_t chars = 0;
        while (k < columns && chars < thumb) chars += Ask(GR_COLUMN_WIDTH, k++);
        first = std::min(k, m);
        break;
      }
      case kScrollTop: first = 0; break;
      case kScrollBottom: first = m; break;
    }
    ScrollToColumn(std::max(0, first));
    return;
  }
  const int32_t m = std::max(0, RowCount() + (CanAppend() ? 1 : 0) - view_.ClientHeight() / rowHeight_);
  int32_t first = firstRow_;
  switch (request) {
    case kScrollLineBack: first = std::max(0, first - 1); break;
    case kScrollLineForward: first = std::min(m, first + 1); break;
    case kScrollPageBack: first = fullRows_ > 0 ? std::max(0, first - fullRows_ + 1) : std::max(0, first - 1); break;
    case kScrollPageForward:
      first = fullRows_ > 0 ? std::min(m, first + fullRows_ - 1) : std::min(m, first + 1);
      break;
    // Vertically the thumb is a row index already and only needs limiting.
    case kScrollThumb: first = std::min(std::max(0, thumb), m); break;
    case kScrollTop: first = 0; break;
    case kScrollBottom: first = m; break;
  }
  ScrollToRow(first);
}

// ---- header cells ---------------------------------------------------------------------

void GridCore::LayoutRowHeaders(bool rebuild) {
  // Header cells lie outside the client area, so their places are counted from its origin, in the
  // same coordinates as the grid rectangle.
  const GridPoint origin = view_.ClientOrigin();
  const int32_t clientBottom = origin.y + view_.ClientHeight();
  const int32_t width = RowHeaderWidth();
  int32_t n = std::min(visibleRows_, LastRow() - firstRow_ + 1);
  if (n <= 0) {
    // With no rows in sight an empty list is handed over and a rebuild is demanded, whatever the
    // caller asked for.
    rebuild = true;
    n = 0;
  }
  if ((style_ & GS_ROW_NUMBERS) != 0) {
    std::vector<GridHeaderCell> cells;
    for (int32_t k = 0; k < n; ++k) {
      GridCellRequest request;
      request.row = firstRow_ + k;
      Ask(GR_ROW_HEADER, 0, &request);
      GridHeaderCell cell;
      cell.index = firstRow_ + k;
      cell.alignment = request.alignment;
      cell.text = std::move(request.text);
      cell.rect.left = gridRect_.left;
      cell.rect.right = gridRect_.left + width;
      cell.rect.top = origin.y + k * rowHeight_;
      // The header of a row cut at the bottom is cut at the same height.
      cell.rect.bottom = std::min(cell.rect.top + rowHeight_, clientBottom);
      cells.push_back(std::move(cell));
    }
    view_.SetHeaderCells(kHeaderRow, cells, rebuild);
  }
  // The append button stands on the row after the last row cell.
  GridRect button{gridRect_.left, origin.y + n * rowHeight_, gridRect_.left + width, 0};
  button.bottom = std::min(button.top + rowHeight_, clientBottom);
  // A button whose place starts at or below the client area's bottom has an empty rectangle and is
  // hidden.
  const bool shown = CanAppend() && !button.Empty();
  view_.PlaceAppendButton(shown, button);
}

void GridCore::LayoutColumnHeaders(bool rebuild) {
  if ((style_ & GS_COLUMN_HEADERS) == 0) return;
  const GridPoint origin = view_.ClientOrigin();
  const int32_t clientRight = origin.x + view_.ClientWidth();
  const bool description = (style_ & GS_DESCRIPTION) != 0;
  const int32_t descriptionHeight = description ? Ask(GR_DESCRIPTION_HEIGHT) : 0;
  const int32_t headerHeight = Ask(GR_HEADER_HEIGHT);
  int32_t n = std::min(visibleColumns_, ColumnCount() - firstColumn_);
  if (n <= 0) {
    rebuild = true;
    n = 0;
  }
  std::vector<GridHeaderCell> cells;
  std::vector<int32_t> groups;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t column = firstColumn_ + j;
    GridCellRequest request;
    request.column = column;
    Ask(GR_COLUMN_HEADER, 0, &request);
    // The rectangle comes from the width cache, so ComputeVisibleCells must have run for the
    // present first column.
    const GridRect r = CellRect(0, column);
    GridHeaderCell cell;
    cell.index = column;
    cell.alignment = request.alignment;
    cell.text = std::move(request.text);
    cell.rect.left = origin.x + r.left;
    cell.rect.right = std::min(origin.x + r.right, clientRight);
    cell.rect.top = gridRect_.top + descriptionHeight;
    cell.rect.bottom = cell.rect.top + headerHeight;
    cells.push_back(std::move(cell));
    // The header's answer also carries the column's group number, from which the description row
    // is put together.
    groups.push_back(request.extra);
  }
  view_.SetHeaderCells(kHeaderColumn, cells, rebuild);
  if (!description) return;
  std::vector<GridHeaderCell> runs;
  std::vector<int32_t> runGroups;
  for (size_t j = 0; j < cells.size(); ++j) {
    // Neighbouring columns of the same group share one description cell. The groups 1, 1, 2, 1
    // make three runs: a group that returns later starts a cell of its own.
    if (j == 0 || groups[j] != groups[j - 1]) {
      GridHeaderCell run;
      run.index = static_cast<int32_t>(runs.size());
      run.rect = cells[j].rect;
      runs.push_back(run);
      runGroups.push_back(groups[j]);
    } else {
      runs.back().rect = runs.back().rect.United(cells[j].rect);
    }
  }
  for (size_t k = 0; k < runs.size(); ++k) {
    GridHeaderCell& run = runs[k];
    run.rect.top = gridRect_.top;
    run.rect.bottom = gridRect_.top + descriptionHeight;
    // A single description takes the full width of the grid, unless whole columns can be selected.
    if (runs.size() == 1 && (style_ & GS_COLUMN_SELECT) == 0) run.rect.right = gridRect_.right;
    GridCellRequest request;
    // The request's column field holds the group number here, not a column index.
    request.column = runGroups[k];
    Ask(GR_DESCRIPTION, 0, &request);
    run.alignment = request.alignment;
    run.text = std::move(request.text);
  }
  // The last cell reaches as far as its widest line and its border need,
  // within the grid rectangle: a text wider than the columns in sight is
  // not cut at their end.
  if (!runs.empty()) {
    GridHeaderCell& last = runs.back();
    int32_t widest = 0;
    std::string_view rest = last.text;
    while (!rest.empty()) {
      const size_t end = rest.find("\r\n");
      widest = std::max(widest, view_.HeaderTextWidth(rest.substr(0, end)));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    }
    last.rect.right = std::max(last.rect.right, std::min(gridRect_.right, last.rect.left + widest + 2));
  }
  view_.SetHeaderCells(kHeaderDescription, runs, rebuild);
}

// ---- current cell and selection ---------------------------------------------------------

void GridCore::NotifyCursorMoved() {
  GridCellRequest request;
  request.row = cursorRow_;
  request.column = cursorColumn_;
  Ask(GR_CURSOR_MOVED, 0, &request);
}

// Header cells show a selection only in the two whole-line modes. Callers that change the mode
// call this before the change, while the old mode still tells which headers were marked.
void GridCore::RepaintSelectionHeaders() {
  if (mode_ == kSelectRows) view_.RepaintHeaderCells(kHeaderRow);
  if (mode_ == kSelectColumns) view_.RepaintHeaderCells(kHeaderColumn);
}

// Moves the cursor without scrolling or repainting, unlike MoveCursor; the caller sees to both.
void GridCore::SetCursorCell(int32_t row, int32_t column) {
  mode_ = kSelectBlock;
  cursorRow_ = std::max(0, std::min(row, LastRow()));
  cursorColumn_ = std::max(0, std::min(column, LastColumn(cursorRow_)));
  extentRows_ = extentColumns_ = 0;
  NotifyCursorMoved();
}

// Takes the values as they are: nothing is limited to the grid, repainted or notified.
void GridCore::SetSelectionState(int32_t row, int32_t column, int32_t extentRows, int32_t extentColumns,
                                 GridSelectionMode mode) {
  cursorRow_ = row;
  cursorColumn_ = column;
  extentRows_ = extentRows;
  extentColumns_ = extentColumns;
  mode_ = mode;
}

void GridCore::MoveCursor(int32_t row, int32_t column) {
  // For the cell that is already current only the scrolling is done: mode and extents stay, and no
  // move is notified.
  if (row == cursorRow_ && column == cursorColumn_) {
    ScrollIntoView(row, column);
    return;
  }
  ScrollIntoView(row, column);
  // Scrolling came first so that this rectangle and the later ones are in the final coordinates;
  // the old selection has to be invalidated before the state that describes it is overwritten.
  view_.Invalidate(SelectionRect());
  RepaintSelectionHeaders();
  mode_ = kSelectBlock;
  cursorRow_ = std::max(0, std::min(row, LastRow()));
  cursorColumn_ = std::max(0, std::min(column, LastColumn(cursorRow_)));
  extentRows_ = extentColumns_ = 0;
  view_.Invalidate(SelectionRect());
  view_.Invalidate(CellRect(cursorRow_, cursorColumn_));
  NotifyCursorMoved();
}

void GridCore::ChangeExtents(int32_t rows, int32_t columns) {
  RepaintSelectionHeaders();
  // The selection is invalidated under the old extents and again under the new ones, so that a
  // shrinking selection is wiped too.
  view_.Invalidate(SelectionRect());
  extentRows_ = rows;
  extentColumns_ = columns;
  RepaintSelectionHeaders();
  view_.Invalidate(SelectionRect());
}

void GridCore::SelectWhole(GridSelectionMode mode, int32_t index) {
  if (!EndEditing()) return;
  view_.Invalidate(CellRect(cursorRow_, cursorColumn_));
  view_.Invalidate(SelectionRect());
  RepaintSelectionHeaders();
  mode_ = mode;
  // Only the index of the chosen direction changes; the cursor keeps its column in a row selection
  // and its row in a column selection.
  if (mode == kSelectRows) {
    cursorRow_ = index;
  } else {
    cursorColumn_ = index;
  }
  extentRows_ = extentColumns_ = 0;
  view_.Invalidate(SelectionRect());
  RepaintSelectionHeaders();
  // With the mouse captured, moving on from the header extends the selection through OnMouseMove
  // until the button is released.
  capture_ = true;
  view_.SetMouseCapture(true);
  NotifyCursorMoved();
}

void GridCore::InvalidateSelection() { view_.Invalidate(SelectionRect()); }

void GridCore::FocusGrid() {
  if (editing_) {
    view_.FocusEditor();
  } else {
    view_.TakeFocus();
  }
}

// True means that no editor is open any more. On false the text was refused and the editor has the
// focus again, so callers must give up what they were about to do.
bool GridCore::EndEditing() {
  if (editing_) {
    if (CommitEdit()) {
      EndEdit();
    } else {
      view_.FocusEditor();
    }
  }
  return !editing_;
}

// Stores the text but leaves the editor open; true also when none was open.
bool GridCore::CommitEditOnClose() { return CommitEdit(); }

int32_t GridCore::OnSelfRequest(int32_t code, int32_t value) {
  switch (code) {
    case GR_ROW_HEADER_CLICK:
      if ((style_ & (GS_BLOCK_SELECT | GS_ROW_SELECT)) != 0) SelectWhole(kSelectRows, value);
      return 0;
    case GR_COLUMN_HEADER_CLICK:
      if ((style_ & (GS_BLOCK_SELECT | GS_COLUMN_SELECT)) != 0) SelectWhole(kSelectColumns, value);
      return 0;
    case GR_IS_ROW_SELECTED:
    case GR_IS_COLUMN_SELECTED: {
      const bool rows = code == GR_IS_ROW_SELECTED;
      // A header counts as selected only in the mode of its own direction; a block that happens to
      // cover a whole row does not mark it.
      if (mode_ != (rows ? kSelectRows : kSelectColumns)) return 0;
      int32_t c1 = 0, c2 = 0, r1 = 0, r2 = 0;
      GetSelection(c1, c2, r1, r2);
      return rows ? (value >= r1 && value <= r2 ? 1 : 0) : (value >= c1 && value <= c2 ? 1 : 0);
    }
    case GR_HEADER_SELECTABLE:
      if (value == kHeaderRow) return (style_ & GS_ROW_SELECT) != 0 ? 1 : 0;
      if (value == kHeaderColumn) return (style_ & GS_COLUMN_SELECT) != 0 ? 1 : 0;
      return (style_ & GS_BLOCK_SELECT) != 0 ? 1 : 0;
    default: return 0;
  }
}

// ---- keyboard ---------------------------------------------------------------------------

bool GridCore::OnKeyDown(GridKey key, bool shift, int32_t repeat) {
  const int32_t n = std::max(repeat, 1);
  // With Shift the cursor stays as the fixed end and one extent changes by a single cell, whatever
  // the repeat count.
  if (shift) {
    int32_t rows = extentRows_;
    int32_t columns = extentColumns_;
    switch (key) {
      case kKeyLeft:
        // The limit keeps the far end in the grid: with the cursor in column 3 the extent stops at
        // -3, which is column 0.
        if (mode_ != kSelectRows) columns = std::max(columns - 1, -cursorColumn_);
        break;
      case kKeyRight:
        if (mode_ != kSelectRows) columns = std::min(columns + 1, LastColumn(0) - cursorColumn_);
        break;
      case kKeyUp:
        if (mode_ != kSelectColumns) rows = std::max(rows - 1, -cursorRow_);
        break;
      case kKeyDown:
        if (mode_ != kSelectColumns) rows = std::min(rows + 1, LastRow() - cursorRow_);
        break;
      default: return false;
    }
    if (rows != extentRows_ || columns != extentColumns_) {
      // The moving end is brought into sight, not the cursor.
      ScrollIntoView(cursorRow_ + rows, cursorColumn_ + columns);
      ChangeExtents(rows, columns);
    }
    return true;
  }
  int32_t row = cursorRow_;
  int32_t column = cursorColumn_;
  switch (key) {
    // A page moves by the visible rows, so a row cut at the bottom counts too.
    case kKeyPageUp: row = std::max(0, row - visibleRows_); break;
    case kKeyPageDown: row = std::min(LastRow(), row + visibleRows_); break;
    case kKeyEnd:
      row = LastRow();
      column = LastColumn(row);
      break;
    case kKeyHome: row = column = 0; break;
    case kKeyLeft: column = std::max(0, column - n); break;
    case kKeyUp: row = std::max(0, row - n); break;
    case kKeyRight: column = std::min(LastColumn(row), column + n); break;
    case kKeyDown: row = std::min(LastRow(), row + n); break;
    default: return false;
  }
  if (row != cursorRow_ || column != cursorColumn_) MoveCursor(row, column);
  return true;
}

bool GridCore::OnChar(uint32_t character) {
  // The blank up to "Z" of the character table, and the small letters.
  const bool typable = (character >= 0x20 && character <= 'Z') || (character >= 'a' && character <= 'z');
  // The order matters: the request to begin is made only for a typable character on a cell that
  // can be edited. Its 0 marks a start from the keyboard, where a double click sends 1.
  if (!typable || !CanEdit(cursorRow_, cursorColumn_) || Ask(GR_BEGIN_EDIT, 0) == 0) return false;
  BeginEdit();
  // A blank opens the editor with its text kept and is not typed itself; any other character is
  // typed over the selected text and so replaces it.
  if (character == ' ') {
    view_.SetEditorCaret(100);
  } else {
    view_.SelectEditorText(0, -1);
    view_.TypeIntoEditor(character);
  }
  return true;
}

// ---- mouse ------------------------------------------------------------------------------

void GridCore::OnLeftButtonDown(int32_t x, int32_t y) {
  view_.TakeFocus();
  const GridPoint cell = HitTest(x, y);
  // An open editor stores its text and closes; when it stays open nothing more.
  if (!EndEditing()) return;
  // Moving the cursor may scroll the grid under a pointer that stands still. If row 20 is clicked
  // and the first row goes from 10 to 11, the pointer is now over row 21; storing that as the drag
  // cell keeps the next tiny mouse move from extending the selection.
  const int32_t firstRow = firstRow_;
  const int32_t firstColumn = firstColumn_;
  MoveCursor(cell.y, cell.x);
  if ((style_ & GS_BLOCK_SELECT) != 0) {
    capture_ = true;
    view_.SetMouseCapture(true);
    dragRow_ = cell.y + (firstRow_ - firstRow);
    dragColumn_ = cell.x + (firstColumn_ - firstColumn);
  }
}

void GridCore::OnLeftButtonUp() {
  if (!capture_) return;
  capture_ = false;
  view_.SetMouseCapture(false);
}

bool GridCore::OnMouseMove(int32_t x, int32_t y) {
  if (!capture_) return false;
  const GridPoint cell = HitTest(x, y);
  // Moves within the cell seen last are taken but change nothing.
  if (cell.y == dragRow_ && cell.x == dragColumn_) return true;
  dragRow_ = cell.y;
  dragColumn_ = cell.x;
  if (mode_ == kSelectBlock) {
    const int32_t rows = cell.y - cursorRow_;
    const int32_t columns = cell.x - cursorColumn_;
    if (rows == extentRows_ && columns == extentColumns_) return true;
    const bool moved = ScrollIntoView(cell.y, cell.x);
    view_.Invalidate(SelectionRect());
    extentRows_ = rows;
    extentColumns_ = columns;
    view_.Invalidate(SelectionRect());
    if (moved) {
      LayoutRowHeaders(false);
      LayoutColumnHeaders(false);
      view_.UpdateNow();
      // The pause slows the scrolling while the pointer is dragged beyond the cells in sight.
      view_.Pause(150);
    }
    return true;
  }
  const bool rowsMode = mode_ == kSelectRows;
  // In a whole-line mode only the extent of that direction follows the pointer; the other
  // direction is neither changed nor scrolled.
  const int32_t rows = rowsMode ? cell.y - cursorRow_ : extentRows_;
  const int32_t columns = rowsMode ? extentColumns_ : cell.x - cursorColumn_;
  if (rows == extentRows_ && columns == extentColumns_) return true;
  const bool moved = rowsMode ? ScrollIntoView(cell.y, cursorColumn_) : ScrollIntoView(cursorRow_, cell.x);
  ChangeExtents(rows, columns);
  NotifyCursorMoved();
  if (moved) {
    if (rowsMode) {
      LayoutRowHeaders(false);
    } else {
      LayoutColumnHeaders(false);
    }
    view_.UpdateNow();
    view_.Pause(150);
  }
  return true;
}

void GridCore::OnDoubleClick() {
  view_.TakeFocus();
  if (editing_) return;
  if (!CanEdit(cursorRow_, cursorColumn_)) {
    Ask(GR_READONLY_DBLCLK);
    return;
  }
  if (Ask(GR_BEGIN_EDIT, 1) == 0) return;
  BeginEdit();
  view_.SelectEditorText(0, -1);
}

void GridCore::OnContextMenu(int32_t screenX, int32_t screenY) {
  view_.TakeFocus();
  // An open editor stores its text and closes; when it stays open nothing more.
  if (!EndEditing()) return;
  GridCellRequest request;
  request.row = cursorRow_;
  request.column = cursorColumn_;
  request.x = screenX;
  request.y = screenY;
  Ask(GR_CONTEXT_MENU, 0, &request);
}

void GridCore::OnFocusChanged() {
  // The selection and the cursor's mark are painted only with the focus, so gaining or losing it
  // must repaint both.
  view_.Invalidate(SelectionRect());
  view_.Invalidate(CellRect(cursorRow_, cursorColumn_));
}

// ---- in-place editing ---------------------------------------------------------------------

void GridCore::BeginEdit() {
  editing_ = true;
  GridCellRequest request;
  request.row = cursorRow_;
  request.column = cursorColumn_;
  Ask(GR_GET_TEXT, 0, &request);
  Ask(GR_EDITOR_SHOWN);
  view_.ShowEditor(CellRect(cursorRow_, cursorColumn_), request.text, std::max(request.extra, 0));
}

// Reads the live editor, so it has to run before EndEdit. The editor stays open whether the text
// is stored or refused; with none open it succeeds at once.
bool GridCore::CommitEdit() {
  if (!editing_) return true;
  GridCellRequest request;
  request.row = cursorRow_;
  request.column = cursorColumn_;
  request.text = view_.EditorText();
  if (Ask(GR_SET_TEXT, 0, &request) != 0) return true;
  // The whole refused text is selected, wherever the owner found its fault:
  // the keys typed next replace it, and never make a number of what is left
  // of it around them.
  view_.SelectEditorText(0, -1);
  view_.Beep();
  return false;
}

// Closes the editor without storing; text that CommitEdit has not stored before is lost.
void GridCore::EndEdit() {
  Ask(GR_EDITOR_HIDDEN);
  view_.HideEditor();
  view_.Invalidate(SelectionRect());
  editing_ = false;
}

// The next cell for the Enter key: along the row and on to the start of the next, or down the
// column and on to the top of the next. At the very last cell it returns the same cell, by which
// OnGridEdit knows the end.
GridPoint GridCore::EnterStep(int32_t row, int32_t column) {
  const int32_t lastRow = LastRow();
  if ((style_ & GS_ENTER_RIGHT) != 0) {
    const int32_t last = LastColumn(row);
    if (column < last) return {column + 1, row};
    if (row < lastRow) return {0, row + 1};
    return {last, row};
  }
  if (row < lastRow) return {column, row + 1};
  const int32_t last = LastColumn(0);
  if (column < last) return {column + 1, 0};
  return {column, row};
}

void GridCore::OnGridEdit(int32_t code, int32_t count) {
  if (!editing_) return;
  // Escape drops the typed text: it closes the editor before the commit below is reached.
  if (code == GE_ESCAPE) {
    Ask(GR_EDITOR_HIDDEN);
    view_.HideEditor();
    view_.Invalidate(SelectionRect());
    view_.Invalidate(CellRect(cursorRow_, cursorColumn_));
    editing_ = false;
    view_.TakeFocus();
    return;
  }
  if (!CommitEdit()) return;
  const int32_t n = std::max(count, 1);
  int32_t r = cursorRow_;
  int32_t c = cursorColumn_;
  bool endEditing = false;
  switch (code) {
    case GE_LEFT:
      // Cells that cannot be edited are passed over in steps of the repeat count until the edge.
      // If the edge cell cannot be edited either, the check at the end of the method leaves the
      // editor where it is.
      do c = std::max(0, c - n);
      while (c > 0 && !CanEdit(r, c));
      break;
    case GE_UP:
      do r = std::max(0, r - n);
      while (r > 0 && !CanEdit(r, c));
      break;
    case GE_RIGHT: {
      const int32_t last = LastColumn(r);
      do c = std::min(last, c + n);
      while (c < last && !CanEdit(r, c));
      break;
    }
    case GE_DOWN: {
      const int32_t last = LastRow();
      do r = std::min(last, r + n);
      while (r < last && !CanEdit(r, c));
      break;
    }
    case GE_HOME: r = c = 0; break;
    case GE_END:
      r = LastRow();
      c = LastColumn(r);
      break;
    case GE_ENTER: {
      // Never more steps than cells and one: the walk ends somewhere.
      const int64_t cells = static_cast<int64_t>(std::max(RowCount(), 1)) * std::max(ColumnCount(), 1);
      for (int64_t steps = 0; steps <= cells + 1; ++steps) {
        const GridPoint next = EnterStep(r, c);
        const bool stayed = next.y == r && next.x == c;
        r = next.y;
        c = next.x;
        if (CanEdit(r, c)) {
          // Arriving at the starting cell means there was nowhere left to go, so Enter closes the
          // editor instead of opening it again on the same cell.
          endEditing = r == cursorRow_ && c == cursorColumn_;
          break;
        }
        // Looking one step ahead detects a last cell that cannot be edited; the walk stops there
        // and the editor closes.
        const GridPoint after = EnterStep(r, c);
        if (stayed || (after.y == r && after.x == c)) {
          endEditing = true;
          break;
        }
      }
      break;
    }
    default: return;
  }
  // The cursor stays on the cell just edited, although the walk may have moved r and c on.
  if (code == GE_ENTER && endEditing) {
    EndEdit();
    view_.Invalidate(SelectionRect());
    return;
  }
  if ((r != cursorRow_ || c != cursorColumn_) && CanEdit(r, c)) {
    // The old editor is closed while the cursor still names its cell; only then may the grid
    // scroll and the cursor change for the new one.
    EndEdit();
    ScrollIntoView(r, c);
    view_.Invalidate(SelectionRect());
    cursorRow_ = r;
    cursorColumn_ = c;
    BeginEdit();
    view_.SelectEditorText(0, -1);
  }
}

// ---- painting ---------------------------------------------------------------------------

void GridCore::PaintCell(std::vector<GridPaintOp>& ops, int32_t row, int32_t column, const GridRect& rect,
                         bool focused, const std::function<int32_t(std::string_view)>& measure) {
  // The append row and anything past the last column hold no data and are left with the
  // background.
  if (column >= ColumnCount() || row >= RowCount()) return;
  GridCellRequest request;
  request.row = row;
  request.column = column;
  request.background = kGridWindowColour;
  request.textColour = kGridTextColour;
  if (Ask(GR_GET_TEXT, 0, &request) != 0) {
    GridRect draw = rect;
    // A number is drawn in the first of its forms that fits the cell, never cut.
    if (!request.forms.empty()) {
      // The 4 pixels are the 2 on each side that the text rectangle is shrunk by below.
      const int32_t room = draw.Width() - 4;
      request.text = FittedText(request.forms, [&](std::string_view t) { return measure(t) <= room; });
    }
    const int32_t width = measure(request.text);
    // A text too wide spreads over empty neighbours: to the right with alignment 0, to the left
    // with the others except 1, which stays in its cell. With 100 pixels of text in cells of 74,
    // one empty neighbour gives 144 of room and the loop stops.
    if (width > draw.Width() - 4 && request.alignment != 1) {
      const bool right = request.alignment == 0;
      const int32_t end = right ? LastColumn(row) : 0;
      for (int32_t c = right ? column + 1 : column - 1; right ? c <= end : c >= end; c += right ? 1 : -1) {
        GridCellRequest neighbour;
        neighbour.row = row;
        neighbour.column = c;
        // A neighbour with an answer of its own ends the spreading, so its text is not painted
        // over.
        if (Ask(GR_GET_TEXT, 0, &neighbour) != 0) break;
        draw = draw.United(CellRect(row, c));
        if (width <= draw.Width() - 4) break;
      }
    }
    // The window colour needs no fill, as Paint has already laid it under everything.
    if (request.background != kGridWindowColour) {
      ops.push_back({GridPaintOp::kFill, draw, request.background, 0, {}});
    }
    ops.push_back({GridPaintOp::kText, draw.Shrunk(2), request.textColour, request.alignment, request.text});
  }
  if (focused && row == cursorRow_ && column == cursorColumn_) {
    // Paint inverts the whole selection afterwards. The inside of the cursor cell, inverted twice,
    // returns to its normal colours and stands out from the rest with a border of 2 pixels.
    ops.push_back({GridPaintOp::kInvert, rect.Shrunk(2), 0, 0, {}});
  }
}

// The list is in drawing order: background, cells, grid lines, and the inversion of the selection
// last, so that it covers the lines as well.
std::vector<GridPaintOp> GridCore::Paint(const GridRect& invalid, bool focused,
                                         const std::function<int32_t(std::string_view)>& measure) {
  std::vector<GridPaintOp> ops;
  ops.push_back({GridPaintOp::kFill, invalid, kGridWindowColour, 0, {}});
  for (int32_t i = 0; i < visibleRows_; ++i) {
    for (int32_t j = 0; j < visibleColumns_; ++j) {
      const int32_t row = firstRow_ + i;
      const int32_t column = firstColumn_ + j;
      const GridRect rect = CellRect(row, column);
      if (rect.Intersects(invalid)) PaintCell(ops, row, column, rect, focused, measure);
    }
  }
  if ((style_ & GS_GRID_LINES) != 0) {
    const int32_t width = view_.ClientWidth();
    const int32_t height = view_.ClientHeight();
    const int32_t lastRow = LastRow();
    // The vertical lines end below the last row, not at the bottom of the window.
    const int32_t bottom = std::min((lastRow - firstRow_ + 1) * rowHeight_, height);
    // The first line is at the left edge, then one follows at the right of each visible column.
    std::vector<int32_t> xs{0};
    for (int32_t j = 0; j < visibleColumns_; ++j) xs.push_back(CellRect(firstRow_, firstColumn_ + j).right);
    if (bottom > 0) {
      for (int32_t x : xs) ops.push_back({GridPaintOp::kLine, {x, 0, x, bottom}, kGridLineColour, 0, {}});
    }
    const int32_t lineEnd = std::min(xs.back(), width);
    for (int32_t i = 0; i < fullRows_ && firstRow_ + i <= lastRow; ++i) {
      const int32_t y = (i + 1) * rowHeight_;
      ops.push_back({GridPaintOp::kLine, {0, y, lineEnd, y}, kGridLineColour, 0, {}});
    }
  }
  if (focused) {
    const GridRect selection = SelectionRect();
    if (!selection.Empty()) ops.push_back({GridPaintOp::kInvert, selection, 0, 0, {}});
  }
  return ops;
}

}  // namespace ek
