/*
 * Plays mask dialogs from a script in place of a user. Expect() queues a script, and the calls
 * chained on it add steps that run later. When the shell is asked for a mask, Show() takes the
 * front script, compares it with the mask, keeps a copy of the opening state in `opened` and runs
 * the steps in order on the live record. A step returns no value while the dialog stays open, or
 * the code that closes it, which becomes the dialog's result. Typed values go through the mask's
 * cell check, and buttons other than Cancel through its closing check.
 */
#include "tests/support/scripted_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "input/mask_callbacks.h"
#include "platform/cp1252.h"

namespace ek::test {
namespace {

using Run = ScriptedDialog::Run;

const char* ButtonName(int32_t button) {
  switch (button) {
    case kDlgOk: return "OK";
    case kDlgCancel: return "Cancel";
    case kDlgBack: return "Back";
    case kDlgNext: return "Next";
    case kDlgFinish: return "Finish";
    case kDlgGridUpdate: return "Update (grid)";
    case kDlgFormUpdate: return "Update (form)";
    default: return "?";
  }
}

// The buttons the dialog shows for its flags: the update layout before the
// wizard layout before the plain one; Cancel is always there.
bool Offers(int32_t button, int32_t flags, bool grid) {
  if (button == kDlgCancel) return true;
  // The wizard layout is the default: it applies unless kShowSingle is set.
  const bool wizard = (flags & kShowSingle) == 0;
  const bool update = (flags & kShowUpdate) != 0;
  const bool printer = (flags & kShowPrinter) != 0;
  // The printer flag matters to forms alone. A form with kShowPrinter but not kShowUpdate offers
  // OK and Cancel, even when the wizard flags are set.
  if (grid ? update : (update || printer)) {
    const int32_t updateCode = grid ? kDlgGridUpdate : kDlgFormUpdate;
    return button == kDlgOk || (update && button == updateCode);
  }
  if (wizard) {
    return (button == kDlgBack && (flags & kShowBack) != 0) || (button == kDlgNext && (flags & kShowNext) != 0) ||
           (button == kDlgFinish && (flags & kShowFinish) != 0);
  }
  return button == kDlgOk;
}

bool Matches(int32_t code, Answer answer) {
  switch (answer) {
    // A check that rebuilt the mask (2) also passes as accepted, while the rebuilt answer takes
    // nothing but 2.
    case Answer::kAccepted: return code == 0 || code == 2;
    case Answer::kRefused: return code == 1;
    default: return code == 2;
  }
}

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::kAccepted: return "accepted";
    case Answer::kRefused: return "refused";
    default: return "rebuilt";
  }
}

void CheckCell(Run& run, int32_t row, int32_t field, Answer answer) {
  // Starts at a value that no answer matches, so a check that leaves the code unset fails the
  // test.
  int32_t code = -1;
  InputCellCheck(run.mask, row, field, code);
  EXPECT_TRUE(Matches(code, answer)) << run.where << ": the check of row " << row << " field " << field
                                     << " answered " << code << ", the script expected " << AnswerName(answer);
}

bool StyleIsReadOnly(int32_t style) { return (style >= 200 && style <= 399) || style == kStyleThreeState; }

// Stores the value as the dialogs store a typed text; false when the value
// does not suit the field.
bool Store(std::byte* cell, int32_t storage, int32_t bytes, const CellValue& value) {
  const int64_t* integer = std::get_if<int64_t>(&value);
  const double* real = std::get_if<double>(&value);
  const std::u16string* text = std::get_if<std::u16string>(&value);
  switch (storage) {
    case kStorageInt1:
    case kStorageInt2:
    case kStorageInt4: {
      if (integer == nullptr) return false;
      // The dialogs refuse a number the field cannot hold; they never cut it.
      const int32_t n = MaskStorageBytes(storage);
      // The lower bound is -high - 1: a one-byte field takes -128 to 127, and 200 is refused.
      const int64_t high = n == 1 ? INT8_MAX : n == 2 ? INT16_MAX : INT32_MAX;
      if (*integer < -high - 1 || *integer > high) return false;
      const auto v = static_cast<int32_t>(*integer);
      // Copies the first n bytes, which are the low ones on a little-endian machine: 300 in a
      // two-byte field is stored as 2C 01.
      std::memcpy(cell, &v, static_cast<size_t>(n));
      return true;
    }
    case kStorageLogical1:
    case kStorageLogical2:
    case kStorageLogical4: {
      if (integer == nullptr) return false;
      // Any number but zero is stored as 1.
      const int32_t v = *integer != 0 ? 1 : 0;
      std::memcpy(cell, &v, static_cast<size_t>(MaskStorageBytes(storage)));
      return true;
    }
    case kStorageReal4:
    case kStorageReal8: {
      if (text != nullptr) return false;
      // Text was turned away above, so a value that is not a double must be an integer here.
      const double v = real != nullptr ? *real : static_cast<double>(*integer);
      if (storage == kStorageReal4) {
        WriteBytes(cell, static_cast<float>(v));
      } else {
        WriteBytes(cell, v);
      }
      return true;
    }
    case kStorageAnsi: {
      if (text == nullptr || bytes < 1) return false;
      std::string ansi = platform::Utf16ToCp1252(*text);
      // The last byte is kept for the closing zero: "abcdef" in a five-byte field becomes "abcd".
      ansi.resize(std::min(ansi.size(), static_cast<size_t>(bytes - 1)));
      std::memset(cell, 0, static_cast<size_t>(bytes));
      std::memcpy(cell, ansi.data(), ansi.size());
      return true;
    }
    case kStorageUtf16: {
      if (text == nullptr || bytes < 2) return false;
      // Counted in 16-bit units, less one for the closing zero: a ten-byte field holds 4. Longer
      // text is cut, not refused.
      const size_t units = std::min(text->size(), static_cast<size_t>(bytes / 2 - 1));
      std::memset(cell, 0, static_cast<size_t>(bytes));
      std::memcpy(cell, text->data(), units * sizeof(char16_t));
      return true;
    }
    default:
      return false;
  }
}

bool Fixed(const MaskRecord& mask) { return (mask.options & kMaskRowsFixed) != 0; }
bool CanAddRow(const MaskRecord& mask) {
  // A maxRows of zero or less means no limit.
  return !Fixed(mask) && (mask.maxRows <= 0 || mask.maxRows > mask.rowCount);
}

// A new block with a zero row at p (0-based) initialised by the mask; the
// caller raises the row count.
void InsertRowAt(MaskRecord& mask, int32_t p) {
  const size_t size = static_cast<size_t>(mask.rowSize);
  const size_t n = static_cast<size_t>(mask.rowCount);
  MemBlock block = 0;
  Allocate(block, static_cast<int32_t>((n + 1) * size));
  std::byte* to = BlockData(block);
  const std::byte* from = BlockData(mask.rows);
  // The rows before p keep their place and the rest move down by one: with 3 rows and p = 1, row 0
  // stays and rows 1 and 2 become 2 and 3. The gap at p is not written here.
  std::memcpy(to, from, static_cast<size_t>(p) * size);
  std::memcpy(to + (static_cast<size_t>(p) + 1) * size, from + static_cast<size_t>(p) * size,
              (n - static_cast<size_t>(p)) * size);
  Deallocate(mask.rows);
  mask.rows = block;
  // The new block must be in the record by now, as the mask's code finds its rows there. It takes
  // the row counted from 1, and still sees the old row count.
  InputInitialize(mask, p + 1, 2);
}

// A new block without row r (0-based); the caller lowers the row count.
void DeleteRowAt(MaskRecord& mask, int32_t r) {
  const size_t size = static_cast<size_t>(mask.rowSize);
  const size_t n = static_cast<size_t>(mask.rowCount);
  MemBlock block = 0;
  Allocate(block, static_cast<int32_t>((n - 1) * size));
  std::byte* to = BlockData(block);
  const std::byte* from = BlockData(mask.rows);
  // With 3 rows and r = 1, row 0 is copied as it is and row 2 becomes row 1. The old block is
  // released after both copies, since they read from it.
  std::memcpy(to, from, static_cast<size_t>(r) * size);
  std::memcpy(to + static_cast<size_t>(r) * size, from + (static_cast<size_t>(r) + 1) * size,
              (n - static_cast<size_t>(r) - 1) * size);
  Deallocate(mask.rows);
  mask.rows = block;
}

bool GridOffers(Run& run, bool option, const char* what) {
  if (!run.grid || !option) {
    ADD_FAILURE() << run.where << " does not offer " << what;
    return false;
  }
  return true;
}

// Returns the code that closes the dialog, or no value when the closing check kept it open.
// `expectOpen` decides which of the two fails the test; the dialog follows the check either way.
std::optional<int32_t> PressButton(Run& run, int32_t button, bool expectOpen) {
  if (!Offers(button, run.flags, run.grid)) {
    ADD_FAILURE() << run.where << " shows no button " << ButtonName(button) << " with flags " << run.flags;
    // Closes the dialog as cancelled, so that the program under test does not go on as if the
    // button had worked.
    return kDlgCancel;
  }
  // Cancel leaves without the closing check and without touching exitCode.
  if (button == kDlgCancel) return kDlgCancel;
  // Set before InputControl, so that the closing check can see which button was pressed.
  if (run.grid) run.mask.exitCode = button;
  int32_t keepOpen = 0;
  InputControl(run.mask, keepOpen);
  if (keepOpen != 0) {
    EXPECT_TRUE(expectOpen) << run.where << ": " << ButtonName(button) << " was kept open by the closing check";
    return std::nullopt;
  }
  EXPECT_FALSE(expectOpen) << run.where << ": " << ButtonName(button) << " closed the dialog";
  // OK on a grid reports the whole grid as selected, from row 1 and field 1 to the last of both.
  if (run.grid && button == kDlgOk) InputSelection(run.mask, 1, run.mask.rowCount, 1, run.mask.fieldCount, 0);
  return button;
}

std::string Describe(int32_t maskId, int32_t page, int32_t flags, bool grid) {
  return std::string(grid ? "grid " : "form ") + std::to_string(maskId) + " page " + std::to_string(page) +
         " flags " + std::to_string(flags);
}

const std::byte* ReadableCell(const MaskRecord& mask, int32_t row, int32_t field) {
  // A row past rowCount counts as no cell, even where the block has room for it.
  const std::byte* cell = row <= mask.rowCount ? MaskCell(mask, row, field) : nullptr;
  EXPECT_NE(cell, nullptr) << "no cell at row " << row << " field " << field;
  return cell;
}

}  // namespace

// ---- steps --------------------------------------------------------------------------

ScriptedDialog::Script& ScriptedDialog::Script::Set(int32_t row, int32_t field, CellValue value, Answer answer) {
  // Captures by copy, because the step runs when the mask is shown, after Set() has returned.
  steps.push_back([=](Run& run) -> std::optional<int32_t> {
    MaskRecord& m = run.mask;
    if (field < 1 || field > m.fieldCount || m.bytes[field - 1] <= 0) {
      ADD_FAILURE() << run.where << " has no field " << field << " to type into";
      return std::nullopt;
    }
    const int32_t style = m.styles[field - 1];
    // A grid takes typing in any existing row but only for styles below 200. A form has row 1
    // alone and takes styles up to 499, less the read-only ones.
    const bool editable = run.grid ? style < 200 && row >= 1 && row <= m.rowCount
                                   : row == 1 && !StyleIsReadOnly(style) && style < 500;
    std::byte* cell = MaskCell(m, row, field);
    if (!editable || cell == nullptr) {
      ADD_FAILURE() << run.where << ": row " << row << " field " << field << " (style " << style
                    << ") cannot be typed into";
      return std::nullopt;
    }
    if (!Store(cell, m.storage[field - 1], m.bytes[field - 1], value)) {
      ADD_FAILURE() << run.where << ": the value does not suit field " << field << " (storage "
                    << m.storage[field - 1] << ")";
      return std::nullopt;
    }
    // The check is given no value, just the position, so the value must be in the record first. A
    // refused value is not taken back here.
    CheckCell(run, row, field, answer);
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Click(int32_t field, Answer answer) {
  steps.push_back([=](Run& run) -> std::optional<int32_t> {
    MaskRecord& m = run.mask;
    const int32_t style = field >= 1 && field <= m.fieldCount ? m.styles[field - 1] : 0;
    std::byte* cell = run.grid ? nullptr : MaskCell(m, 1, field);
    if (cell == nullptr || (style != kStyleCheckBox && style != kStyleRadioFirst && style != kStyleRadioNext)) {
      ADD_FAILURE() << run.where << ": field " << field << " is no check box or radio button of a form";
      return std::nullopt;
    }
    if (style == kStyleCheckBox) {
      WriteBytes(cell, int32_t{ReadBytes<int32_t>(cell) != 0 ? 0 : 1});
    } else {
      // The group: back to the nearest first radio (or the first field), on over the further ones.
      int32_t first = field;
      while (first > 1 && m.styles[first - 1] != kStyleRadioFirst) --first;
      // `last` counts from 1 while styles counts from 0, so styles[last] is the style of the field
      // after it.
      int32_t last = field;
      while (last < m.fieldCount && m.styles[last] == kStyleRadioNext) ++last;
      for (int32_t f = first; f <= last; ++f) {
        if (std::byte* c = MaskCell(m, 1, f)) WriteBytes(c, int32_t{0});
      }
      WriteBytes(cell, int32_t{1});
    }
    CheckCell(run, 1, field, answer);
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Append() {
  steps.push_back([](Run& run) -> std::optional<int32_t> {
    // Needs no kMaskInsertRows, unlike Insert(): a grid whose rows are not fixed and not at their
    // maximum can be appended to.
    if (GridOffers(run, CanAddRow(run.mask), "a row to append")) {
      InsertRowAt(run.mask, run.mask.rowCount);
      ++run.mask.rowCount;
    }
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Insert(int32_t beforeRow) {
  steps.push_back([=](Run& run) -> std::optional<int32_t> {
    MaskRecord& m = run.mask;
    // beforeRow may be one past the last row, which appends.
    const bool offered = (m.options & kMaskInsertRows) != 0 && CanAddRow(m) && beforeRow >= 1 &&
                         beforeRow <= m.rowCount + 1;
    if (GridOffers(run, offered, "a row to insert there")) {
      InsertRowAt(m, beforeRow - 1);
      ++m.rowCount;
    }
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Delete(int32_t firstRow, int32_t lastRow) {
  steps.push_back([=](Run& run) -> std::optional<int32_t> {
    MaskRecord& m = run.mask;
    const bool offered = (m.options & kMaskDeleteRows) != 0 && !Fixed(m) && firstRow >= 1 && firstRow <= lastRow &&
                         lastRow <= m.rowCount;
    if (GridOffers(run, offered, "those rows to delete")) {
      // From the last row to the first, so that the numbers of the rows still to go stay valid: 2
      // to 4 removes 4, then 3, then 2.
      for (int32_t r = lastRow; r >= firstRow; --r) {
        DeleteRowAt(m, r - 1);
        --m.rowCount;
      }
    }
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Symmetry(int32_t firstRow, int32_t lastRow, int32_t mode) {
  steps.push_back([=](Run& run) -> std::optional<int32_t> {
    MaskRecord& m = run.mask;
    const bool offered = (m.options & kMaskSymmetry) != 0 && mode >= 1 && mode <= 3 && firstRow >= 1 &&
                         firstRow <= lastRow && lastRow <= m.rowCount;
    if (!GridOffers(run, offered, "that symmetry")) return std::nullopt;
    const int32_t n = lastRow - firstRow + 1;
    // Rows 3 to 5 (n = 3) make 6 rows in modes 1 and 2, and 12 in mode 3.
    const int32_t count = mode == 3 ? 4 * n : 2 * n;
    // Tested before any cell changes, so the grid is untouched when the limit is passed. The box
    // goes through the installed backend, where a ScriptedBackend records it and wants an answer
    // for it.
    if (m.maxRows > 0 && count > m.maxRows) {
      InstalledBridgeBackend()->ShowMessageBox(0, Ansi("Numero di righe oltre il massimo consentito."), "",
                                               kMbOk);
      return std::nullopt;
    }
    // The selected rows to the top, each copied cell checked as a typed one.
    for (int32_t k = 0; k < n; ++k) {
      for (int32_t f = 1; f <= m.fieldCount; ++f) {
        // Going upwards in k never overwrites a row still to be read, as the target is at or above
        // its source: rows 3, 4 and 5 go to 1, 2 and 3. With firstRow 1 both are the same cell,
        // which memmove allows.
        std::memmove(MaskCell(m, k + 1, f), MaskCell(m, firstRow + k, f), static_cast<size_t>(m.bytes[f - 1]));
        int32_t code = 0;
        // The answer is not looked at: a refusal does not stop the symmetry.
        InputCellCheck(m, k + 1, f, code);
      }
    }
    // Brings the grid to its final size, dropping rows from the end or adding initialised ones.
    // This comes before MirrorMaskRows, which is given no count and has just the record to go by.
    while (m.rowCount > count) {
      DeleteRowAt(m, m.rowCount - 1);
      --m.rowCount;
    }
    while (m.rowCount < count) {
      InsertRowAt(m, m.rowCount);
      ++m.rowCount;
    }
    MirrorMaskRows(m, mode);
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Inspect(std::function<void(MaskRecord&)> look) {
  steps.push_back([look = std::move(look)](Run& run) -> std::optional<int32_t> {
    look(run.mask);
    return std::nullopt;
  });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::Press(int32_t button) {
  steps.push_back([=](Run& run) { return PressButton(run, button, false); });
  return *this;
}

ScriptedDialog::Script& ScriptedDialog::Script::PressKeptOpen(int32_t button) {
  steps.push_back([=](Run& run) { return PressButton(run, button, true); });
  return *this;
}

// ---- the dialog ---------------------------------------------------------------------

ScriptedDialog::ScriptedDialog(ScriptedBackend& shell) : shell_(shell) {
  // The handler holds `this`, so the destructor removes it; the shell must outlive this object.
  shell_.maskHandler = [this](MaskPointer mask, int32_t flags, bool grid) { return Show(mask, flags, grid); };
}

ScriptedDialog::~ScriptedDialog() {
  shell_.maskHandler = nullptr;
  if (!expected_.empty()) {
    const Script& s = expected_.front();
    ADD_FAILURE() << expected_.size() << " expected mask showing(s) never came, the first "
                  << Describe(s.maskId, s.page, s.flags, s.kind == Dialog::kGrid);
  }
}

ScriptedDialog::Script& ScriptedDialog::Expect(int32_t maskId, int32_t page, int32_t flags, Dialog kind) {
  // The script returned lives in the queue until Show() takes it out, so its steps must be added
  // before the mask opens.
  Script& s = expected_.emplace_back();
  s.maskId = maskId;
  s.page = page;
  s.flags = flags;
  s.kind = kind;
  return s;
}

int32_t ScriptedDialog::Show(MaskPointer pointer, int32_t flags, bool grid) {
  MaskRecord& mask = MaskOf(pointer);
  const std::string where = Describe(mask.maskId, mask.page, flags, grid);
  if (expected_.empty()) {
    ADD_FAILURE() << "unexpected " << where;
    return kDlgCancel;
  }
  // Taken off the queue before its steps run: a mask opened from within a step then finds the next
  // script at the front.
  const Script script = std::move(expected_.front());
  expected_.pop_front();
  const bool same = script.maskId == mask.maskId && script.page == mask.page && script.flags == flags &&
                    (script.kind == Dialog::kGrid) == grid;
  if (!same) {
    ADD_FAILURE() << where << " opened where the script expected "
                  << Describe(script.maskId, script.page, script.flags, script.kind == Dialog::kGrid);
    return kDlgCancel;
  }
  // The record must describe its rows: fields packed in order, the block
  // holding every row.
  int32_t packed = 0;
  // The slot limit keeps the sum inside the array even when the field count is wrong; that count
  // is reported just below.
  for (int32_t f = 0; f < mask.fieldCount && f < kMaskSlots; ++f) packed += mask.bytes[f];
  EXPECT_TRUE(mask.fieldCount >= 1 && mask.fieldCount <= kMaskSlots) << where << ": field count " << mask.fieldCount;
  EXPECT_EQ(packed, mask.rowSize) << where << ": the fields do not fill the row";
  EXPECT_GE(MaskRowCapacity(mask), mask.rowCount) << where << ": the rows block does not hold the rows";
  // The expectations above report but do not stop. This return does, since the copy below and the
  // steps would read beyond the block.
  if (mask.rows == 0 || MaskRowCapacity(mask) < mask.rowCount) return kDlgCancel;

  Opened o;
  o.record = mask;
  const std::byte* data = BlockData(mask.rows);
  // The rows are copied beside the record because the record holds just a handle to their block,
  // and adding or deleting a row replaces that block.
  o.rows.assign(data, data + static_cast<size_t>(mask.rowCount) * static_cast<size_t>(mask.rowSize));
  o.flags = flags;
  o.grid = grid;
  // An index rather than a reference, since a mask shown from within a step adds to `opened` too.
  const size_t index = opened.size();
  opened.push_back(std::move(o));

  Run run{mask, flags, grid, where};
  for (size_t i = 0; i < script.steps.size(); ++i) {
    const std::optional<int32_t> closed = script.steps[i](run);
    if (closed.has_value()) {
      // Steps after the closing one are reported and not run. With 3 steps and a close at the
      // second (i = 1), 1 is left over.
      EXPECT_EQ(i + 1, script.steps.size()) << where << ": " << script.steps.size() - i - 1
                                            << " step(s) left after the dialog closed";
      opened[index].result = *closed;
      return *closed;
    }
  }
  // Reached when no step closed the dialog: a script has to end with a press that does.
  ADD_FAILURE() << where << ": the script ended with the dialog open";
  opened[index].result = kDlgCancel;
  return kDlgCancel;
}

// ---- typed cells ----------------------------------------------------------------------

int32_t IntCell(const MaskRecord& mask, int32_t row, int32_t field) {
  const std::byte* cell = ReadableCell(mask, row, field);
  // Reads four bytes whatever the field's storage, so it suits four-byte integer and logical
  // fields.
  return cell == nullptr ? 0 : ReadBytes<int32_t>(cell);
}

double RealCell(const MaskRecord& mask, int32_t row, int32_t field) {
  const std::byte* cell = ReadableCell(mask, row, field);
  // Reads eight bytes, so it suits kStorageReal8 fields and not kStorageReal4 ones.
  return cell == nullptr ? 0.0 : ReadBytes<double>(cell);
}

std::u16string TextCell(const MaskRecord& mask, int32_t row, int32_t field) {
  const std::byte* cell = ReadableCell(mask, row, field);
  if (cell == nullptr) return {};
  std::u16string text(static_cast<size_t>(mask.bytes[field - 1] / 2), u'\0');
  std::memcpy(text.data(), cell, text.size() * sizeof(char16_t));
  // The text ends at the first zero, or fills the field when there is none: ten bytes give at most
  // 5 units.
  const size_t zero = text.find(u'\0');
  if (zero != std::u16string::npos) text.resize(zero);
  return text;
}

}  // namespace ek::test
