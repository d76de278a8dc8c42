/*
 * Answers the grid's requests out of the mask record and takes typed entries back into it, so the
 * record is the only copy of the cell values. OnGridRequest is the way in: a shown text goes from
 * CellAddress through the cell's unit to a string, and a typed one goes through ParseCellText into
 * the cell and then to the application's check, which can have it undone. Rows and fields count
 * from 0 here and from 1 in the callbacks. Strip sizes are cached by UpdateMetrics, which must run
 * again when rows or heading room change. CloseMask commits, checks, reports the selection and
 * only then ends the dialog, while Cancel skips all of that.
 */
#include "shell/core/mask_dialog_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "bridge/bridge.h"
#include "input/mask_callbacks.h"
#include "resources/string_ids.h"
#include "shell/core/form_fit.h"
#include "shell/core/message_boxes.h"
#include "shell/core/profile.h"
#include "store/ansi_text.h"
#include "store/caption_text.h"
#include "store/number_text.h"
#include "store/units_core.h"

namespace ek {
namespace {

// The section sign is written as its single byte A7, so the search does not depend on how the
// source is encoded. The escape ends before N, and below before U, because neither is a hex digit.
constexpr const char* kLineBreakTag = "[\xA7N]";   // "[§N]"
constexpr const char* kUnitTag = "[\xA7UDM]";      // "[§UDM]"

}  // namespace

// Each lambda passes its references straight on, so what a routine writes to keepOpen, code, the
// colours or group reaches the dialog. None captures anything, so the set can be copied and moved
// freely.
MaskCallbacks MaskCallbacks::Application() {
  MaskCallbacks c;
  c.control = [](MaskRecord& m, int32_t& keepOpen) { InputControl(m, keepOpen); };
  c.cellCheck = [](MaskRecord& m, int32_t row, int32_t field, int32_t& code) { InputCellCheck(m, row, field, code); };
  c.cellColour = [](MaskRecord& m, int32_t row, int32_t field, uint32_t& text, uint32_t& background) {
    InputCellColor(m, row, field, text, background);
  };
  c.initialize = [](MaskRecord& m, int32_t row, int32_t mode) { InputInitialize(m, row, mode); };
  c.mirror = [](MaskRecord& m, int32_t mode) { MirrorMaskRows(m, mode); };
  c.selection = [](MaskRecord& m, int32_t r1, int32_t r2, int32_t f1, int32_t f2, int32_t mode) {
    InputSelection(m, r1, r2, f1, f2, mode);
  };
  c.cellUnit = [](MaskRecord& m, int32_t row, int32_t field, int32_t& group) { InputCellUnit(m, row, field, group); };
  return c;
}

// ---- numbers as the dialogs read them -------------------------------------------------

int32_t ReadDecimalReal(std::string_view text, double& value, bool& inRange) {
  // The scan fixes how many characters belong to the number, and only that prefix is converted.
  // The count is returned even for a number that is too large; value is then 0 and inRange false,
  // so a caller must test inRange as well as the count.
  const size_t read = ScanDecimalReal(text);
  const TypedReal number = ReadTypedReal(text.substr(0, read));
  value = number.kind == TypedReal::Kind::kNumber ? number.value : 0.0;
  inRange = number.kind != TypedReal::Kind::kTooLarge;
  return static_cast<int32_t>(read);
}

int32_t ReadDecimalInteger(std::string_view text, int64_t& value, bool& inRange) {
  value = 0;
  inRange = true;
  size_t i = 0;
  bool negative = false;
  // The comparison also steps over the sign, whichever it is; start then marks the first digit
  // position.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t start = i;
  int64_t v = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Growth stops once v reaches 2^40, which keeps the multiplication far from 64-bit overflow
    // while the digits are still counted. "99999999999999" stops at 9999999999999 but returns 14.
    // A value stopped this way is not exact, yet it is always beyond 32 bits, so inRange comes out
    // false.
    if (v < int64_t{1} << 40) v = v * 10 + (text[i] - '0');
    ++i;
  }
  // A lone sign or no digit at all counts as nothing read, with value 0 and inRange still true;
  // the returned 0 is the only signal.
  if (i == start) return 0;
  value = negative ? -v : v;
  inRange = value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(i);
}

namespace {

// Only blanks and tabs are removed. The result is a view into the caller's text and must not
// outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ParseDialogInteger(std::string_view text, int32_t& value) {
  const std::string_view t = Trimmed(text);
  bool inRange = true;
  int64_t v = 0;
  const int32_t n = ReadDecimalInteger(t, v, inRange);
  // The count must cover the whole trimmed text: " 12 " gives 12, while "12a" reads 2 of 3
  // characters and is refused. On refusal value keeps what it held, so a caller may preset it.
  if (n == 0 || static_cast<size_t>(n) != t.size() || !inRange) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The step is written only when it is accepted. With a largest below 1 no text passes.
bool CheckRowStep(std::string_view text, int32_t largest, int32_t& step) {
  int32_t v = 0;
  if (!ParseDialogInteger(text, v) || v < 1 || v > largest) return false;
  step = v;
  return true;
}

// The number is put in by plain text replacement, not by a format call, so other percent signs in
// the resource text do no harm. A text without "%d" comes back as it is.
std::string TextWithNumber(int32_t id, int32_t number) {
  std::string text = LoadText(id);
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(number));
  return text;
}

// ---- the small dialogs' rules ----------------------------------------------------------

void PrepareSeriesDialog(SeriesDialogData& data) {
  // With both directions possible the given one stays, even the initial -1. With neither possible
  // the second test wins and leaves 0.
  if (!data.alongRows) data.direction = 1;
  if (!data.alongColumns) data.direction = 0;
}

int32_t CheckInsertDialog(InsertDialogData& data) {
  // Rows are inserted before an existing row, so the start runs from 1 to the row count; an empty
  // mask has no such row and takes only 1.
  const bool valid = data.rowCount > 0 ? data.startRow >= 1 && data.startRow <= data.rowCount : data.startRow == 1;
  if (!valid) return kStrStartRowInvalid;
  // With a maximum of 20 and 18 rows, a wish for 5 is cut to 2. A maximum of 0 or less sets no
  // limit.
  if (data.maximum > 0) data.number = std::min(data.number, data.maximum - data.rowCount);
  return 0;
}

// ---- layout of the buttons ---------------------------------------------------------------

namespace {

// The size is read before the rectangle is overwritten, so the button moves without changing its
// width or height.
void PlaceAt(GridRect& r, int32_t x, int32_t y) {
  const int32_t w = r.Width();
  const int32_t h = r.Height();
  r = {x, y, x + w, y + h};
}

}  // namespace

void LayoutMaskButtons(const GridRect& client, MaskLayout layout, int32_t bottomGap, int32_t buttonHeight,
                       MaskButtonRects& b, GridRect& gridRect) {
  auto y = [&](const GridRect& r) { return client.bottom - r.Height() - bottomGap; };
  // The arrow buttons keep their left edges and only move down. These copies hold the positions
  // the spacing below is worked out from.
  const GridRect r1 = b.arrowDown;
  const GridRect r2 = b.arrowRight;
  PlaceAt(b.arrowDown, r1.left, y(r1));
  PlaceAt(b.arrowRight, r2.left, y(r2));
  // The left arrow's left edge serves as the margin on both sides of the closing buttons. With
  // client.right 600, that edge at 10 and the right arrow ending at 70, free is 510 and origin is
  // 80.
  const int32_t free = client.right - 2 * r1.left - r2.right;
  const int32_t origin = r2.right + r1.left;
  switch (layout) {
    case MaskLayout::kUpdate: {
      const int32_t base = origin - b.ok.Width() / 2;
      // The centres lie at 1/6, 3/6 and 5/6 of the free width: with free 510 and origin 80, at
      // 165, 335 and 505. Half the OK button's width is taken off for all three, so the centring
      // assumes equal widths.
      const double step = free / 6.0;
      PlaceAt(b.ok, base + static_cast<int32_t>(step), y(b.ok));
      PlaceAt(b.cancel, base + static_cast<int32_t>(3 * step), y(b.cancel));
      PlaceAt(b.update, base + static_cast<int32_t>(5 * step), y(b.update));
      break;
    }
    case MaskLayout::kWizard: {
      const int32_t base = origin - b.back.Width() / 2;
      // Four buttons are centred at 1/8, 3/8, 5/8 and 7/8 of the free width. The step stays a real
      // number and each product is cut separately, so the rounding does not add up from button to
      // button.
      const double step = free * 0.125;
      PlaceAt(b.back, base + static_cast<int32_t>(step), y(b.back));
      PlaceAt(b.next, base + static_cast<int32_t>(3 * step), y(b.next));
      PlaceAt(b.finish, base + static_cast<int32_t>(5 * step), y(b.finish));
      PlaceAt(b.wizardCancel, base + static_cast<int32_t>(7 * step), y(b.wizardCancel));
      break;
    }
    case MaskLayout::kPlain: {
      // Two buttons are centred at one and two thirds of the free width: with free 510 and origin
      // 80, at 250 and 420.
      const int32_t w = b.ok.Width();
      PlaceAt(b.ok, free / 3 - w / 2 + origin, y(b.ok));
      PlaceAt(b.cancel, 2 * free / 3 - w / 2 + origin, y(b.cancel));
      break;
    }
  }
  // The grid keeps 8 pixels from the edges and from the buttons. A client area of 600 by 400 with
  // buttons 24 high and a gap of 10 gives {8, 8, 592, 358}, and the buttons start at 366.
  gridRect = {8, 8, client.right - 8 - client.left, client.bottom - client.top - buttonHeight - 8 - bottomGap};
}

// ---- the dialog ----------------------------------------------------------------------------

MaskDialogCore::MaskDialogCore(MaskRecord& mask, int32_t flags, MaskDialogHost& host, MaskCallbacks callbacks)
    : mask_(mask), host_(host), callbacks_(std::move(callbacks)) {
  symmetryAllowed_ = (mask.options & kMaskSymmetry) != 0;
  fillAllowed_ = (mask.options & kMaskSeries) != 0;
  insertAllowed_ = (mask.options & kMaskInsertRows) != 0;
  deleteAllowed_ = (mask.options & kMaskDeleteRows) != 0;
  // Units are resolved once here, so a later change of mask.units does not reach units_. Only
  // fields with the per-cell code are asked for again, in CellUnit.
  for (int32_t f = 0; f < FieldCount(); ++f) units_[static_cast<size_t>(f)] = DisplayUnitOf(mask.units[f]);
  // kShowUpdate wins over the other flags. Without it, a missing kShowSingle means the wizard
  // buttons, and kShowSingle alone leaves the member's default, kPlain.
  if ((flags & kShowUpdate) != 0) {
    layout_ = MaskLayout::kUpdate;
  } else if ((flags & kShowSingle) == 0) {
    layout_ = MaskLayout::kWizard;
  }
  backEnabled_ = (flags & kShowBack) != 0;
  nextEnabled_ = (flags & kShowNext) != 0;
  finishEnabled_ = (flags & kShowFinish) != 0;
}

// units_ has kMaskSlots entries, so the clamp keeps loops over the fields inside it even when the
// record carries a count out of bounds. Use this instead of mask_.fieldCount.
int32_t MaskDialogCore::FieldCount() const { return std::clamp(mask_.fieldCount, 0, kMaskSlots); }

void MaskDialogCore::LoadEnterDirection() {
  // Without a profile entry Enter moves right. This must run before CloseMask, which writes the
  // member back and would otherwise store its initial -1.
  enterDirection_ = ProfileStore().GetProfileIntCached("MKInput", "Priority", 1);
}

void MaskDialogCore::SetEnterDirection(int32_t direction) {
  // The direction is kept even with no grid attached, since CloseMask saves it. For the grid, any
  // value other than 1 means down.
  enterDirection_ = direction;
  if (grid_ == nullptr) return;
  grid_->SetEnterMovesRight(direction == 1);
  grid_->FocusGrid();
}

void MaskDialogCore::ComputeGridMetrics(int32_t& rowNumberWidth, int32_t& headerHeight, int32_t& descriptionHeight) {
  // The strip is sized for the highest row number expected, with a "0" on each side as margin: a
  // maximum of 100 measures "0990". Without a maximum the current row count is used, so the width
  // can change as rows are added.
  const int32_t n = mask_.maxRows > 0 ? mask_.maxRows - 1 : RowCount();
  rowNumberWidth = (mask_.options & kMaskRowNumbers) != 0 ? host_.DialogTextWidth("0" + std::to_string(n) + "0") : 0;
  const int32_t h = host_.DialogTextHeight("0");
  descriptionHeight = h * static_cast<int32_t>(HeadingLines().size()) + 4;
  int32_t lines = 0;
  for (int32_t f = 0; f < FieldCount(); ++f) {
    std::string label = LoadText(mask_.labelIds[f]);
    // Emptiness is noted before the replacement changes the label. A label with one break tag
    // counts 1 + 1 = 2 lines, an empty one none; the tallest label sets the header height for all
    // columns.
    const bool empty = label.empty();
    const int32_t k = ReplaceText(label, kLineBreakTag, "\r\n", 1) + (empty ? 0 : 1);
    lines = std::max(lines, k);
  }
  headerHeight = h * lines + 4;
}

std::vector<int32_t> MaskDialogCore::HeadingWidths() {
  std::vector<int32_t> widths;
  for (int32_t i = 0; i < std::clamp(mask_.headerCount, 0, kMaskSlots); ++i) {
    widths.push_back(host_.DialogTextWidth(LoadText(mask_.headerIds[i])));
  }
  return widths;
}

std::vector<std::string> MaskDialogCore::HeadingLines() {
  std::vector<std::string> lines;
  // Wrapping measures through the host, so the breaks fit the dialog's own font.
  const auto width = [this](std::string_view text) { return host_.DialogTextWidth(text); };
  for (int32_t i = 0; i < std::clamp(mask_.headerCount, 0, kMaskSlots); ++i) {
    std::string line = LoadText(mask_.headerIds[i]);
    if (headingRoom_ <= 0) {
      lines.push_back(std::move(line));
      continue;
    }
    for (std::string& part : WrapHeadingLine(line, headingRoom_, width)) lines.push_back(std::move(part));
  }
  return lines;
}

void MaskDialogCore::SetHeadingRoom(int32_t pixels) {
  headingRoom_ = pixels;
  UpdateMetrics();
}

void MaskDialogCore::RefreshGrid() {
  // The old width is saved because UpdateMetrics overwrites it. Relayout is needed only when it
  // differs, as when 9 rows become 10 and "090" turns into "0100".
  const int32_t before = rowNumberWidth_;
  UpdateMetrics();
  if (grid_ == nullptr) return;
  grid_->SetCursorCell(grid_->CursorRow(), grid_->CursorColumn());
  grid_->RowsChanged();
  if (rowNumberWidth_ != before) host_.Relayout();
  grid_->FocusGrid();
}

// ---- cells ------------------------------------------------------------------------------------

std::byte* MaskDialogCore::CellAddress(int32_t row, int32_t field) {
  // Only the lower row bound is tested here; MaskCell gets the 1-based numbers and decides about
  // rows too high, so callers must still expect nullptr.
  if (row < 0 || field < 0 || field >= FieldCount()) return nullptr;
  return MaskCell(mask_, row + 1, field + 1);
}

DisplayUnit MaskDialogCore::CellUnit(int32_t row, int32_t field) {
  // The field indexes the arrays unchecked, so callers must pass a valid one. Without a cellUnit
  // callback the group stays 0.
  if (mask_.units[field] != kUnitPerCellCode) return units_[static_cast<size_t>(field)];
  int32_t group = 0;
  if (callbacks_.cellUnit) callbacks_.cellUnit(mask_, row + 1, field + 1, group);
  return CellDisplayUnitOf(group);
}

std::string MaskDialogCore::FormatFieldValue(int32_t row, int32_t field) {
  const std::byte* cell = CellAddress(row, field);
  const int32_t storage = mask_.storage[field];
  // A field narrower than its storage type is treated as empty, so no bytes beyond the field are
  // read.
  if (cell == nullptr || !IsRealKind(storage) || mask_.bytes[field] < MaskStorageBytes(storage)) return {};
  // A cell the user types into shows a text that reads back as its value;
  // one that only shows a value keeps to its format.
  const bool typed = mask_.styles[field] / 100 <= 1;
  const DisplayUnit u = CellUnit(row, field);
  std::string shown =
      RealFieldText(cell, storage, mask_.bytes[field], ConversionOf(mask_.units[field], u.factor), u.format, typed);
  // The symbol follows a single blank because ParseCellText looks for exactly that pair when it
  // cuts the symbol off again.
  if (mask_.units[field] == kUnitPerCellCode && !u.symbol.empty()) shown += " " + u.symbol;
  return shown;
}

FieldConversion MaskDialogCore::CellConversion(int32_t row, int32_t field) {
  return ConversionOf(mask_.units[field], CellUnit(row, field).factor);
}

void MaskDialogCore::ToInternalValue(int32_t row, int32_t field, double& value) {
  // The conversion works in place: value comes in as the user sees it and leaves in the stored
  // unit.
  value = CellConversion(row, field).ToStored(value);
}

std::string MaskDialogCore::GetCellText(int32_t row, int32_t field) {
  const std::byte* cell = CellAddress(row, field);
  if (cell == nullptr) return {};
  if (IsRealKind(mask_.storage[field])) return FormatFieldValue(row, field);
  return FieldValueText(cell, mask_.storage[field], mask_.bytes[field], {}, {}, false);
}

std::string MaskDialogCore::ShownCellText(int32_t row, int32_t field) {
  if (field < 0 || field >= FieldCount()) return {};
  // The hundreds of the style choose the kind: 0 and 1 are typed into, 2 only shows a value, 3
  // shows nothing. Kind 2 is shown even in rows beyond the row count, provided the cell has an
  // address.
  const int32_t kind = mask_.styles[field] / 100;
  if (kind == 3) return {};
  if (row < RowCount() || kind == 2) return GetCellText(row, field);
  return {};
}

std::vector<std::string> MaskDialogCore::ShownCellForms(int32_t row, int32_t field) {
  // A text that is not empty also proves that CellAddress found the cell, which is why the pointer
  // below is used without a null test.
  if (field < 0 || field >= FieldCount() || ShownCellText(row, field).empty()) return {};
  const std::byte* cell = CellAddress(row, field);
  const DisplayUnit u = CellUnit(row, field);
  // A cell typed into shows the digits typed; one that only shows a value its format.
  const bool typed = mask_.styles[field] / 100 <= 1;
  std::vector<std::string> forms = CellTextForms(cell, mask_.storage[field], mask_.bytes[field],
                                                 ConversionOf(mask_.units[field], u.factor), u.format, typed);
  if (mask_.units[field] == kUnitPerCellCode && !u.symbol.empty()) {
    for (std::string& text : forms) text += " " + u.symbol;
  }
  return forms;
}

bool MaskDialogCore::ParseCellText(GridCellRequest& request) {
  const int32_t row = request.row;
  const int32_t field = request.column;
  // Only rows below the row count are written.
  std::byte* cell = row < RowCount() ? CellAddress(row, field) : nullptr;
  if (cell == nullptr) {
    // An extra of -1 marks a refusal that has no position in the text to point at.
    request.extra = -1;
    return false;
  }
  // The text the cell shows, taken again, stores nothing: the value stays as
  // it is stored, whatever the display format hides of it. A text of blanks
  // alone shows empty, and an editor confirmed on it unchanged keeps them
  // (a paste stores what it brings).
  const bool textKind = IsTextKind(mask_.storage[field]);
  if (const std::string shown = ShownCellText(row, field);
      (!shown.empty() || (textKind && !pasting_)) && request.text == shown) {
    request.extra = static_cast<int32_t>(request.text.size());
    return true;
  }
  const int32_t storage = mask_.storage[field];
  const int32_t bytes = mask_.bytes[field];
  if (textKind) {
    // A cell without room for its terminator takes no text.
    if (bytes < (storage == kStorageAnsi ? 1 : 2)) return request.extra = -1, false;
    StoreTypedText(cell, storage, bytes, request.text);
    request.extra = static_cast<int32_t>(request.text.size());
    return true;
  }
  if (!IsIntegerKind(storage) && !IsRealKind(storage)) return request.extra = -1, false;
  // A number needs the full size of its type; storing it in a narrower field would write into
  // whatever follows it in the row.
  if (bytes < MaskStorageBytes(storage)) return request.extra = -1, false;
  const DisplayUnit unit = CellUnit(row, field);
  std::string_view text = request.text;
  if (mask_.units[field] == kUnitPerCellCode && !unit.symbol.empty()) {
    // With the symbol "mm", "12.5 mm" is cut to "12.5". A number typed without the symbol passes
    // through unchanged.
    const size_t at = text.find(" " + unit.symbol);
    if (at != std::string_view::npos) text = text.substr(0, at);
  }
  const NumberEntry entry = StoreTypedNumber(cell, storage, bytes, text, CellConversion(row, field));
  if (!entry.Stored()) {
    // A paste says so for its whole line.
    if (!pasting_) ShowEntryFault(entry, kStrNotANumber);
    request.extra = entry.errorPosition;
    return false;
  }
  // When the check refuses, the mark falls behind the number read.
  request.extra = static_cast<int32_t>(text.size());
  return true;
}

bool MaskDialogCore::NotifyCellChanged(GridCellRequest& request) {
  int32_t code = 0;
  if (callbacks_.cellCheck) callbacks_.cellCheck(mask_, request.row + 1, request.column + 1, code);
  if (grid_ != nullptr) grid_->InvalidateAll();
  // Only code 1 refuses. Code stays 0 when no check is set, so the value is then accepted. The
  // whole grid is repainted first because the check receives the record itself and may change
  // other cells.
  return code != 1;
}

bool MaskDialogCore::ColumnsCompatible(int32_t firstField, int32_t lastField, int32_t, int32_t) {
  if (firstField > lastField || firstField < 0 || lastField >= FieldCount()) return false;
  const int32_t storage = mask_.storage[firstField];
  for (int32_t f = firstField; f <= lastField; ++f) {
    // Fields that only show or hide their value (styles from 200) and text fields rule the range
    // out, as does a second storage type. Storage belongs to the field, so the row arguments play
    // no part.
    if (mask_.styles[f] >= 200 || IsTextKind(mask_.storage[f]) || mask_.storage[f] != storage) return false;
  }
  return true;
}

// ---- the answers to the grid -------------------------------------------------------------------

int32_t MaskDialogCore::OnGridRequest(int32_t code, int32_t value, GridCellRequest* cell) {
  const bool fixed = RowsFixed();
  // A fixed mask with a maximum shows all its rows up to that maximum, filled or not. With 10
  // allowed and 4 filled, rows 4 to 9 are drawn, but GR_CAN_EDIT_CELL refuses them.
  const bool fixedMaximum = fixed && mask_.maxRows > 0;
  switch (code) {
    case GR_CAN_EDIT_CELL:
      if (cell == nullptr || cell->column < 0 || cell->column >= FieldCount()) return 0;
      return (mask_.styles[cell->column] / 100 == 0 || mask_.styles[cell->column] / 100 == 1) && cell->row >= 0 &&
                     cell->row < RowCount()
                 ? 1
                 : 0;
    case GR_ROW_COUNT: return fixedMaximum ? mask_.maxRows : RowCount();
    case GR_COLUMN_COUNT: return FieldCount();
    case GR_SET_TEXT: {
      if (cell == nullptr) return 0;
      // What the cell holds until the check takes the new value.
      const bool known = cell->row >= 0 && cell->row < RowCount() && cell->column >= 0 && cell->column < FieldCount();
      std::byte* address = known ? CellAddress(cell->row, cell->column) : nullptr;
      // The snapshot must come before ParseCellText, which writes straight into the record so that
      // the check can read the new value there. For a cell outside the mask it covers 0 bytes, and
      // parsing then refuses. A text taken over unchanged still goes through the check.
      const CellSnapshot before(address, address != nullptr ? mask_.bytes[cell->column] : 0);
      if (!ParseCellText(*cell)) return 0;
      if (NotifyCellChanged(*cell)) return 1;
      // A value the check refuses is taken out again: the cell keeps the
      // value it had until one that is accepted is typed.
      before.Restore();
      if (grid_ != nullptr) grid_->InvalidateAll();
      return 0;
    }
    case GR_GET_TEXT: {
      if (cell == nullptr) return 0;
      const int32_t f = cell->column;
      if (f < 0 || f >= FieldCount()) return 1;
      const int32_t storage = mask_.storage[f];
      // Texts get alignment 0 and numbers 2.
      cell->alignment = IsTextKind(storage) ? 0 : 2;
      cell->text = ShownCellText(cell->row, f);
      cell->forms = ShownCellForms(cell->row, f);
      cell->extra = TextFieldCharacters(storage, mask_.bytes[f]);
      uint32_t text = kGridTextColour;
      uint32_t background = kGridWindowColour;
      if (callbacks_.cellColour) callbacks_.cellColour(mask_, cell->row + 1, f + 1, text, background);
      cell->textColour = text;
      return 1;
    }
    case GR_COLUMN_WIDTH:
      return value >= 0 && value < FieldCount() ? mask_.widths[value] + 1 : 0;
    case GR_ROW_HEADER:
      if (cell == nullptr) return 0;
      cell->text = std::to_string(cell->row + 1);
      cell->alignment = 1;
      return 0;
    case GR_COLUMN_HEADER: {
      if (cell == nullptr) return 0;
      const int32_t f = cell->column;
      std::string text = f >= 0 && f < FieldCount() ? LoadText(mask_.labelIds[f]) : std::string();
      ReplaceText(text, kLineBreakTag, "\r\n", 1);
      // The tag takes the unit cached for the whole column; symbols that differ from cell to cell
      // are added to the cell texts instead.
      if (f >= 0 && f < FieldCount()) ReplaceText(text, kUnitTag, units_[static_cast<size_t>(f)].symbol, 1);
      cell->text = std::move(text);
      cell->alignment = 0;
      cell->extra = 0;
      return 0;
    }
    case GR_CONTEXT_MENU: {
      if (cell == nullptr) return 0;
      // The row is stored before the menu opens, so MenuRow already gives the clicked row when the
      // chosen command runs.
      menuRow_ = cell->row;
      const int32_t command = host_.TrackContextMenu(ContextMenu(), cell->x, cell->y);
      if (command != 0) OnCommand(command);
      return 0;
    }
    case GR_ROW_HEADER_WIDTH: return rowNumberWidth_;
    case GR_HEADER_HEIGHT: return headerHeight_;
    case GR_DESCRIPTION:
      if (cell == nullptr) return 0;
      cell->alignment = 0;
      cell->text.clear();
      for (const std::string& line : HeadingLines()) cell->text += line + "\r\n";
      return 0;
    case GR_DESCRIPTION_HEIGHT: return descriptionHeight_;
    case GR_CURSOR_MOVED:
      if (cell != nullptr && cell->column >= 0 && cell->column < FieldCount()) {
        host_.SetStatusText(LoadText(mask_.helpIds[cell->column]));
      }
      return 0;
    // The index counts from 0, so an empty mask answers -1.
    case GR_LAST_ROW: return fixedMaximum ? mask_.maxRows - 1 : RowCount() - 1;
    case GR_LAST_COLUMN: return FieldCount() - 1;
    case GR_BEGIN_EDIT: return 1;
    case GR_EDITOR_SHOWN: host_.ShowArrowButtons(true); return 0;
    case GR_EDITOR_HIDDEN: host_.ShowArrowButtons(false); return 0;
    case GR_CAN_APPEND: return CanAddRow() ? 1 : 0;
    default: return 0;
  }
}

// ---- closing ------------------------------------------------------------------------------------

void MaskDialogCore::CloseMask(int32_t code) {
  // An open edit has to reach the record before the closing check reads it. If the commit fails,
  // the dialog stays open and neither exitCode nor the callbacks are touched.
  if (grid_ != nullptr && !grid_->CommitEditOnClose()) {
    grid_->FocusGrid();
    return;
  }
  // The code is set before the control callback so that the check can tell which button is closing
  // the mask. It stays set when the check keeps the dialog open.
  mask_.exitCode = code;
  int32_t keepOpen = 0;
  if (callbacks_.control) callbacks_.control(mask_, keepOpen);
  if (keepOpen != 0) {
    if (grid_ != nullptr) {
      // Back to the first cell the closing check found at fault.
      const ControlFaultCell fault = ControlFault();
      // The fault counts from 1 and the grid from 0. A fault outside the mask, such as row 0,
      // leaves the cursor where it is.
      if (fault.row >= 1 && fault.row <= RowCount() && fault.field >= 1 && fault.field <= FieldCount()) {
        grid_->MoveCursor(fault.row - 1, fault.field - 1);
      }
      grid_->FocusGrid();
    }
    return;
  }
  if (code == kDlgOk && grid_ != nullptr && callbacks_.selection) {
    int32_t f1 = 0, f2 = 0, r1 = 0, r2 = 0;
    // GetSelection gives fields before rows, while the callback takes rows first. The selection is
    // reported only on OK, and only after the closing check has agreed.
    grid_->GetSelection(f1, f2, r1, r2);
    callbacks_.selection(mask_, r1 + 1, r2 + 1, f1 + 1, f2 + 1, grid_->SelectionMode());
  }
  // The Enter direction is saved only when the close goes through, so a refused close or a Cancel
  // leaves the profile alone.
  ProfileStore().WriteProfileIntCached("MKInput", "Priority", enterDirection_);
  if (grid_ != nullptr) grid_->FocusGrid();
  host_.EndDialog(code);
}

// Nothing is committed, checked or rolled back here: entries accepted earlier are already in the
// record and remain there, and exitCode is not set.
void MaskDialogCore::Cancel() { host_.EndDialog(kDlgCancel); }

void MaskDialogCore::ShowMessage(const std::string& text) {
  ShowWarning(text);
}

}  // namespace ek
