// Stand-ins for the grid's window and owner in the shell's tests: a view
// that records what the grid did to the screen (the editor kept as a text
// with its selection), and an owner that answers from a small table.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/core/grid_core.h"

namespace ek::test {

class FakeGridView : public GridView {
 public:
  int32_t width = 400;
  int32_t height = 200;
  GridPoint origin{30, 40};
  bool focus = true;
  int32_t charPixels = 8;  // TextWidth: characters x charPixels

  // What the grid did.
  GridRect window;
  int32_t invalidations = 0;
  std::vector<GridRect> invalid;
  std::vector<std::pair<int32_t, int32_t>> scrolls;
  GridScrollBar horizontal, vertical;
  std::map<int32_t, std::vector<GridHeaderCell>> headers;  // by GridHeaderKind
  bool appendShown = false;
  GridRect appendRect;
  int32_t pauses = 0;
  int32_t beeps = 0;
  bool capture = false;
  bool editorShown = false;
  bool editorFocus = false;
  GridRect editorRect;
  std::string editorText;
  int32_t editorLimit = 0;
  int32_t selectionStart = 0;
  int32_t selectionLength = 0;  // -1 the whole text
  int32_t caret = 0;

  int32_t ClientWidth() override { return width; }
  int32_t ClientHeight() override { return height; }
  GridPoint ClientOrigin() override { return origin; }
  void MoveWindow(const GridRect& rect) override { window = rect; }
  int32_t TextWidth(std::string_view text) override { return static_cast<int32_t>(text.size()) * charPixels; }
  bool HasFocus() override { return focus && !editorFocus; }
  void TakeFocus() override {
    focus = true;
    editorFocus = false;
  }
  void Invalidate(const GridRect& rect) override {
    ++invalidations;
    invalid.push_back(rect);
  }
  void InvalidateAll() override { ++invalidations; }
  void ScrollContents(int32_t dx, int32_t dy) override { scrolls.emplace_back(dx, dy); }
  void UpdateNow() override {}
  void ApplyScrollBars(const GridScrollBar& h, const GridScrollBar& v) override {
    horizontal = h;
    vertical = v;
  }
  void SetHeaderCells(GridHeaderKind kind, const std::vector<GridHeaderCell>& cells, bool) override {
    headers[kind] = cells;
  }
  void RepaintHeaderCells(GridHeaderKind) override {}
  void PlaceAppendButton(bool shown, const GridRect& rect) override {
    appendShown = shown;
    appendRect = rect;
  }
  void ShowEditor(const GridRect& rect, const std::string& text, int32_t limit) override {
    editorShown = editorFocus = true;
    editorRect = rect;
    editorText = limit > 0 && text.size() > static_cast<size_t>(limit) ? text.substr(0, limit) : text;
    editorLimit = limit;
    selectionStart = selectionLength = 0;
    caret = static_cast<int32_t>(editorText.size());
  }
  void HideEditor() override {
    editorShown = false;
    if (editorFocus) TakeFocus();
  }
  void SetEditorVisible(bool shown, const GridRect& rect) override {
    editorShown = shown;
    editorRect = rect;
  }
  std::string EditorText() override { return editorText; }
  void SelectEditorText(int32_t start, int32_t length) override {
    selectionStart = start;
    selectionLength = length;
  }
  void SetEditorCaret(int32_t position) override {
    caret = std::min(position, static_cast<int32_t>(editorText.size()));
    selectionLength = 0;
  }
  // As an edit types: the character replaces the selection, or goes in at the caret.
  void TypeIntoEditor(uint32_t character) override {
    size_t at = std::min(static_cast<size_t>(std::max(caret, 0)), editorText.size());
    if (selectionLength == -1) {
      editorText.clear();
      at = 0;
    } else if (selectionLength > 0) {
      at = std::min(static_cast<size_t>(std::max(selectionStart, 0)), editorText.size());
      editorText.erase(at, static_cast<size_t>(selectionLength));
    }
    editorText.insert(at, 1, static_cast<char>(character));
    caret = static_cast<int32_t>(at) + 1;
    selectionLength = 0;
  }
  void FocusEditor() override {
    if (editorShown) editorFocus = true;
  }
  void Beep() override { ++beeps; }
  void SetMouseCapture(bool on) override { capture = on; }
  void Pause(int32_t) override { ++pauses; }
};

// An owner of rows x columns cells of one-character width unless set; every
// cell editable unless listed; texts kept in a map.
class TableOwner : public GridOwner {
 public:
  int32_t rows = 3;
  int32_t columns = 3;
  int32_t width = 5;                                  // characters per column
  std::map<int32_t, int32_t> widths;                  // by column
  std::function<int32_t(int32_t row)> lastColumn;     // default columns - 1
  std::function<bool(int32_t row, int32_t column)> editable;
  std::map<std::pair<int32_t, int32_t>, std::string> texts;
  bool emptyCellsAnswerZero = false;
  std::map<std::pair<int32_t, int32_t>, int32_t> alignments;
  bool canAppend = false;
  int32_t headerHeight = 20;
  int32_t descriptionHeight = 16;
  int32_t rowHeaderWidth = 30;
  std::map<int32_t, int32_t> groups;  // description group by column
  std::map<int32_t, std::string> descriptions;  // by group; "D<group>" where none
  // SetText: refuse with this extra (0 accepts).
  std::function<int32_t(const std::string& text)> refuse;
  std::vector<std::string> log;  // "set r c text", "moved r c", "shown", "hidden", "menu r c", "readonly"

  int32_t OnGridRequest(int32_t code, int32_t value, GridCellRequest* cell) override {
    switch (code) {
      case GR_CAN_EDIT_CELL: return !editable || editable(cell->row, cell->column) ? 1 : 0;
      case GR_ROW_COUNT: return rows;
      case GR_COLUMN_COUNT: return columns;
      case GR_SET_TEXT: {
        log.push_back("set " + std::to_string(cell->row) + " " + std::to_string(cell->column) + " " + cell->text);
        const int32_t extra = refuse ? refuse(cell->text) : 0;
        if (extra != 0) {
          cell->extra = extra;
          return 0;
        }
        texts[{cell->row, cell->column}] = cell->text;
        return 1;
      }
      case GR_GET_TEXT: {
        const auto it = texts.find({cell->row, cell->column});
        if (it == texts.end() && emptyCellsAnswerZero) return 0;
        cell->text = it == texts.end() ? std::string() : it->second;
        const auto a = alignments.find({cell->row, cell->column});
        cell->alignment = a == alignments.end() ? 2 : a->second;
        return 1;
      }
      case GR_COLUMN_WIDTH: {
        const auto it = widths.find(value);
        return it == widths.end() ? width : it->second;
      }
      case GR_ROW_HEADER: cell->text = std::to_string(cell->row + 1); cell->alignment = 1; return 0;
      case GR_COLUMN_HEADER: {
        cell->text = "C" + std::to_string(cell->column);
        const auto it = groups.find(cell->column);
        cell->extra = it == groups.end() ? 0 : it->second;
        return 0;
      }
      case GR_DESCRIPTION: {
        const auto it = descriptions.find(cell->column);
        cell->text = it == descriptions.end() ? "D" + std::to_string(cell->column) : it->second;
        return 0;
      }
      case GR_CONTEXT_MENU:
        log.push_back("menu " + std::to_string(cell->row) + " " + std::to_string(cell->column));
        return 0;
      case GR_ROW_HEADER_WIDTH: return rowHeaderWidth;
      case GR_HEADER_HEIGHT: return headerHeight;
      case GR_DESCRIPTION_HEIGHT: return descriptionHeight;
      case GR_CURSOR_MOVED:
        log.push_back("moved " + std::to_string(cell->row) + " " + std::to_string(cell->column));
        return 0;
      case GR_LAST_ROW: return rows - 1;
      case GR_LAST_COLUMN: return lastColumn ? lastColumn(value) : columns - 1;
      case GR_BEGIN_EDIT: return 1;
      case GR_READONLY_DBLCLK: log.push_back("readonly"); return 0;
      case GR_EDITOR_SHOWN: log.push_back("shown"); return 0;
      case GR_EDITOR_HIDDEN: log.push_back("hidden"); return 0;
      case GR_CAN_APPEND: return canAppend ? 1 : 0;
      default: return 0;
    }
  }

  int32_t Count(const std::string& prefix) const {
    int32_t n = 0;
    for (const std::string& s : log) n += s.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
};

// The cells in sight of the first `columns` columns and of the rows below
// `rows`, as a paint drew them: each cell's text is one of the texts of its
// own value (`forms`, the owner's) and lies within the cell. Gives the
// number of cells looked at.
inline int32_t ExpectCellsWhole(GridCore& g, const std::vector<GridPaintOp>& ops, int32_t rows, int32_t columns,
                                const std::function<int32_t(std::string_view)>& measure,
                                const std::function<std::vector<std::string>(int32_t, int32_t)>& forms) {
  int32_t cells = 0;
  for (int32_t r = g.FirstRow(); r < g.FirstRow() + g.FullRows() && r < rows; ++r) {
    for (int32_t c = 0; c < columns; ++c) {
      const GridRect place = g.CellRect(r, c).Shrunk(2);
      const auto op = std::find_if(ops.begin(), ops.end(),
                                   [&](const GridPaintOp& o) { return o.kind == GridPaintOp::kText && o.rect == place; });
      if (op == ops.end()) {
        ADD_FAILURE() << "no text drawn in cell " << r << "," << c;
        continue;
      }
      const std::vector<std::string> texts = forms(r, c);
      EXPECT_NE(std::find(texts.begin(), texts.end(), op->text), texts.end()) << op->text << " is not whole";
      EXPECT_LE(measure(op->text), place.Width()) << op->text << " is wider than its cell";
      ++cells;
    }
  }
  return cells;
}

}  // namespace ek::test
