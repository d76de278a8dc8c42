// The input form's logic without a toolkit: the values of the first row of a
// mask record as the form shows and reads them (in the user's units), the
// check and radio buttons, the buttons that the show flags ask for and what
// each of them ends with, the labels split around their "[§...]" mark, and
// the layout of the controls, the help line and the buttons in pixels from
// the sizes the window measures. The window (shell/qt) only creates,
// fills and reads its controls through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/mask_record.h"
#include "store/typed_values.h"

namespace ek {

// While it is open the form calls the application's mask callbacks and
// units through the shell's link seams (shell/core/seams.h FormControl,
// FormCellCheck, FormCellColor, FormUnitConversion), where the tests put
// their own.

// Control ids of the form: per field i (0-19) edit 2000 + i, check box
// 2020 + i, radio button 2040 + i, left label 2060 + i, unit text 2080 + i;
// the buttons, the header text and the help line.
enum : int32_t {
  kFormEditId = 2000,
  kFormCheckId = 2020,
  kFormRadioId = 2040,
  kFormLabelId = 2060,
  kFormUnitTextId = 2080,
  kFormOk = 1004,
  kFormCancel = 1005,
  kFormBack = 1006,
  kFormNext = 1007,
  kFormFinish = 1008,
  kFormWizardCancel = 1009,
  kFormExtraOk = 1010,
  kFormExtraCancel = 1011,
  kFormExtra = 1012,  // "Stampante..." or "AGGIORNA"
  kFormHeader = 1019,
  kFormHelp = 1020,
};
// The main window's printer-setup command, which "Stampante..." sends.
inline constexpr int32_t kCmdFilePrintSetup = 57606;

// The control a field's kind makes.
enum class FieldControl { kEdit, kCheckBox, kIndicator, kRadioFirst, kRadioNext };
FieldControl ControlOfKind(int32_t kind);
// 200-299: an edit that only shows; 300-399: a disabled edit that shows nothing.
bool IsReadOnlyKind(int32_t kind);
bool IsDisabledKind(int32_t kind);

// What became of an entry or a click.
struct EntryOutcome {
  bool accepted = false;
  int32_t errorPosition = 0;  // refused: the offending character; -1 the whole text
  int32_t check = -1;         // the cell check's answer; -1 when it was not called
  int32_t refusedField = -1;  // a click: the field whose typed text was refused first
  bool typedRebuild = false;  // a click: the check of the typed text it took first asked for the rebuild
  bool Rebuild() const { return check == 2 || typedRebuild; }
};

// The buttons of the form's bottom row: the update or printer row (1010,
// 1011, 1012 at 1/6, 3/6, 5/6 of the help line), the wizard row (1006-1009
// at 1/8 ... 7/8 of the help line, 1006-1008 enabled by the flags 4, 8,
// 0x10) or the plain row (1004 and 1005 at 1/3 and 2/3 of the dialog's width).
struct FormButton {
  int32_t id = 0;
  bool enabled = true;
  int32_t numerator = 1;    // centre at numerator / denominator ...
  int32_t denominator = 3;
  bool alongHelpLine = false;  // ... of the help line, else of the dialog's width
};
std::vector<FormButton> FormButtons(int32_t flags);
// The buttons' captions: the template's, 1012 "AGGIORNA" with the update flag.
std::string FormButtonCaption(int32_t id, int32_t flags);

// What a pressed button does.
struct FormPress {
  int32_t endCode = 0;       // the dialog ends with it; 0 stays open
  bool printSetup = false;   // the main window gets the printer-setup command
  int32_t focusField = -1;   // kept open: the field the closing check found at fault; -1 none named
  bool rebuild = false;      // kept open: the check of a typed text taken first asked for the rebuild
};

class FormModel {
 public:
  FormModel(MaskRecord& mask, int32_t flags);

  MaskRecord& Mask() const { return mask_; }
  int32_t Flags() const { return flags_; }
  // The record's field count, within 0-20.
  int32_t FieldCount() const;
  int32_t Kind(int32_t field) const { return mask_.styles[field]; }
  FieldControl Control(int32_t field) const { return ControlOfKind(Kind(field)); }
  // The field has an edit (byte size above 0).
  bool HasEdit(int32_t field) const;

  // Factor, symbol and format of every field's unit code.
  void LoadUnits();
  const DisplayUnit& Unit(int32_t field) const { return units_[field]; }
  void SetUnit(int32_t field, DisplayUnit unit) { units_[field] = std::move(unit); }

  // The field's bytes in the first row; nullptr when the rows do not hold them.
  std::byte* FieldAddress(int32_t field) const;
  // The field's value as its control shows it (FieldValueText): a real in
  // the display unit, in a field typed into by the fewest digits that read
  // back as the stored value, in one that only shows it by the display
  // format's text.
  std::string GetFieldText(int32_t field) const;
  // The texts the field's edit shows while it does not have the focus, the
  // first that fits its width (CellTextForms): with the format's decimals,
  // or the digits typed where those are more, then shorter; the edit that
  // takes the focus shows GetFieldText, the whole value. Empty for the
  // texts, which show GetFieldText.
  std::vector<std::string> FieldTextForms(int32_t field) const;
  // A value in the display unit brought back to the stored unit.
  double ToInternalValue(int32_t field, double value) const;
  // The field's unit between the stored and the shown number.
  FieldConversion Conversion(int32_t field) const;
  // Accepts (stores, then checks) or refuses a typed text (Windows-1252).
  // A text that is no number of the field's kind is refused with its box
  // (none when quiet: a field taken at every keystroke, still being typed);
  // a value that the check refuses is taken out of the row again.
  EntryOutcome ParseFieldText(int32_t field, std::string_view text, bool quiet = false);
  // The text of a field's edit that the user changed and the form has not
  // yet taken; a button or a closing button takes it first (TakeTypedText).
  void NoteTyped(int32_t field, std::string text);
  // Every edit shows its field's value again: no typed text is pending.
  void ForgetTyped();
  bool HasTyped(int32_t field) const;
  // Takes the texts typed and not yet taken, as the edits' commits would:
  // -1 when every one was stored (or none was pending), else the field whose
  // text was refused (its message shown), which stays pending. rebuild is set
  // when a check of a text taken asked for the form to be rebuilt.
  int32_t TakeTypedText(bool& rebuild);
  // The 32-bit value of a check box or radio button field (0 when the row
  // does not hold four bytes of it).
  int32_t Value32(int32_t field) const;
  // A click on a check box or radio button with the button's state after it:
  // first the text typed in an edit and not yet taken (TakeTypedText), so
  // that what the click's check does to the row starts from the value the
  // user sees; refused, the click does nothing more (its outcome names the
  // field in `refusedField`). Then a check box stores its state, an
  // indicator nothing, a radio button clears its group and stores it; then
  // the cell check.
  EntryOutcome ClickButton(int32_t field, bool checked);
  // The field that gets the focus at the start: the first check box, radio
  // button that is on, or edit that can be typed into; -1 when none.
  int32_t StartField() const;
  // Text and background colour of a field's edit (Windows RGB words).
  void FieldColours(int32_t field, uint32_t& text, uint32_t& background) const;
  // Whether a bottom-row button is there and enabled for the flags.
  bool ButtonEnabled(int32_t id) const;
  // A closing button: cancel ends at once; the others end only when the
  // closing check lets the form go.
  FormPress Press(int32_t id);

 private:
  EntryOutcome Check(int32_t field);

  MaskRecord& mask_;
  int32_t flags_;
  DisplayUnit units_[kMaskSlots];
  // The edits' texts changed and not yet taken; set while pending.
  std::string typed_[kMaskSlots];
  bool pending_[kMaskSlots] = {};
};

// ---- labels and layout ----------------------------------------------------------

// A label with its unit symbol put in place of "[§UDM]" (any case), split:
// the text before the first "[§" (empty without one), and the text after the
// first "]" behind it (without "[§": after the first "]"), or the whole
// label when there is no such "]".
struct LabelParts {
  std::string left;
  std::string right;
};
LabelParts SplitFieldLabel(std::string label, std::string_view symbol);

// The widths the labels and fields need, from the width and height of the
// text "0" in the dialog's font.
struct FormMeasure {
  int32_t width = 0;
  int32_t labelWidth = 0;
  int32_t headerHeight = 0;
};
FormMeasure MeasureFields(const FormModel& form, int32_t w0, int32_t h0);

// Sizes the window measured: the average character width of the control
// font, the text "0", and the hidden sample controls of the template.
struct FormMetrics {
  int32_t averageCharWidth = 0;
  int32_t editMargins = 0;   // an edit's frame and inner margins, both sides together
  int32_t w0 = 0;
  int32_t h0 = 0;
  int32_t editHeight = 0;
  int32_t labelOffset = 0;   // the sample label's top below the sample edit's
  int32_t labelHeight = 0;
  int32_t checkHeight = 0;
  int32_t checkLeft = 0;
  int32_t rowGap = 0;        // first radio's top minus the check box's bottom
  int32_t radioGap = 0;      // further radio's top minus the first radio's bottom
  int32_t headerLeft = 0;
  int32_t headerTop = 0;
  int32_t minimumWidth = 0;  // 4 back buttons, the help line's margins and 24
};

enum class PlacedKind { kLeftLabel, kUnitText, kEdit, kCheckBox, kIndicator, kRadioFirst, kRadioNext };

struct PlacedControl {
  int32_t id = 0;
  int32_t field = 0;
  PlacedKind kind = PlacedKind::kEdit;
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::string text;
  bool rightAligned = false;
  bool disabled = false;
  bool tabStop = true;
  int32_t limit = -1;  // characters an edit takes; -1 no limit
};

struct FormLayout {
  int32_t width = 0;
  int32_t y = 0;  // the bottom of the last row
  bool header = false;
  int32_t headerX = 0, headerY = 0, headerWidth = 0, headerHeight = 0;
  std::string headerText;  // each line followed by "\r\n"
  std::vector<PlacedControl> controls;
};
FormLayout LayoutControls(const FormModel& form, const FormMetrics& metrics);

// The help line and the buttons below the fields; s(n) is n pixels at the
// display scale (per cent of 96 dots per inch).
int32_t ScaledPixels(int32_t n, int32_t scale);
int32_t HelpLineWidth(int32_t width, int32_t helpLeft, int32_t scale);

struct PlacedButton {
  int32_t id = 0;
  bool enabled = true;
  int32_t x = 0, y = 0, width = 0, height = 0;
};
struct FormFooter {
  int32_t helpX = 0, helpY = 0, helpWidth = 0, helpHeight = 0;
  std::vector<PlacedButton> buttons;
  int32_t clientHeight = 0;
};
// helpTextHeight: the tallest help text word-wrapped in the help line's width.
FormFooter PlaceFooter(int32_t flags, int32_t width, int32_t y, int32_t rowGap, int32_t helpLeft,
                       int32_t helpTextHeight, int32_t scale, int32_t buttonWidth, int32_t buttonHeight);

}  // namespace ek
