// The request protocol of the data-less grid: the grid asks its owner for
// every count, width, text, colour and permission when it needs it, and
// reports what the user did, with one synchronous request (a code, an integer
// and, for the codes about a cell or a header, a cell record). The header
// cells speak the same protocol to the grid itself; the in-place editor
// sends its keys to the grid as edit codes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace ek {

// The codes of a grid request. Most go from the grid to its owner; five go
// from a header cell to the grid (2-5, 18); 23-25 are reserved.
enum GridRequestCode : int32_t {
  GR_CAN_EDIT_CELL = 1,         // cell: row, column -> non-zero when it may be edited
  GR_ROW_HEADER_CLICK = 2,      // value: row -> the grid selects whole rows
  GR_COLUMN_HEADER_CLICK = 3,   // value: column -> the grid selects whole columns
  GR_IS_ROW_SELECTED = 4,       // value: row
  GR_IS_COLUMN_SELECTED = 5,    // value: column
  GR_ROW_COUNT = 6,
  GR_COLUMN_COUNT = 7,
  GR_SET_TEXT = 8,              // cell: row, column, text -> non-zero stored; 0 refused, extra = error position
  GR_GET_TEXT = 9,              // cell: row, column -> text, forms, alignment, colours, extra = editor limit
  GR_COLUMN_WIDTH = 10,         // value: column -> width in characters
  GR_ROW_HEADER = 11,           // cell: row -> text, alignment
  GR_COLUMN_HEADER = 12,        // cell: column -> text, alignment, extra = description group
  GR_CONTEXT_MENU = 13,         // cell: the current cell, x, y = the screen point
  GR_ROW_HEADER_WIDTH = 14,     // pixels
  GR_HEADER_HEIGHT = 15,        // pixels
  GR_DESCRIPTION = 16,          // cell: column = a description group -> text, alignment
  GR_DESCRIPTION_HEIGHT = 17,   // pixels
  GR_HEADER_SELECTABLE = 18,    // value: a GridHeaderKind
  GR_CURSOR_MOVED = 19,         // cell: the current cell
  GR_LAST_ROW = 20,             // the last row the cursor may reach
  GR_LAST_COLUMN = 21,          // value: row -> the last column the cursor may reach there
  GR_BEGIN_EDIT = 22,           // value: 0 a typed character, 1 a double-click
  GR_READONLY_DBLCLK = 26,
  GR_EDITOR_SHOWN = 27,
  GR_EDITOR_HIDDEN = 28,
  GR_CAN_APPEND = 29,           // non-zero: the append button shows and the scroll range holds one more row
};

// What the in-place editor sends to the grid; the count is the key's repeat
// count for the moves, 0 for Enter and Escape.
enum GridEditCode : int32_t {
  GE_LEFT = 1,
  GE_RIGHT = 2,
  GE_DOWN = 3,
  GE_UP = 4,
  GE_HOME = 5,
  GE_END = 6,
  GE_ENTER = 7,
  GE_ESCAPE = 8,
};

enum GridStyle : uint32_t {
  GS_ROW_NUMBERS = 0x1,
  GS_COLUMN_HEADERS = 0x2,
  GS_DESCRIPTION = 0x4,     // only together with GS_COLUMN_HEADERS
  GS_BLOCK_SELECT = 0x8,
  GS_GRID_LINES = 0x20,
  GS_ENTER_RIGHT = 0x40,    // Enter in the editor moves to the next column, else to the next row
  GS_ROW_SELECT = 0x100,
  GS_COLUMN_SELECT = 0x200,
};

enum GridSelectionMode : int32_t {
  kSelectBlock = 0,
  kSelectColumns = 1,
  kSelectRows = 2,
};

enum GridHeaderKind : int32_t {
  kHeaderRow = 0,
  kHeaderColumn = 1,
  kHeaderDescription = 2,
};

// Colours as Windows RGB words (red in the low byte).
inline constexpr uint32_t kGridWindowColour = 0xFFFFFF;
inline constexpr uint32_t kGridTextColour = 0x000000;
inline constexpr uint32_t kGridLineColour = 0xC4C4C4;

// The record of a request about a cell or a header; the sender owns it for
// the call. The text is 8-bit (Windows-1252).
struct GridCellRequest {
  int32_t row = 0;
  int32_t column = 0;      // for GR_DESCRIPTION the description group
  int32_t extra = 0;       // error position, editor limit or description group, by code
  int32_t alignment = 0;   // 0 left, 1 centred, 2 right
  std::string text;
  // GR_GET_TEXT of a number: the texts the cell may show while it is not
  // edited, the first that fits its width drawn (none fitting, a mark of
  // '?'), so that a number is never drawn cut; the editor gets `text`, the
  // whole value. Empty: `text` is drawn as it stands.
  std::vector<std::string> forms;
  int32_t x = 0;           // screen point of GR_CONTEXT_MENU
  int32_t y = 0;
  uint32_t background = kGridWindowColour;
  uint32_t textColour = kGridTextColour;
};

// The window that answers the grid's requests. value is the request's
// integer argument, cell its record (nullptr for the codes without one).
// An owner answers 0 to the codes it does not handle.
class GridOwner {
 public:
  virtual ~GridOwner() = default;
  virtual int32_t OnGridRequest(int32_t code, int32_t value, GridCellRequest* cell) = 0;
};

// A rectangle in pixels; right and bottom are outside it.
struct GridRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Intersects(const GridRect& o) const {
    return !Empty() && !o.Empty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  // The smallest rectangle holding both; an empty one adds nothing.
  GridRect United(const GridRect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  GridRect Shrunk(int32_t d) const { return {left + d, top + d, right - d, bottom - d}; }
  bool operator==(const GridRect&) const = default;
};

struct GridPoint {
  int32_t x = 0;
  int32_t y = 0;
};

}  // namespace ek
