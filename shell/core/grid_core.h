// The grid without a toolkit: the state and every rule of the data-less grid
// window (current cell and selection, geometry, scrolling, header layout,
// keyboard, mouse, the in-place editing cycle and what a paint draws). What
// the grid shows comes from its owner (shell/core/grid_protocol.h) at the
// moment it is needed; what it does to the screen goes to its view, which
// the window of the toolkit implements.
//
// Coordinates are pixels of the grid's client area unless said otherwise;
// the grid rectangle and the header cells are in the owner's coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/core/grid_protocol.h"

namespace ek {

// One header cell as the grid lays it out: the row or column it stands for
// (a description cell: its run's position), the owner's text and alignment,
// and its place in the owner's coordinates.
struct GridHeaderCell {
  int32_t index = 0;
  int32_t alignment = 0;
  std::string text;
  GridRect rect;
  bool operator==(const GridHeaderCell&) const = default;
};

// A scroll bar: range min..max, page, position; shown or hidden.
struct GridScrollBar {
  int32_t min = 0;
  int32_t max = 0;
  int32_t page = 0;
  int32_t position = 0;
  bool shown = false;
  bool operator==(const GridScrollBar&) const = default;
};

// Scroll bar requests.
enum GridScrollRequest : int32_t {
  kScrollLineBack = 0,   // left or up
  kScrollLineForward,    // right or down
  kScrollPageBack,
  kScrollPageForward,
  kScrollThumb,          // thumb position and thumb tracking
  kScrollTop,
  kScrollBottom,
};

// Keys the grid handles.
enum GridKey : int32_t {
  kKeyOther = 0,
  kKeyLeft,
  kKeyRight,
  kKeyUp,
  kKeyDown,
  kKeyPageUp,
  kKeyPageDown,
  kKeyHome,
  kKeyEnd,
};

// One step of a paint, in order: fill a rectangle, draw a text into a
// rectangle (top-aligned, clipped; "\r\n" starts a line), draw a line of one
// pixel from (left, top) to (right, bottom), or invert every pixel of a
// rectangle.
struct GridPaintOp {
  enum Kind { kFill, kText, kLine, kInvert };
  Kind kind = kFill;
  GridRect rect;
  uint32_t colour = 0;
  int32_t alignment = 0;
  std::string text;
};

// What the grid does to the screen.
class GridView {
 public:
  virtual ~GridView() = default;
  virtual int32_t ClientWidth() = 0;
  virtual int32_t ClientHeight() = 0;
  // The client area's top-left corner in the owner's coordinates.
  virtual GridPoint ClientOrigin() = 0;
  // Places the grid window (owner coordinates, frame included).
  virtual void MoveWindow(const GridRect& rect) = 0;
  // The pixel width of a text in the grid's font.
  virtual int32_t TextWidth(std::string_view text) = 0;
  // The pixel width of one line of a header cell's text, in the font the
  // header cells draw it in (the grid's, unless the view says otherwise).
  virtual int32_t HeaderTextWidth(std::string_view line) { return TextWidth(line); }
  virtual bool HasFocus() = 0;
  virtual void TakeFocus() = 0;
  virtual void Invalidate(const GridRect& rect) = 0;
  virtual void InvalidateAll() = 0;
  // Moves the contents (and the editor) by dx, dy.
  virtual void ScrollContents(int32_t dx, int32_t dy) = 0;
  // Paints what is invalid now.
  virtual void UpdateNow() = 0;
  virtual void ApplyScrollBars(const GridScrollBar& horizontal, const GridScrollBar& vertical) = 0;
  // The header cells of one kind, in screen order; with rebuild every old
  // cell is destroyed first, else only those beyond the new number.
  virtual void SetHeaderCells(GridHeaderKind kind, const std::vector<GridHeaderCell>& cells, bool rebuild) = 0;
  // Repaints the header cells of a kind that exist.
  virtual void RepaintHeaderCells(GridHeaderKind kind) = 0;
  virtual void PlaceAppendButton(bool shown, const GridRect& rect) = 0;
  // The editor: placed over the rectangle on top of its siblings, shown,
  // given the text and the limit (0 none) and the focus.
  virtual void ShowEditor(const GridRect& rect, const std::string& text, int32_t limit) = 0;
  // Hidden; the focus it held goes to the grid.
  virtual void HideEditor() = 0;
  // Hidden or shown again around a layout, keeping its text.
  virtual void SetEditorVisible(bool shown, const GridRect& rect) = 0;
  virtual std::string EditorText() = 0;
  // Selects length characters from start (length -1: the whole text) and
  // scrolls them into view.
  virtual void SelectEditorText(int32_t start, int32_t length) = 0;
  virtual void SetEditorCaret(int32_t position) = 0;
  // Hands a typed character (Unicode) to the editor.
  virtual void TypeIntoEditor(uint32_t character) = 0;
  virtual void FocusEditor() = 0;
  virtual void Beep() = 0;
  virtual void SetMouseCapture(bool on) = 0;
  virtual void Pause(int32_t milliseconds) = 0;
};

class GridCore {
 public:
  GridCore(GridOwner& owner, GridView& view);

  // ---- style (set before the window exists; no repaint) ----
  bool SetRowNumbers(bool on) { return SetFlag(GS_ROW_NUMBERS, on); }
  bool SetColumnHeaders(bool on) { return SetFlag(GS_COLUMN_HEADERS, on); }
  // Changes nothing and returns false while the column headers are off.
  bool SetDescriptionRow(bool on);
  bool SetEnterMovesRight(bool on) { return SetFlag(GS_ENTER_RIGHT, on); }
  // On: block, row and column selection; off clears the block selection only.
  bool SetBlockSelection(bool on);
  uint32_t Style() const { return style_; }

  // ---- set-up and placement ----
  // At creation: the total width; the metrics without relayout.
  void Created(int32_t rowHeight, int32_t charWidth);
  // The font's metrics (row height = text height + 4); with relayout the
  // scroll bars, both header layouts with rebuild and a full repaint.
  void UpdateMetrics(int32_t rowHeight, int32_t charWidth, bool relayout);
  void SetGridRect(const GridRect& rect);
  const GridRect& GridRectangle() const { return gridRect_; }
  void ResetGrid(const GridRect& rect);
  void RowsChanged();
  // The size handling, with the client area's new size from the view.
  void OnSize();

  // ---- selection and cursor ----
  int32_t CursorRow() const { return cursorRow_; }
  int32_t CursorColumn() const { return cursorColumn_; }
  int32_t ExtentRows() const { return extentRows_; }
  int32_t ExtentColumns() const { return extentColumns_; }
  GridSelectionMode SelectionMode() const { return mode_; }
  int32_t FirstRow() const { return firstRow_; }
  int32_t FirstColumn() const { return firstColumn_; }
  void GetSelection(int32_t& firstColumn, int32_t& lastColumn, int32_t& firstRow, int32_t& lastRow);
  void SetCursorCell(int32_t row, int32_t column);
  // Puts the current cell, the extents and the mode as given, unclamped,
  // without a repaint or a notice (a selection restored as it stood).
  void SetSelectionState(int32_t row, int32_t column, int32_t extentRows, int32_t extentColumns,
                         GridSelectionMode mode);
  void MoveCursor(int32_t row, int32_t column);
  bool ScrollIntoView(int32_t row, int32_t column);
  void InvalidateSelection();
  void InvalidateAll() { view_.InvalidateAll(); }
  void FocusGrid();
  bool EndEditing();
  bool CommitEditOnClose();
  bool Editing() const { return editing_; }

  // ---- geometry ----
  int32_t RowHeight() const { return rowHeight_; }
  int32_t CharWidth() const { return charWidth_; }
  int32_t VisibleRows() const { return visibleRows_; }
  int32_t VisibleColumns() const { return visibleColumns_; }
  int32_t FullRows() const { return fullRows_; }
  int32_t FullColumns() const { return fullColumns_; }
  GridRect CellRect(int32_t row, int32_t column) const;
  GridRect SelectionRect();
  // The cell under a point, clamped to the reachable cells.
  GridPoint HitTest(int32_t x, int32_t y);  // x = column, y = row
  int32_t RowHeaderWidth();
  // The pixels of every column side by side, the first to the last.
  int32_t ColumnsWidth();
  // The window rectangle of a grid rectangle (the strips taken off).
  GridRect WindowRectOf(const GridRect& gridRect);
  void ComputeVisibleCells();
  void UpdateScrollBars();
  void ScrollToRow(int32_t row);
  void ScrollToColumn(int32_t column);
  void OnScroll(bool horizontal, GridScrollRequest request, int32_t thumb);
  void LayoutRowHeaders(bool rebuild);
  void LayoutColumnHeaders(bool rebuild);

  // ---- input ----
  // WM_KEYDOWN: true when the grid handled the key.
  bool OnKeyDown(GridKey key, bool shift, int32_t repeat);
  // WM_CHAR with a Unicode character: true when it opened the editor.
  bool OnChar(uint32_t character);
  void OnLeftButtonDown(int32_t x, int32_t y);
  void OnLeftButtonUp();
  // false when the grid does not hold the mouse (the default handling).
  bool OnMouseMove(int32_t x, int32_t y);
  void OnDoubleClick();
  void OnContextMenu(int32_t screenX, int32_t screenY);
  void OnFocusChanged();
  void OnGridEdit(int32_t code, int32_t count);
  bool HasCapture() const { return capture_; }

  // The requests the header cells send to the grid itself.
  int32_t OnSelfRequest(int32_t code, int32_t value);

  // ---- painting ----
  // The steps of a paint of the invalid rectangle; measure gives a text's
  // pixel width in the grid's font.
  std::vector<GridPaintOp> Paint(const GridRect& invalid, bool focused,
                                 const std::function<int32_t(std::string_view)>& measure);

  // ---- the owner's answers ----
  int32_t Ask(int32_t code, int32_t value = 0, GridCellRequest* cell = nullptr) {
    return owner_.OnGridRequest(code, value, cell);
  }
  int32_t RowCount() { return Ask(GR_ROW_COUNT); }
  int32_t ColumnCount() { return Ask(GR_COLUMN_COUNT); }
  int32_t LastRow() { return Ask(GR_LAST_ROW); }
  int32_t LastColumn(int32_t row) { return Ask(GR_LAST_COLUMN, row); }
  bool CanEdit(int32_t row, int32_t column);
  bool CanAppend() { return Ask(GR_CAN_APPEND) != 0; }

 private:
  bool SetFlag(uint32_t flag, bool on);
  int32_t ColumnPixels(int32_t column);        // asked of the owner
  int32_t CachedPixels(int32_t column) const;  // 0 outside the width cache
  void NotifyCursorMoved();
  void RepaintSelectionHeaders();
  void ChangeExtents(int32_t rows, int32_t columns);
  void SelectWhole(GridSelectionMode mode, int32_t index);
  void BeginEdit();
  bool CommitEdit();
  void EndEdit();
  // The cell after (row, column) on the Enter walk.
  GridPoint EnterStep(int32_t row, int32_t column);
  void PaintCell(std::vector<GridPaintOp>& ops, int32_t row, int32_t column, const GridRect& rect, bool focused,
                 const std::function<int32_t(std::string_view)>& measure);

  GridOwner& owner_;
  GridView& view_;
  uint32_t style_ = GS_GRID_LINES | GS_ENTER_RIGHT;
  int32_t cursorRow_ = 0;
  int32_t cursorColumn_ = 0;
  int32_t extentRows_ = 0;
  int32_t extentColumns_ = 0;
  int32_t firstRow_ = 0;
  int32_t firstColumn_ = 0;
  int32_t rowHeight_ = 1;
  int32_t charWidth_ = 1;
  int32_t totalWidth_ = 0;
  int32_t visibleRows_ = 0;
  int32_t visibleColumns_ = 0;
  int32_t fullRows_ = 0;
  int32_t fullColumns_ = 0;
  int32_t dragRow_ = 0;
  int32_t dragColumn_ = 0;
  bool editing_ = false;
  std::vector<int32_t> widthCache_;  // characters, from the first column on
  bool inSize_ = false;
  bool sizePending_ = false;
  bool inScrollUpdate_ = false;
  bool rebuild_ = false;
  bool capture_ = false;
  GridRect gridRect_;
  GridRect windowRect_;
  bool placed_ = false;
  GridSelectionMode mode_ = kSelectBlock;
};

}  // namespace ek
