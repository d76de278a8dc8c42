// The tabular mask dialog without a toolkit: it answers the grid's requests
// from the mask record, converts values between the stored unit and the
// user's unit, writes every accepted entry straight into the record's rows,
// calls back into the application layer (cell check, colour, closing check,
// selection, new rows, mirroring), lays out its buttons and runs the editing
// commands of the grid's context menu: clipboard, fills, series, rows and
// symmetry. The dialog window of the toolkit is its host.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/mask_record.h"
#include "shell/core/grid_core.h"
#include "shell/core/grid_protocol.h"
#include "store/typed_values.h"

namespace ek {

// The application layer's routines the dialog calls (1-based rows and
// fields); the defaults are the mask callbacks of input/ and the units core.
struct MaskCallbacks {
  std::function<void(MaskRecord&, int32_t& keepOpen)> control;
  std::function<void(MaskRecord&, int32_t row, int32_t field, int32_t& code)> cellCheck;
  std::function<void(MaskRecord&, int32_t row, int32_t field, uint32_t& text, uint32_t& background)> cellColour;
  std::function<void(MaskRecord&, int32_t row, int32_t mode)> initialize;
  std::function<void(MaskRecord&, int32_t mode)> mirror;
  std::function<void(MaskRecord&, int32_t firstRow, int32_t lastRow, int32_t firstField, int32_t lastField,
                     int32_t mode)>
      selection;
  std::function<void(MaskRecord&, int32_t row, int32_t field, int32_t& group)> cellUnit;

  // The application's own routines.
  static MaskCallbacks Application();
};

// Commands of the dialog and of its context menu.
enum MaskCommand : int32_t {
  kCmdAppendRow = 5,
  kCmdDeleteRows = 21100,
  kCmdInsertRow = 21102,
  kCmdInsertRows = 21103,
  kCmdFillRight = 21104,
  kCmdFillLeft = 21105,
  kCmdFillDown = 21106,
  kCmdFillUp = 21107,
  kCmdSeries = 21108,
  kCmdInterleavedSeries = 21109,
  kCmdMirrorX = 21135,
  kCmdMirrorY = 21136,
  kCmdMirrorXY = 21137,
  kCmdCopy = 57634,
  kCmdPaste = 57637,
  kCmdUndo = 57643,
};

// Button ids of the dialog.
enum MaskButton : int32_t {
  kBtnOk = 1,
  kBtnCancel = 1005,
  kBtnBack = 1006,
  kBtnNext = 1007,
  kBtnFinish = 1008,
  kBtnWizardCancel = 1009,
  kBtnUpdate = 1013,
  kBtnArrowDown = 1422,
  kBtnArrowRight = 1423,
};

// One item of the context menu (resource 21001): a command, a separator or a
// popup with its items; the text is a string id.
struct MaskMenuItem {
  int32_t command = 0;
  int32_t textId = 0;
  bool separator = false;
  bool enabled = true;
  std::vector<MaskMenuItem> items;
  bool Popup() const { return !items.empty(); }
};

// The series dialog (20010): direction 0 along each row, 1 along each column.
struct SeriesDialogData {
  int32_t direction = -1;
  double increment = 0.0;
  bool alongColumns = false;
  bool alongRows = false;
};
// What the series dialog does when it opens: only the possible directions,
// the direction moved to the possible one.
void PrepareSeriesDialog(SeriesDialogData& data);

// The interleaved-series dialog (20011): the row step, one increment per
// selected field, the mask dialog answering the questions its grid passes on.
struct InterleavedDialogData {
  int32_t rowStep = 0;
  int32_t largestRowStep = 1;
  int32_t firstField = 0;
  int32_t lastField = 0;
  std::vector<double> increments;
  GridOwner* owner = nullptr;
};

// The insert dialog (20007): how many rows, before which row (from 1).
struct InsertDialogData {
  int32_t number = 0;
  int32_t startRow = 0;
  int32_t rowCount = 0;
  int32_t maximum = 0;
};
// The insert dialog's OK: 0 when it may close (the number then cut to what
// the maximum leaves), else the id of the message that keeps it open.
int32_t CheckInsertDialog(InsertDialogData& data);

// What the dialog window does for the dialog.
class MaskDialogHost {
 public:
  virtual ~MaskDialogHost() = default;
  virtual void SetStatusText(const std::string& text) = 0;
  virtual void ShowArrowButtons(bool shown) = 0;
  virtual void EndDialog(int32_t code) = 0;
  // Clipboard text (Windows-1252); Set false when the clipboard cannot be opened.
  virtual bool HasClipboardText() = 0;
  virtual bool GetClipboardText(std::string& text) = 0;
  virtual bool SetClipboardText(const std::string& text) = 0;
  // Shows the menu at the screen point; returns the command chosen, 0 none.
  virtual int32_t TrackContextMenu(const std::vector<MaskMenuItem>& menu, int32_t x, int32_t y) = 0;
  // The small dialogs; true on OK.
  virtual bool RunSeriesDialog(SeriesDialogData& data) = 0;
  virtual bool RunInterleavedDialog(InterleavedDialogData& data) = 0;
  virtual bool RunInsertDialog(InsertDialogData& data) = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  // The row-number width changed: the buttons and the grid are laid out again.
  virtual void Relayout() = 0;
  // Pixel width and height of a text in the dialog's font.
  virtual int32_t DialogTextWidth(std::string_view text) = 0;
  virtual int32_t DialogTextHeight(std::string_view text) = 0;
};

// The layouts of the closing buttons.
enum class MaskLayout { kPlain, kUpdate, kWizard };

// The controls LayoutMaskButtons places, in client pixels.
struct MaskButtonRects {
  GridRect arrowDown, arrowRight;  // 1422, 1423
  GridRect ok, cancel, update;     // 1, 1005, 1013
  GridRect back, next, finish, wizardCancel;  // 1006-1009
};

// Places the arrow buttons and the closing buttons of the layout at the
// bottom of the client area, and gives the grid rectangle.
void LayoutMaskButtons(const GridRect& client, MaskLayout layout, int32_t bottomGap, int32_t buttonHeight,
                       MaskButtonRects& buttons, GridRect& gridRect);

class MaskDialogCore final : public GridOwner {
 public:
  // Steps 2-4 of the bridge: the command flags from the options, the units
  // of the fields, the layout from the show flags.
  MaskDialogCore(MaskRecord& mask, int32_t flags, MaskDialogHost& host,
                 MaskCallbacks callbacks = MaskCallbacks::Application());

  void AttachGrid(GridCore* grid) { grid_ = grid; }
  MaskRecord& Mask() { return mask_; }
  MaskLayout Layout() const { return layout_; }
  bool BackEnabled() const { return backEnabled_; }
  bool NextEnabled() const { return nextEnabled_; }
  bool FinishEnabled() const { return finishEnabled_; }
  const DisplayUnit& Unit(int32_t field) const { return units_[static_cast<size_t>(field)]; }

  // The Enter direction (0 down, 1 right), from the profile at initialisation.
  int32_t EnterDirection() const { return enterDirection_; }
  void LoadEnterDirection();
  // An arrow button was clicked: the direction, the grid told, the grid focused.
  void SetEnterDirection(int32_t direction);

  // The metrics of the grid's strips, in the dialog's font.
  void ComputeGridMetrics(int32_t& rowNumberWidth, int32_t& headerHeight, int32_t& descriptionHeight);
  void UpdateMetrics() { ComputeGridMetrics(rowNumberWidth_, headerHeight_, descriptionHeight_); }
  int32_t RowNumberWidth() const { return rowNumberWidth_; }
  int32_t HeaderHeight() const { return headerHeight_; }
  int32_t DescriptionHeight() const { return descriptionHeight_; }
  // The pixel width of each heading line (the record's header lines), as
  // they stand.
  std::vector<int32_t> HeadingWidths();
  // The pixels a heading line has in its cell: a line wider than that wraps
  // (WrapHeadingLine), and the description row is as high as the lines it
  // then shows; 0 or less: no line wraps. The metrics are computed again.
  void SetHeadingRoom(int32_t pixels);
  // The heading lines as the description row shows them.
  std::vector<std::string> HeadingLines();
  // Where the grid and its strips go (client coordinates), kept by the host.
  void SetGridRect(const GridRect& rect) { gridRect_ = rect; }
  const GridRect& GridRectangle() const { return gridRect_; }
  void RefreshGrid();

  // ---- cells ----
  int32_t FieldCount() const;
  int32_t RowCount() const { return mask_.rowCount > 0 ? mask_.rowCount : 0; }
  bool RowsFixed() const { return (mask_.options & kMaskRowsFixed) != 0; }
  bool CanAddRow() const { return !RowsFixed() && (mask_.maxRows <= 0 || mask_.maxRows > RowCount()); }
  // The cell of a 0-based row and field; nullptr when the rows block does not hold it.
  std::byte* CellAddress(int32_t row, int32_t field);
  std::string GetCellText(int32_t row, int32_t field);
  // The text the grid shows (GR_GET_TEXT's rule for rows beyond the count).
  std::string ShownCellText(int32_t row, int32_t field);
  // The texts a number's cell shows while it is not edited, the first that
  // fits its width drawn (CellTextForms): with the format's decimals, or the
  // digits typed where those are more, then shorter; the editor opens on
  // the whole value (ShownCellText). Empty for the texts.
  std::vector<std::string> ShownCellForms(int32_t row, int32_t field);
  // Stores a typed text into its cell (StoreTypedNumber for the numbers);
  // refused, the request's extra is the error position and a text that is
  // no number has said so (but while a paste runs).
  bool ParseCellText(GridCellRequest& request);
  bool NotifyCellChanged(GridCellRequest& request);
  // A real cell's text: in a cell typed into the fewest digits that read
  // back as the stored value, in one that only shows it the format's text.
  std::string FormatFieldValue(int32_t row, int32_t field);
  void ToInternalValue(int32_t row, int32_t field, double& value);
  bool ColumnsCompatible(int32_t firstField, int32_t lastField, int32_t firstRow, int32_t lastRow);

  int32_t OnGridRequest(int32_t code, int32_t value, GridCellRequest* cell) override;

  // ---- closing ----
  // OK (1), Back (3), Next (4), Finish (5), update (6).
  void CloseMask(int32_t code);
  // 1005 and 1009: the dialog ends with 2 at once.
  void Cancel();

  // ---- commands ----
  void OnCommand(int32_t command);
  std::vector<MaskMenuItem> ContextMenu();
  std::string CopyText();
  bool PastePossible();
  // Pastes the text into the selection; returns 0 or the error (1-3), which
  // it has shown.
  int32_t PasteText(const std::string& text);
  void FillHorizontal(bool right, double step);
  void FillVertical(bool down, double step);
  void CopyCell(int32_t sourceRow, int32_t sourceField, int32_t targetRow, int32_t targetField, double step);
  void AddStep(int32_t row, int32_t field, double step);
  void InterleavedSeries(int32_t rowStep, const std::vector<double>& increments);
  // New rows from p (0-based, at most the row count): one new block, the old
  // one freed, each new row initialised; the record's row count grows.
  // False (nothing changed) when the block would not fit 32 bits.
  bool InsertRowsAt(int32_t p, int32_t count);
  bool InsertRowAt(int32_t p) { return InsertRowsAt(p, 1); }
  void DeleteRowAt(int32_t row);
  void MirrorRows(int32_t mode);
  int32_t MenuRow() const { return menuRow_; }

 private:
  // Factor, symbol and format of a cell (the cell's unit group for the unit
  // code kUnitPerCellCode).
  DisplayUnit CellUnit(int32_t row, int32_t field);
  // The cell's unit between the stored and the shown number.
  FieldConversion CellConversion(int32_t row, int32_t field);
  void Selection(int32_t& firstField, int32_t& lastField, int32_t& firstRow, int32_t& lastRow);
  void ShowMessage(const std::string& text);

  MaskRecord& mask_;
  MaskDialogHost& host_;
  MaskCallbacks callbacks_;
  GridCore* grid_ = nullptr;
  MaskLayout layout_ = MaskLayout::kPlain;
  bool backEnabled_ = true;
  bool nextEnabled_ = true;
  bool finishEnabled_ = true;
  bool symmetryAllowed_ = false;
  bool fillAllowed_ = false;
  bool insertAllowed_ = false;
  bool deleteAllowed_ = false;
  int32_t enterDirection_ = -1;
  std::array<DisplayUnit, kMaskSlots> units_{};
  int32_t rowNumberWidth_ = 0;
  int32_t headerHeight_ = 0;
  int32_t descriptionHeight_ = 0;
  int32_t headingRoom_ = 0;
  int32_t menuRow_ = 0;
  // While a paste stores its values: a text that is no number is told by
  // the paste's own message, for its line.
  bool pasting_ = false;
  GridRect gridRect_;
};

// The text of a string id with its first "%d" replaced by the number.
std::string TextWithNumber(int32_t id, int32_t number);

// A decimal real as the dialogs read it: an optional sign, digits with an
// optional point, an optional exponent; the number of characters read (0
// when no number starts there) and the value. from_chars semantics: no
// locale, no "inf" or "nan".
int32_t ReadDecimalReal(std::string_view text, double& value, bool& inRange);
// A decimal integer: an optional sign and digits; the characters read and
// the value (saturated at the 64-bit limits, inRange false beyond 32 bits).
int32_t ReadDecimalInteger(std::string_view text, int64_t& value, bool& inRange);

// The whole text of an integer edit of the small dialogs: blanks around it
// allowed, nothing else. Their real edits read and show numbers as the unit
// dialogs' do (ParseDialogReal, DialogRealText).
bool ParseDialogInteger(std::string_view text, int32_t& value);
// The row step of the interleaved series: an integer from 1 to the largest.
bool CheckRowStep(std::string_view text, int32_t largest, int32_t& step);

}  // namespace ek
