// The editing commands of the tabular mask dialog: clipboard, fills, series,
// rows and symmetry, and its context menu.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "resources/string_ids.h"
#include "shell/core/grid_clipboard.h"
#include "shell/core/mask_dialog_core.h"
#include "store/caption_text.h"
#include "store/memory_blocks.h"
#include "store/typed_values.h"

namespace ek {
namespace {

MaskMenuItem Item(int32_t command, int32_t textId) {
  MaskMenuItem item;
  item.command = command;
  item.textId = textId;
  return item;
}

MaskMenuItem Separator() {
  MaskMenuItem item;
  item.separator = true;
  return item;
}

// The popup keeps the default command, as it carries only a text and its nested items; Enable
// reaches those by recursion.
MaskMenuItem Popup(int32_t textId, std::vector<MaskMenuItem> items) {
  MaskMenuItem item;
  item.textId = textId;
  item.items = std::move(items);
  return item;
}

// Sets the state on matching items at every depth of the menu. A command whose item was removed
// simply matches nothing, so the caller need not know which items are left.
void Enable(std::vector<MaskMenuItem>& items, int32_t command, bool enabled) {
  for (MaskMenuItem& item : items) {
    if (item.command == command && !item.separator) item.enabled = enabled;
    Enable(item.items, command, enabled);
  }
}

}  // namespace

// Gives inclusive, zero-based ranges. Without a grid they are 0 to -1, so loops over them do not
// run and last - first + 1 is 0.
void MaskDialogCore::Selection(int32_t& firstField, int32_t& lastField, int32_t& firstRow, int32_t& lastRow) {
  firstField = firstRow = 0;
  lastField = lastRow = -1;
  if (grid_ != nullptr) grid_->GetSelection(firstField, lastField, firstRow, lastRow);
}

// ---- the context menu -------------------------------------------------------------------------

std::vector<MaskMenuItem> MaskDialogCore::ContextMenu() {
  // The erase calls below rely on these top-level positions: 0 copy, 1 paste, 3 fill, 5 and 6 the
  // inserts, 8 delete, 10 symmetry, with separators at 2, 4, 7 and 9. A popup counts as one
  // position. An item added or moved here needs those numbers changed too.
  std::vector<MaskMenuItem> menu{
      Item(kCmdCopy, kStrMenuCopy),
      Item(kCmdPaste, kStrMenuPaste),
      Separator(),
      Popup(kStrMenuFill, {Item(kCmdFillDown, kStrMenuFillDown), Item(kCmdFillRight, kStrMenuFillRight),
                           Item(kCmdFillUp, kStrMenuFillUp), Item(kCmdFillLeft, kStrMenuFillLeft), Separator(),
                           Item(kCmdSeries, kStrMenuSeries), Item(kCmdInterleavedSeries, kStrMenuInterleaved)}),
      Separator(),
      Item(kCmdInsertRow, kStrMenuInsertRow),
      Item(kCmdInsertRows, kStrMenuInsertRows),
      Separator(),
      Item(kCmdDeleteRows, kStrMenuDeleteRows),
      Separator(),
      Popup(kStrMenuSymmetry,
            {Item(kCmdMirrorX, kStrMenuMirrorX), Item(kCmdMirrorY, kStrMenuMirrorY), Item(kCmdMirrorXY, kStrMenuMirrorXY)}),
  };
  // Items the record does not allow go, by position, from the end.
  auto erase = [&menu](std::initializer_list<size_t> positions) {
    // Positions must be given in descending order, because erasing one shifts those behind it.
    for (size_t p : positions) menu.erase(menu.begin() + static_cast<std::ptrdiff_t>(p));
  };
  // Each group goes together with the separator before it, and the groups are taken from the last
  // to the first. Without rights to insert, for example, 6, 5 and 4 go, and the fill popup at 3 is
  // still where the next line expects it.
  if (!symmetryAllowed_) erase({10, 9});
  if (!deleteAllowed_) erase({8, 7});
  if (!insertAllowed_) erase({6, 5, 4});
  if (!fillAllowed_) erase({3, 2});

  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  const bool compatible = ColumnsCompatible(f1, f2, r1, r2);
  Enable(menu, kCmdCopy, true);
  Enable(menu, kCmdPaste, PastePossible());
  // A horizontal fill needs at least two selected columns and a vertical one at least two rows,
  // since one of them is the source.
  Enable(menu, kCmdFillRight, f2 > f1 && compatible);
  Enable(menu, kCmdFillLeft, f2 > f1 && compatible);
  Enable(menu, kCmdFillDown, r2 > r1 && compatible);
  Enable(menu, kCmdFillUp, r2 > r1 && compatible);
  Enable(menu, kCmdSeries, (f2 > f1 || r2 > r1) && compatible);
  Enable(menu, kCmdInterleavedSeries, r2 > r1 && compatible);
  Enable(menu, kCmdInsertRow, CanAddRow());
  Enable(menu, kCmdInsertRows, CanAddRow());
  Enable(menu, kCmdDeleteRows, !RowsFixed() && menuRow_ < RowCount());
  return menu;
}

// ---- commands ------------------------------------------------------------------------------------

void MaskDialogCore::OnCommand(int32_t command) {
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  const bool compatible = ColumnsCompatible(f1, f2, r1, r2);
  // The cases test their conditions again instead of relying on the enabled state of the menu
  // items, so a command that arrives by another way is held to the same rules.
  switch (command) {
    case kCmdCopy: host_.SetClipboardText(CopyText()); return;
    case kCmdPaste: {
      // An open edit is stored first, so that closing it later cannot
      // overwrite what the paste wrote.
      if (grid_ != nullptr && !grid_->EndEditing()) return;
      std::string text;
      if (!PastePossible() || !host_.GetClipboardText(text)) return;
      host_.BeginWaitCursor();
      PasteText(text);
      host_.EndWaitCursor();
      return;
    }
    case kCmdFillRight:
    case kCmdFillLeft:
      // A step of 0.0 makes the fill a plain copy, and only then does the direction flag count.
      if (fillAllowed_ && f2 > f1 && compatible) FillHorizontal(command == kCmdFillRight, 0.0);
      return;
    case kCmdFillDown:
    case kCmdFillUp:
      if (fillAllowed_ && r2 > r1 && compatible) FillVertical(command == kCmdFillDown, 0.0);
      return;
    case kCmdSeries: {
      if (!fillAllowed_ || !((f2 > f1 || r2 > r1) && compatible)) return;
      SeriesDialogData data;
      data.increment = 1.0;
      // Proposes the longer side of the selection: 1 runs down the rows, 0 across the columns.
      // Five rows by two columns give 4 > 1 and so 1; a square selection gives 0.
      data.direction = r2 - r1 > f2 - f1 ? 1 : 0;
      data.alongColumns = r2 > r1;
      data.alongRows = f2 > f1;
      if (!host_.RunSeriesDialog(data)) return;
      if (data.direction == 1) {
        FillVertical(true, data.increment);
      } else {
        FillHorizontal(true, data.increment);
      }
      return;
    }
    case kCmdInterleavedSeries: {
      if (!fillAllowed_ || !(r2 > r1 && compatible)) return;
      InterleavedDialogData data;
      data.rowStep = 1;
      // The distance from the first to the last selected row; a larger step would reach no row but
      // the first.
      data.largestRowStep = r2 - r1;
      data.firstField = f1;
      data.lastField = f2;
      // One increment for each selected column, in column order, as InterleavedSeries indexes them
      // from the first selected field.
      data.increments.assign(static_cast<size_t>(f2 - f1 + 1), 1.0);
      data.owner = this;
      if (!host_.RunInterleavedDialog(data)) return;
      InterleavedSeries(data.rowStep, data.increments);
      return;
    }
    case kCmdInsertRow:
      if (!insertAllowed_ || !CanAddRow()) return;
      // The index is zero-based and the new row goes before it; a menu row at or beyond the end is
      // held to the row count, which appends.
      InsertRowAt(std::clamp(menuRow_, 0, RowCount()));
      RefreshGrid();
      return;
    case kCmdInsertRows: {
      if (!insertAllowed_ || !CanAddRow()) return;
      InsertDialogData data;
      data.number = 1;
      data.rowCount = RowCount();
      data.maximum = mask_.maxRows;
      // The dialog counts rows from 1. With 10 rows, menu row 3 proposes 4, and menu row 10, just
      // past the end, proposes 10. An empty table gives 0 before the outer max raises it to 1.
      data.startRow = std::max(1, std::min(menuRow_, RowCount() - 1) + 1);
      if (!host_.RunInsertDialog(data)) return;
      // A start row of RowCount() + 1 is allowed and appends; InsertRowsAt takes the position from
      // 0, hence the minus one.
      if (data.number > 0 && data.startRow >= 1 && data.startRow <= RowCount() + 1) {
        InsertRowsAt(data.startRow - 1, data.number);
      }
      RefreshGrid();
      return;
    }
    case kCmdDeleteRows:
      if (!deleteAllowed_ || RowsFixed() || menuRow_ >= RowCount()) return;
      // Goes from the bottom up, so that a deletion does not shift the rows still to be deleted.
      // The selection decides what goes, while the menu row only decides whether the command runs;
      // selected rows beyond the row count are skipped.
      for (int32_t r = r2; r >= r1; --r) {
        if (r < RowCount()) DeleteRowAt(r);
      }
      RefreshGrid();
      return;
    case kCmdMirrorX:
    case kCmdMirrorY:
    case kCmdMirrorXY:
      // Turns the command into mode 1, 2 or 3, which needs the three command ids to stay
      // consecutive in the order X, Y, XY.
      if (symmetryAllowed_) MirrorRows(command - kCmdMirrorX + 1);
      return;
    case kCmdAppendRow: {
      // An edit that cannot be stored stops the append, and the focus returns to the grid.
      if (grid_ != nullptr && !grid_->EndEditing()) {
        grid_->FocusGrid();
        return;
      }
      menuRow_ = RowCount();
      // Kept from before the insertion: it is the index of the new row, and a row count still no
      // larger than it shows that none was added.
      const int32_t added = RowCount();
      if (CanAddRow()) {
        InsertRowAt(added);
        RefreshGrid();
      }
      if (grid_ == nullptr || RowCount() <= added) return;
      // The new row takes the cursor, at its first cell that can be typed
      // into, so that what is typed next goes there.
      int32_t first = 0;
      while (first + 1 < FieldCount() && !grid_->CanEdit(added, first)) ++first;
      // The search also stops at the last field without having tested it, so the field is checked
      // once more; if no field can be edited, the cursor goes to field 0.
      grid_->MoveCursor(added, grid_->CanEdit(added, first) ? first : 0);
      // RowCount() is one past the last row, so this brings the place of the next appended row
      // into view.
      if (CanAddRow()) grid_->ScrollIntoView(RowCount(), 0);
      return;
    }
    default: return;  // 57643 and the rest: nothing
  }
}

// ---- clipboard ---------------------------------------------------------------------------------------

std::string MaskDialogCore::CopyText() {
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  std::string text;
  // Fields are parted by tabs and every row, the last one too, ends with a line break. A selected
  // row beyond the row count is copied from what the grid shows, without asking for its address in
  // the record.
  for (int32_t r = r1; r <= r2; ++r) {
    for (int32_t f = f1; f <= f2; ++f) {
      if (f > f1) text += '\t';
      if (r >= RowCount()) {
        text += ClipboardCellText(ShownCellText(r, f));
      } else if (IsTextKind(mask_.storage[f])) {
        // A text goes whole, blanks at its end too (the grid shows it
        // without them), and a line break or a tab in it between quotes,
        // so that pasted back it gives the cell's value again.
        text += ClipboardCellText(StoredTypedText(CellAddress(r, f), mask_.storage[f], mask_.bytes[f]));
      } else {
        text += ClipboardCellText(GetCellText(r, f));
      }
    }
    text += "\r\n";
  }
  return text;
}

// An empty selection passes here, and PasteText then writes nothing. Otherwise all selected
// columns must have the storage kind of the first one and a style below 200.
bool MaskDialogCore::PastePossible() {
  if (!host_.HasClipboardText()) return false;
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  if (r2 < r1 || f2 < f1) return true;
  if (f1 < 0 || f2 >= FieldCount()) return false;
  for (int32_t f = f1; f <= f2; ++f) {
    if (mask_.styles[f] >= 200 || mask_.storage[f] != mask_.storage[f1]) return false;
  }
  return true;
}

// Fills the selection cell by cell and returns 0, or 1 for too few rows, 2 for too few values, 3
// for a refused value. Clipboard rows and values beyond the selection are ignored. It stops at the
// first error, and cells stored before it keep their new values.
int32_t MaskDialogCore::PasteText(const std::string& text) {
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  // Rows beyond the row count (fixed rows under a larger maximum) are not written.
  const int32_t n = std::min(r2 - r1 + 1, RowCount() - r1);
  const int32_t m = f2 - f1 + 1;
  // Rows 8 to 12 selected in a table of 10 leave min(5, 2) = 2 rows to write; a selection wholly
  // beyond the end leaves none, and no message is shown.
  if (n <= 0) return 0;
  int32_t error = 0;
  int32_t line = 0;
  PastedRows rows(text);
  for (int32_t i = 0; i < n && error == 0; ++i) {
    line = i + 1;
    std::string_view row;
    if (!rows.Next(row)) {
      error = 1;
      break;
    }
    RowValues values(row, m);
    for (int32_t j = 0; j < m; ++j) {
      const int32_t field = f1 + j;
      GridCellRequest request;
      bool last = false;
      // A text cell takes an empty value (a description left empty); a
      // number needs one, and a row that has run out has none left.
      const bool isText = field < FieldCount() && IsTextKind(mask_.storage[field]);
      // An empty number is refused here only when it is the row's last value; an empty one in the
      // middle goes on to the store request, which decides.
      if (!values.Next(request.text, last) || (request.text.empty() && !isText && last)) {
        error = 2;
        break;
      }
      request.row = r1 + i;
      request.column = field;
      // The flag is a member and outlives this call, so it is raised for the one store only and
      // lowered before an error can leave the loop. The value takes the same request as a cell
      // typed in the grid.
      pasting_ = true;
      const bool stored = OnGridRequest(GR_SET_TEXT, 0, &request) != 0;
      pasting_ = false;
      if (!stored) {
        error = 3;
        break;
      }
    }
  }
  // Errors 2 and 3 name the line, counted from 1 within the pasted text and not within the table.
  switch (error) {
    case 1: ShowMessage(LoadText(kStrTooFewRows)); break;
    case 2: ShowMessage(TextWithNumber(kStrTooFewValues, line)); break;
    case 3: ShowMessage(TextWithNumber(kStrSyntaxError, line)); break;
    default: break;
  }
  // Runs after an error as well, because cells before it may already have changed.
  if (grid_ != nullptr) grid_->InvalidateSelection();
  return error;
}

// ---- fills and series ------------------------------------------------------------------------------

void MaskDialogCore::AddStep(int32_t row, int32_t field, double step) {
  // Adds to the value already in the cell, so CopyCell puts the source value there first. A
  // missing cell or a step that is not finite changes nothing.
  std::byte* cell = CellAddress(row, field);
  if (cell == nullptr || !std::isfinite(step)) return;
  const int32_t storage = mask_.storage[field];
  // A field narrower than its storage kind is left alone, since the write would run into the bytes
  // after it.
  if (mask_.bytes[field] < MaskStorageBytes(storage)) return;
  if (IsRealKind(storage)) {
    // The step in the shown unit, as a step of the stored number.
    const double s = CellConversion(row, field).StepToStored(step);
    if (storage == kStorageReal4) {
      WriteBytes(cell, ReadBytes<float>(cell) + static_cast<float>(s));
    } else {
      WriteBytes(cell, ReadBytes<double>(cell) + s);
    }
    return;
  }
  int64_t value = 0;
  switch (storage) {
    case kStorageInt1:
    case kStorageLogical1: value = ReadBytes<int8_t>(cell); break;
    case kStorageInt2:
    case kStorageLogical2: value = ReadBytes<int16_t>(cell); break;
    case kStorageInt4:
    case kStorageLogical4: value = ReadBytes<int32_t>(cell); break;
    default: return;  // texts get no step
  }
  // Truncated towards zero and added in 64 bits, then held to the field.
  const double bounded = std::clamp(std::trunc(step), -9.0e15, 9.0e15);
  const IntegerBounds bounds = IntegerBoundsOf(storage);
  // The step's limit of 9.0e15 lies below 2^53 and far inside 64 bits, so neither the conversion
  // nor the sum with a 32-bit value can overflow. A step of 2.7 adds 2 and one of -2.7 takes away
  // 2; a sum beyond the field's range stops at its bound instead of wrapping round.
  value = std::clamp(value + static_cast<int64_t>(bounded), bounds.low, bounds.high);
  switch (storage) {
    case kStorageInt1:
    case kStorageLogical1: WriteBytes(cell, static_cast<int8_t>(value)); break;
    case kStorageInt2:
    case kStorageLogical2: WriteBytes(cell, static_cast<int16_t>(value)); break;
    default: WriteBytes(cell, static_cast<int32_t>(value)); break;
  }
}

// Copies the raw bytes of one cell to another and then adds the step to the copy, without passing
// through text. The fills, the series and the mirroring all write through here.
void MaskDialogCore::CopyCell(int32_t sourceRow, int32_t sourceField, int32_t targetRow, int32_t targetField,
                              double step) {
  // Only rows the record counts are read and written.
  if (sourceRow >= RowCount() || targetRow >= RowCount()) return;
  const std::byte* source = CellAddress(sourceRow, sourceField);
  std::byte* target = CellAddress(targetRow, targetField);
  if (source == nullptr || target == nullptr) return;
  // The narrower of the two fields sets the length, so neither is read or written past its end.
  const int32_t bytes = std::min(mask_.bytes[sourceField], mask_.bytes[targetField]);
  if (bytes > 0 && source != target) std::memmove(target, source, static_cast<size_t>(bytes));
  int32_t code = 0;
  // The callback counts rows and fields from 1, the grid and this class from 0.
  if (callbacks_.cellCheck) callbacks_.cellCheck(mask_, targetRow + 1, targetField + 1, code);
  if (grid_ != nullptr) grid_->InvalidateAll();
  if (step != 0.0) AddStep(targetRow, targetField, step);
}

// Every target is copied from the same source column, with the step multiplied by its distance, so
// rounding does not build up. From 10 with step 2.5 a real field gives 12.5, 15, 17.5; an integer
// field truncates each whole distance and gives 12, 15, 17.
void MaskDialogCore::FillHorizontal(bool right, double step) {
  // A series always starts at the first column; the leftward branch passes no step.
  if (step != 0.0) right = true;
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  for (int32_t r = r1; r <= r2; ++r) {
    if (right) {
      for (int32_t t = f1 + 1; t <= f2; ++t) CopyCell(r, f1, r, t, (t - f1) * step);
    } else {
      for (int32_t t = f1; t < f2; ++t) CopyCell(r, f2, r, t, 0.0);
    }
  }
  if (grid_ != nullptr) grid_->InvalidateSelection();
}

// Works as FillHorizontal does, with the first row as the source, or the last one when filling
// upwards.
void MaskDialogCore::FillVertical(bool down, double step) {
  if (step != 0.0) down = true;
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  if (down) {
    for (int32_t t = r1 + 1; t <= r2; ++t) {
      for (int32_t f = f1; f <= f2; ++f) CopyCell(r1, f, t, f, (t - r1) * step);
    }
  } else {
    for (int32_t t = r1; t < r2; ++t) {
      for (int32_t f = f1; f <= f2; ++f) CopyCell(r2, f, t, f, 0.0);
    }
  }
  if (grid_ != nullptr) grid_->InvalidateSelection();
}

// Writes every rowStep-th row from the first selected one and leaves those between untouched. With
// rows 0 to 6, step 2, increments 1 and 10 and a first row of 5 and 100, row 2 gets 6 and 110, row
// 4 gets 7 and 120, row 6 gets 8 and 130.
void MaskDialogCore::InterleavedSeries(int32_t rowStep, const std::vector<double>& increments) {
  if (rowStep < 1) return;
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  if (f2 < f1) return;
  std::vector<double> running(static_cast<size_t>(f2 - f1 + 1), 0.0);
  // The counter has 64 bits so that adding a large row step cannot overflow before the comparison
  // ends the loop.
  for (int64_t r = r1; r <= r2; r += rowStep) {
    for (int32_t f = f1; f <= f2; ++f) {
      const auto i = static_cast<size_t>(f - f1);
      // The running sums start at 0, so the first pass copies the source row onto itself and
      // changes no value. A column without an increment gets plain copies.
      CopyCell(r1, f, static_cast<int32_t>(r), f, running[i]);
      if (i < increments.size()) running[i] += increments[i];
    }
  }
  if (grid_ != nullptr) grid_->InvalidateSelection();
}

// ---- rows ------------------------------------------------------------------------------------------------

bool MaskDialogCore::InsertRowsAt(int32_t p, int32_t count) {
  // Builds a new block with a gap of count rows before position p, where p equal to the row count
  // appends. A count of 0 or less succeeds without change; a bad position, a missing row size or
  // too large a block returns false with the record untouched.
  const int32_t n = RowCount();
  const int64_t size = mask_.rowSize;
  if (count <= 0) return true;
  if (size <= 0 || p < 0 || p > n) return false;
  const int64_t bytes = (static_cast<int64_t>(n) + count) * size;
  // The allocator takes a 32-bit size: with rows of 1000 bytes, 2147483 rows still fit and one
  // more does not.
  if (bytes > std::numeric_limits<int32_t>::max()) return false;
  MemBlock block = 0;
  Allocate(block, static_cast<int32_t>(bytes));
  std::byte* to = BlockData(block);
  if (mask_.rows != 0) {
    // Only the rows the old block holds are copied.
    const int32_t held = std::min(n, MaskRowCapacity(mask_));
    const std::byte* from = BlockData(mask_.rows);
    for (int32_t i = 0; i < held; ++i) {
      // With p = 2 and count = 3, rows 0 and 1 stay and row 2 moves to 5.
      const int64_t target = i < p ? i : i + count;
      std::memcpy(to + target * size, from + i * size, static_cast<size_t>(size));
    }
    Deallocate(mask_.rows);
  }
  // The block and the count are set before the callbacks run, as these receive the mask and must
  // find the new rows in it. They get row numbers from 1, here 3, 4 and 5 for p = 2 and count = 3.
  mask_.rows = block;
  mask_.rowCount = n + count;
  for (int32_t k = 0; k < count; ++k) {
    if (callbacks_.initialize) callbacks_.initialize(mask_, p + k + 1, 2);
  }
  return true;
}

// Copies the other rows into a block one row smaller, which may leave an empty table. The block is
// replaced on every call, so a pointer into the old rows must not be kept across it.
void MaskDialogCore::DeleteRowAt(int32_t row) {
  const int32_t n = RowCount();
  const int64_t size = mask_.rowSize;
  if (row < 0 || row >= n || size <= 0 || mask_.rows == 0) return;
  MemBlock block = 0;
  Allocate(block, static_cast<int32_t>((n - 1) * size));
  std::byte* to = BlockData(block);
  const std::byte* from = BlockData(mask_.rows);
  const int32_t held = std::min(n, MaskRowCapacity(mask_));
  for (int32_t i = 0; i < held; ++i) {
    if (i == row) continue;
    const int64_t target = i < row ? i : i - 1;
    std::memcpy(to + target * size, from + i * size, static_cast<size_t>(size));
  }
  Deallocate(mask_.rows);
  mask_.rows = block;
  mask_.rowCount = n - 1;
}

// Makes the selected rows the top of the table, sizes the table to twice their number, or four
// times for mode 3, and leaves it to the mirror callback to work out the rest.
void MaskDialogCore::MirrorRows(int32_t mode) {
  if (mode < 1 || mode > 3) return;
  int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
  Selection(f1, f2, r1, r2);
  const int32_t n = std::min(r2 - r1 + 1, RowCount() - r1);
  if (n <= 0) return;
  // Three selected rows need 6 rows in modes 1 and 2 and 12 in mode 3. The limit is tested before
  // anything is changed, and a maxRows of 0 or less sets none.
  const int64_t wanted = static_cast<int64_t>(mode == 3 ? 4 : 2) * n;
  if ((mask_.maxRows > 0 && wanted > mask_.maxRows) || wanted > std::numeric_limits<int32_t>::max()) {
    ShowMessage(LoadText(kStrTooManyRows));
    return;
  }
  const auto count = static_cast<int32_t>(wanted);
  // Upward order matters: the target k is never below its source r1 + k, so no selected row is
  // overwritten before it has been read. Only the selected columns are moved.
  for (int32_t k = 0; k < n; ++k) {
    for (int32_t f = f1; f <= f2; ++f) CopyCell(r1 + k, f, k, f, 0.0);
  }
  while (RowCount() > count) DeleteRowAt(RowCount() - 1);
  if (RowCount() < count) InsertRowsAt(RowCount(), count - RowCount());
  if (callbacks_.mirror) callbacks_.mirror(mask_, mode);
  UpdateMetrics();
  if (grid_ != nullptr) {
    grid_->ResetGrid(grid_->GridRectangle());
    grid_->InvalidateAll();
  }
}

}  // namespace ek
