// The fixture of the tabular mask dialog's tests without windows: a mask
// record of the test's own fields (mask id 10014, whose closing check takes
// nothing), the dialog's logic on a grid with a recording view, a host that
// answers the clipboard and the small dialogs from the test, and texts of
// the test's own for the string ids 90000 and up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/mask_record.h"
#include "platform/cp1252.h"
#include "resources/string_ids.h"
#include "shell/core/grid_core.h"
#include "shell/core/mask_dialog_core.h"
#include "store/ucstring.h"
#include "store/units.h"
#include "tests/shell/grid_fakes.h"
#include "tests/support/process_guard.h"
#include "tests/support/scripted_backend.h"
#include "tests/support/seams/seam_doubles.h"

namespace ek::test {

// Stands in for the windows around the dialog's logic: what the logic asks of its host is recorded
// in public fields or answered from them, so a test sets the answers beforehand and reads the
// effects afterwards. The three small dialogs are played by functions the test supplies. One that
// is asked for without its function fails the test and counts as not confirmed.
class FakeMaskHost : public MaskDialogHost {
 public:
  std::string status;
  bool arrows = false;
  int32_t ended = 0;  // the end code, 0 while open
  bool clipboardHasText = false;
  bool clipboardOpens = true;
  std::string clipboard;
  std::vector<MaskMenuItem> menu;  // the last menu shown
  int32_t menuChoice = 0;
  std::function<bool(SeriesDialogData&)> series;
  std::function<bool(InterleavedDialogData&)> interleaved;
  std::function<bool(InsertDialogData&)> insert;
  int32_t waits = 0;
  int32_t relayouts = 0;

  void SetStatusText(const std::string& text) override { status = text; }
  void ShowArrowButtons(bool shown) override { arrows = shown; }
  void EndDialog(int32_t code) override { ended = code; }
  bool HasClipboardText() override { return clipboardHasText; }
  // The text is handed over even when the answer is false, so a test can hold text in clipboard
  // while clipboardHasText denies it.
  bool GetClipboardText(std::string& text) override {
    text = clipboard;
    return clipboardHasText;
  }
  bool SetClipboardText(const std::string& text) override {
    // A clipboard that does not open keeps its earlier text and flag.
    if (!clipboardOpens) return false;
    clipboard = text;
    clipboardHasText = true;
    return true;
  }
  int32_t TrackContextMenu(const std::vector<MaskMenuItem>& items, int32_t, int32_t) override {
    menu = items;
    return menuChoice;
  }
  bool RunSeriesDialog(SeriesDialogData& data) override {
    if (!series) ADD_FAILURE() << "unexpected series dialog";
    // The test of series comes first because calling an empty std::function throws; the failure is
    // then reported and the dialog answers false.
    return series && series(data);
  }
  bool RunInterleavedDialog(InterleavedDialogData& data) override {
    if (!interleaved) ADD_FAILURE() << "unexpected interleaved-series dialog";
    return interleaved && interleaved(data);
  }
  bool RunInsertDialog(InsertDialogData& data) override {
    if (!insert) ADD_FAILURE() << "unexpected insert dialog";
    return insert && insert(data);
  }
  void BeginWaitCursor() override { ++waits; }
  void EndWaitCursor() override {}
  void Relayout() override { ++relayouts; }
  // Six units a byte make widths predictable: "0990" measures 24, whatever fonts the machine has.
  int32_t DialogTextWidth(std::string_view text) override { return static_cast<int32_t>(text.size()) * 6; }
  int32_t DialogTextHeight(std::string_view) override { return 13; }
};

class MaskDialogTest : public ::testing::Test {
 protected:
  MaskDialogTest() {
    mask.maskId = kMaskDomainActionsMta;
    mask.options = kMaskGrid;
    // The hook looks into texts at each call, so a test may add its strings after construction, as
    // long as they are there before they are loaded. Ids not in the map go to the ordinary loader.
    test::Seams().captionText = [this](int32_t id, char16_t* text, int32_t capacity) {
      const auto it = texts.find(id);
      if (it == texts.end()) {
        LoadUCString(id, text, capacity);
        return;
      }
      // One unit is kept for the closing zero: a capacity of 8 takes at most 7 units. The capacity
      // must be at least 1.
      const size_t n = std::min(it->second.size(), static_cast<size_t>(capacity - 1));
      std::memcpy(text, it->second.data(), n * sizeof(char16_t));
      text[n] = 0;
    };
  }

  // A field at the end of the row.
  void Field(int32_t storage, int32_t bytes, int32_t unit = 0, int32_t style = 0, int32_t label = 0) {
    // Fields must be added before Open, which allocates the rows from the record as it then
    // stands.
    AddMaskField(mask, MaskField{label, 0, 8, storage, bytes, unit, style});
  }
  // The force unit kN (factor 1000, one decimal).
  static void UseKiloNewtons() {
    UnitRecord& force = *UnitGroupRecord(1400);
    // Cells hold newtons: 2.46 typed in a field of this unit is stored as 2460.
    force.factor = 1000.0;
    force.choice = 2;
    force.format = 1;
    force.digits = 1;
    force.symbolLength = 2;
    force.symbol[0] = u'k';
    force.symbol[1] = u'N';
  }

  // Allocates the rows and opens the dialog's logic on a placed grid.
  void Open(int32_t rowCount, int32_t flags = kShowSingleDialog) {
    mask.rowCount = rowCount;
    // The row count must already be in the record here, since the guard takes its rows from it.
    rows.emplace(mask);
    core = std::make_unique<MaskDialogCore>(mask, flags, host, callbacks);
    grid = std::make_unique<GridCore>(*core, view);
    // Core and grid need each other: the grid takes the core when built, so the core can get its
    // pointer to the grid only afterwards.
    core->AttachGrid(grid.get());
    core->LoadEnterDirection();
    core->UpdateMetrics();
    // The strip of row numbers appears only when the core gives it a width.
    grid->SetRowNumbers(core->RowNumberWidth() > 0);
    grid->SetColumnHeaders(true);
    grid->SetDescriptionRow(mask.headerCount > 0);
    grid->SetBlockSelection(true);
    grid->Created(16, 8);
    grid->SetGridRect({8, 8, 408, 208});
    grid->OnSize();
  }

  // The grid's request GR_SET_TEXT: the answer and the error position.
  struct SetResult {
    int32_t answer;
    int32_t extra;
  };
  // Goes straight to the core, without the grid's editor. A text refused as no number or out of
  // bounds brings up a box, so the test queues its answer in shell first.
  SetResult Type(int32_t row, int32_t field, const std::string& text) {
    GridCellRequest request;
    request.row = row;
    request.column = field;
    request.text = text;
    const int32_t answer = core->OnGridRequest(GR_SET_TEXT, 0, &request);
    return {answer, request.extra};
  }
  std::string Shown(int32_t row, int32_t field) {
    GridCellRequest request;
    request.row = row;
    request.column = field;
    core->OnGridRequest(GR_GET_TEXT, 0, &request);
    return request.text;
  }
  // Extents count the cells beyond the first: Select(1, 0, 1, 1) covers two rows and two fields,
  // which the selection callback reports from 1 as rows 2 to 3 and fields 1 to 2.
  void Select(int32_t row, int32_t field, int32_t extentRows, int32_t extentFields) {
    grid->SetSelectionState(row, field, extentRows, extentFields, kSelectBlock);
  }

  // Typed cells of 0-based rows and fields.
  double Real(int32_t row, int32_t field) { return ReadBytes<double>(MaskCell(mask, row + 1, field + 1)); }
  // Writes the stored value directly, past parsing, checks and unit conversion; for a field in kN,
  // 1500.0 means 1.5 kN. The field must be an 8-byte real.
  void SetReal(int32_t row, int32_t field, double v) { WriteBytes(MaskCell(mask, row + 1, field + 1), v); }
  // Reads four bytes, so it suits 4-byte integer fields; narrower ones are read with ReadBytes of
  // their own type.
  int32_t Int(int32_t row, int32_t field) { return ReadBytes<int32_t>(MaskCell(mask, row + 1, field + 1)); }
  void SetInt(int32_t row, int32_t field, int32_t v) { WriteBytes(MaskCell(mask, row + 1, field + 1), v); }
  std::string Ansi(int32_t row, int32_t field) {
    const char* p = reinterpret_cast<const char*>(MaskCell(mask, row + 1, field + 1));
    // The length stops at the field's size, so a text that fills its field without a closing zero
    // is still read correctly.
    return std::string(p, strnlen(p, static_cast<size_t>(mask.bytes[field])));
  }
  void SetAnsi(int32_t row, int32_t field, const std::string& text) {
    std::byte* p = MaskCell(mask, row + 1, field + 1);
    // Clearing the whole field first leaves no tail of a longer earlier text. The new text must
    // fit in the field's bytes; one that fills them exactly has no closing zero.
    std::memset(p, 0, static_cast<size_t>(mask.bytes[field]));
    std::memcpy(p, text.data(), text.size());
  }

  // Members are destroyed in reverse order, so the grid goes before the core, and both before the
  // view, host and record they were built on. Keep this order when adding members.
  ProcessGuard guard;
  ScriptedBackend shell;
  std::map<int32_t, std::u16string> texts;
  MaskRecord mask{};
  // Empty until Open, because the rows can be allocated only once the fields and the row count are
  // known.
  std::optional<MaskRowsGuard> rows;
  FakeMaskHost host;
  FakeGridView view;
  // Starts from the application's own callbacks; a test replaces single ones, before Open where
  // the dialog's logic is to use them.
  MaskCallbacks callbacks = MaskCallbacks::Application();
  std::unique_ptr<MaskDialogCore> core;
  std::unique_ptr<GridCore> grid;
};

}  // namespace ek::test
