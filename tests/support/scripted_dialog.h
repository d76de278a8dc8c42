// The shell's form and grid dialogs for tests, driven by a script. Each
// expected showing names the mask id, page word, show flags and dialog kind,
// and lists the steps the user takes while it is open; the dialog calls the
// mask callbacks as the shell's dialogs do:
//
//   ScriptedDialog dialog(shell);
//   dialog.Expect(17025, 0, 10, Dialog::kForm).Click(6).Press(kDlgNext);
//   dialog.Expect(17025, 1003, 22, Dialog::kForm).Set(1, 3, 0.25).Set(1, 4, 0.6).Press(kDlgFinish);
//
// - Set stores a value (in stored units) into a cell and runs InputCellCheck;
//   the form edits row 1 only, the grid rows below its row count; fields of
//   style 200-399, check boxes and radio buttons are not typed into.
// - Click toggles a check box or clicks a radio button of the form (its group
//   set to 0, the button to 1) and runs InputCellCheck on row 1.
// - Append, Insert and Delete change the grid's rows: a new block each time,
//   a new row initialised by InputInitialize in mode 2.
// - Symmetry copies the rows to the top, sets the row count to 2 or 4 times
//   theirs (refused beyond the maximum) and calls MirrorMaskRows.
// - Press: Cancel ends at once; any other button, when the flags offer it,
//   goes through InputControl (the grid writes the exit code first); a dialog
//   kept open goes on with the next steps; the grid's OK calls InputSelection.
//
// An unexpected showing, a showing unlike the one expected, a step the dialog
// does not offer, a check answer other than the one scripted, a dialog still
// open when its steps end, steps left after it closed, or showings left over
// when the dialog is destroyed fail the test. Showings nest: a showing opened
// from a callback takes the next expected one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "commands/mask_record.h"
#include "tests/support/scripted_backend.h"

namespace ek::test {

enum class Dialog { kForm, kGrid };

// What the cell check is to answer: accepted (0 or 2), refused (1), or
// accepted with a rebuild of the layout (2).
enum class Answer { kAccepted, kRefused, kRebuilt };

// A value as it is stored: an integer, a real, or a text (UTF-16; an 8-bit
// field receives it in Windows-1252).
using CellValue = std::variant<int64_t, double, std::u16string>;

class ScriptedDialog {
 public:
  struct Run;
  using Step = std::function<std::optional<int32_t>(Run&)>;

  class Script {
   public:
    Script& Set(int32_t row, int32_t field, CellValue value, Answer answer = Answer::kAccepted);
    Script& Click(int32_t field, Answer answer = Answer::kAccepted);
    Script& Append();
    Script& Insert(int32_t beforeRow);
    Script& Delete(int32_t firstRow, int32_t lastRow);
    Script& Symmetry(int32_t firstRow, int32_t lastRow, int32_t mode);
    // Looks at (or changes) the record while the dialog is open.
    Script& Inspect(std::function<void(MaskRecord&)> look);
    // The button closes the dialog.
    Script& Press(int32_t button);
    // InputControl keeps the dialog open.
    Script& PressKeptOpen(int32_t button);

   private:
    friend class ScriptedDialog;
    int32_t maskId = 0;
    int32_t page = 0;
    int32_t flags = 0;
    Dialog kind = Dialog::kForm;
    std::vector<Step> steps;
  };

  // The record and its rows as a dialog found them when it opened.
  struct Opened {
    MaskRecord record;
    std::vector<std::byte> rows;
    int32_t flags = 0;
    bool grid = false;
    int32_t result = 0;
  };

  explicit ScriptedDialog(ScriptedBackend& shell);
  ~ScriptedDialog();
  ScriptedDialog(const ScriptedDialog&) = delete;
  ScriptedDialog& operator=(const ScriptedDialog&) = delete;

  // The next showing the code under test is to make.
  Script& Expect(int32_t maskId, int32_t page, int32_t flags, Dialog kind);

  // Every showing, in the order opened.
  std::vector<Opened> opened;

 private:
  int32_t Show(MaskPointer mask, int32_t flags, bool grid);

  ScriptedBackend& shell_;
  std::deque<Script> expected_;
};

// What the steps work on while a dialog is open.
struct ScriptedDialog::Run {
  MaskRecord& mask;
  int32_t flags;
  bool grid;
  std::string where;  // names the showing in failure messages
};

// Typed reads of a cell (1-based row and field); a cell outside the rows
// fails the test and reads 0 or an empty text.
int32_t IntCell(const MaskRecord& mask, int32_t row, int32_t field);
double RealCell(const MaskRecord& mask, int32_t row, int32_t field);
std::u16string TextCell(const MaskRecord& mask, int32_t row, int32_t field);

}  // namespace ek::test
