/*
 * Turns a mask record into an input form: it places fields and buttons, shows the stored cells as
 * text, and brings typed text, clicks and button presses back into row 1 of the record. LoadUnits
 * supplies the factors, symbols and formats that text conversion and layout read, so it has to run
 * before them. Typed text waits in typed_ and pending_ until TakeTypedText stores it, which a
 * click and the confirming buttons do before they act. The mask's own checks are called through
 * the seams, and their answers go back to the dialog as outcome values.
 */
#include "shell/core/form_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "input/mask_callbacks.h"
#include "resources/string_ids.h"
#include "shell/core/message_boxes.h"
#include "shell/core/seams.h"
#include "store/ansi_text.h"
#include "store/caption_text.h"
#include "store/units_core.h"

namespace ek {
namespace {

}  // namespace

// A kind without a case here becomes an edit field, so a new sort of control that is not added
// here is laid out as one.
FieldControl ControlOfKind(int32_t kind) {
  switch (kind) {
    case kStyleCheckBox: return FieldControl::kCheckBox;
    case kStyleThreeState: return FieldControl::kIndicator;
    case kStyleRadioFirst: return FieldControl::kRadioFirst;
    case kStyleRadioNext: return FieldControl::kRadioNext;
    default: return FieldControl::kEdit;
  }
}

// Fields of these two ranges show their value in the display format only, and StartField passes
// over their edit boxes. Only the second range marks the edit box as disabled in the layout.
bool IsReadOnlyKind(int32_t kind) { return kind >= 200 && kind <= 299; }
bool IsDisabledKind(int32_t kind) { return kind >= 300 && kind <= 399; }

// Each entry holds the id, whether the button is enabled, and its centre as a fraction, taken
// along the help line when the last value is true and of the whole width otherwise. The printer
// and update flags win over kShowSingle. Odd numerators over 6 put three buttons in the middle of
// equal thirds: on a help line of 600 they centre at 100, 300 and 500 from its left end.
std::vector<FormButton> FormButtons(int32_t flags) {
  if ((flags & (kShowPrinter | kShowUpdate)) != 0) {
    return {{kFormExtraOk, true, 1, 6, true}, {kFormExtraCancel, true, 3, 6, true}, {kFormExtra, true, 5, 6, true}};
  }
  if ((flags & kShowSingle) == 0) {
    return {{kFormBack, (flags & kShowBack) != 0, 1, 8, true},
            {kFormNext, (flags & kShowNext) != 0, 3, 8, true},
            {kFormFinish, (flags & kShowFinish) != 0, 5, 8, true},
            {kFormWizardCancel, true, 7, 8, true}};
  }
  return {{kFormOk, true, 1, 3, false}, {kFormCancel, true, 2, 3, false}};
}

std::string FormButtonCaption(int32_t id, int32_t flags) {
  switch (id) {
    case kFormOk:
    case kFormExtraOk: return LoadText(kStrOk);
    case kFormCancel:
    case kFormWizardCancel:
    case kFormExtraCancel: return LoadText(kStrCancel);
    case kFormBack: return LoadText(kStrBack);
    case kFormNext: return LoadText(kStrNext);
    case kFormFinish: return LoadText(kStrFinish);
    // One id serves two jobs; Press tests the same flag to choose between the update and the print
    // setup, so caption and action have to change together.
    case kFormExtra: return (flags & kShowUpdate) != 0 ? LoadText(kStrUpdateButton) : LoadText(29423);
    default: return {};
  }
}

FormModel::FormModel(MaskRecord& mask, int32_t flags) : mask_(mask), flags_(flags) {}

// Bounds the record's count for the field loops and index tests: a negative count gives no fields,
// a large one stops at kMaskSlots.
int32_t FormModel::FieldCount() const { return std::clamp(mask_.fieldCount, 0, kMaskSlots); }

// An edit kind with no bytes is a bare label: the layout places its texts but no edit box. The
// index is not checked here and must lie below FieldCount().
bool FormModel::HasEdit(int32_t field) const { return Control(field) == FieldControl::kEdit && mask_.bytes[field] > 0; }

void FormModel::LoadUnits() {
  for (int32_t i = 0; i < FieldCount(); ++i) {
    DisplayUnit& u = units_[i];
    // Set before the call, so that a call which gives no factor leaves 1.0 and not the factor of
    // an earlier load.
    u.factor = 1.0;
    seam::FormUnitConversion(mask_.units[i], u.factor, u.symbol, u.format, GetUnitConversion);
  }
}

std::byte* FormModel::FieldAddress(int32_t field) const {
  if (field < 0 || field >= FieldCount()) return nullptr;
  // Cells are counted from 1 and fields from 0, hence field + 1; the form works on row 1 alone.
  return MaskCell(mask_, 1, field + 1);
}

std::string FormModel::GetFieldText(int32_t field) const {
  if (field < 0 || field >= FieldCount()) return {};
  // A field the user types into shows a text that reads back as its value;
  // one that only shows a value keeps to its format.
  const bool typed = !IsReadOnlyKind(Kind(field)) && !IsDisabledKind(Kind(field));
  return FieldValueText(FieldAddress(field), mask_.storage[field], mask_.bytes[field], Conversion(field),
                        units_[field].format, typed);
}

std::vector<std::string> FormModel::FieldTextForms(int32_t field) const {
  if (field < 0 || field >= FieldCount()) return {};
  const bool typed = !IsReadOnlyKind(Kind(field)) && !IsDisabledKind(Kind(field));
  return CellTextForms(FieldAddress(field), mask_.storage[field], mask_.bytes[field], Conversion(field),
                       units_[field].format, typed);
}

FieldConversion FormModel::Conversion(int32_t field) const {
  // Showing and storing both take their conversion from here, so a typed value goes back by the
  // factor it was shown with.
  return ConversionOf(mask_.units[field], units_[field].factor);
}

double FormModel::ToInternalValue(int32_t field, double value) const { return Conversion(field).ToStored(value); }

// Checks the cell as it stands, so a new value must be stored before the call. Code 0 accepts;
// ParseFieldText treats 1 as a refusal and lets a value with another code stay.
EntryOutcome FormModel::Check(int32_t field) {
  EntryOutcome out;
  int32_t code = 0;
  seam::FormCellCheck(mask_, 1, field + 1, code, InputCellCheck);
  out.check = code;
  out.accepted = code == 0;
  return out;
}

// Stores first and checks afterwards, because the check looks at the record and not at the text;
// the snapshot is what makes a refusal reversible. Without a cell or a row nothing is stored and
// errorPosition is -1.
EntryOutcome FormModel::ParseFieldText(int32_t field, std::string_view text, bool quiet) {
  EntryOutcome refused;
  std::byte* cell = FieldAddress(field);
  if (cell == nullptr || mask_.rowCount < 1) {
    refused.errorPosition = -1;
    return refused;
  }
  // The text the field shows, taken again, stores nothing: the value stays
  // as it is stored, whatever the display format hides of it.
  if (const std::string shown = GetFieldText(field); !shown.empty() && text == shown) {
    // The check runs although nothing was stored, so an unchanged text can still be refused and,
    // if it was pending, stays so.
    const EntryOutcome out = Check(field);
    if (out.check != 1) pending_[field] = false;
    return out;
  }
  const int32_t kind = mask_.storage[field];
  const int32_t bytes = mask_.bytes[field];
  // What the cell holds until the check takes the new value.
  const CellSnapshot before(cell, bytes);
  if (IsTextKind(kind)) {
    StoreTypedText(cell, kind, bytes, text);
  } else {
    const NumberEntry entry = StoreTypedNumber(cell, kind, bytes, text, Conversion(field));
    // A text that gives no number leaves the pending flag alone, which is how TakeTypedText
    // notices it. quiet drops the message only; the error position is returned either way.
    if (!entry.Stored()) {
      if (!quiet) ShowEntryFault(entry, kStrEnterNumber);
      refused.errorPosition = entry.errorPosition;
      return refused;
    }
  }
  EntryOutcome out = Check(field);
  // A value the check refuses is taken out again: the field keeps the value
  // it had until one that is accepted is typed.
  if (out.check == 1) {
    before.Restore();
  } else {
    pending_[field] = false;  // taken
  }
  return out;
}

// Only remembers the text; the cell keeps its old value until ParseFieldText takes the new one.
void FormModel::NoteTyped(int32_t field, std::string text) {
  if (field < 0 || field >= FieldCount()) return;
  typed_[field] = std::move(text);
  pending_[field] = true;
}

// Clearing the flags is enough: TakeTypedText reads a text only while its flag is set.
void FormModel::ForgetTyped() {
  for (bool& p : pending_) p = false;
}

bool FormModel::HasTyped(int32_t field) const { return field >= 0 && field < kMaskSlots && pending_[field]; }

// Takes the waiting texts in field order and returns the first field refused, or -1 when none is.
// With 0, 2 and 5 pending and 2 refused, 0 is already stored, 2 is returned and 5 still waits.
// rebuild is set but not cleared here, so the caller has to start it at false.
int32_t FormModel::TakeTypedText(bool& rebuild) {
  for (int32_t f = 0; f < FieldCount(); ++f) {
    if (!pending_[f]) continue;
    // Stored and not refused by the check (a check that has the form
    // rebuilt took it as well) it is no longer pending; else it stays.
    if (ParseFieldText(f, typed_[f]).Rebuild()) rebuild = true;
    if (pending_[f]) return f;
  }
  return -1;
}

// A cell of fewer than four bytes gives 0 instead of a read past its end; StartField then takes
// such a radio button as not chosen.
int32_t FormModel::Value32(int32_t field) const {
  const std::byte* cell = FieldAddress(field);
  if (cell == nullptr || mask_.bytes[field] < 4) return 0;
  return ReadBytes<int32_t>(cell);
}

// The early outcome, none, also carries what taking the typed text brought about. Its typedRebuild
// is copied into the final outcome, or a rebuild called for by that text would be lost behind the
// click's own check.
EntryOutcome FormModel::ClickButton(int32_t field, bool checked) {
  EntryOutcome none;
  if (field < 0 || field >= FieldCount() || mask_.rowCount < 1) return none;
  // What the user typed and has not yet left is taken before the click
  // acts on the row; a text refused stops the click.
  const int32_t refused = TakeTypedText(none.typedRebuild);
  if (refused >= 0) {
    none.refusedField = refused;
    return none;
  }
  auto store = [&](int32_t f, int32_t value) {
    std::byte* cell = FieldAddress(f);
    if (cell != nullptr && mask_.bytes[f] >= 4) WriteBytes(cell, value);
  };
  switch (Control(field)) {
    case FieldControl::kCheckBox: store(field, checked ? 1 : 0); break;
    // The click changes no value here, but the check below still runs when the cell has four
    // bytes.
    case FieldControl::kIndicator: break;
    case FieldControl::kRadioFirst:
    case FieldControl::kRadioNext: {
      // A group is a first button and the next buttons directly after it. With the first at 3 and
      // the next ones at 4 and 5, a click on 5 clears 3 to 5 and then sets 5, so no earlier choice
      // stays set beside the new one.
      int32_t first = field;
      while (first > 0 && Kind(first) != kStyleRadioFirst) --first;
      int32_t last = field;
      while (last + 1 < FieldCount() && Kind(last + 1) == kStyleRadioNext) ++last;
      for (int32_t f = first; f <= last; ++f) store(f, 0);
      store(field, checked ? 1 : 0);
      break;
    }
    default: return none;
  }
  if (FieldAddress(field) == nullptr || mask_.bytes[field] < 4) return none;
  // Unlike a typed value, the clicked one stays stored whatever the check answers; the caller
  // learns the code from the outcome.
  EntryOutcome outcome = Check(field);
  outcome.typedRebuild = none.typedRebuild;
  return outcome;
}

// Picks the field that gets the focus first. A radio button counts only when it is the chosen one,
// so the focus enters a group at its current choice and passes over a group with none. The result
// is -1 when no field qualifies.
int32_t FormModel::StartField() const {
  for (int32_t i = 0; i < FieldCount(); ++i) {
    switch (Control(i)) {
      case FieldControl::kCheckBox: return i;
      case FieldControl::kRadioFirst:
      case FieldControl::kRadioNext:
        if (Value32(i) != 0) return i;
        break;
      case FieldControl::kEdit:
        if (HasEdit(i) && !IsReadOnlyKind(Kind(i)) && !IsDisabledKind(Kind(i))) return i;
        break;
      default: break;
    }
  }
  return -1;
}

void FormModel::FieldColours(int32_t field, uint32_t& text, uint32_t& background) const {
  // Black on white is set first, so the colours are defined even when the record has no row and
  // the mask is not asked.
  text = kColourBlack;
  background = kColourWhite;
  if (mask_.rowCount < 1) return;
  seam::FormCellColor(mask_, 1, field + 1, text, background, InputCellColor);
}

bool FormModel::ButtonEnabled(int32_t id) const {
  for (const FormButton& b : FormButtons(flags_)) {
    if (b.id == id) return b.enabled;
  }
  // An id outside the button set of these flags counts as disabled, so Press ignores it.
  return false;
}

// Cancel ends the form at once, with no typed text taken and no closing check. The confirming
// buttons only note their code at first: it becomes endCode after the typed texts are in and the
// mask's control has not asked to keep the form open.
FormPress FormModel::Press(int32_t id) {
  FormPress press;
  if (!ButtonEnabled(id)) return press;
  int32_t code = 0;
  switch (id) {
    case kFormCancel:
    case kFormWizardCancel:
    case kFormExtraCancel: press.endCode = kDlgCancel; return press;
    case kFormOk:
    case kFormExtraOk: code = kDlgOk; break;
    case kFormBack: code = kDlgBack; break;
    case kFormNext: code = kDlgNext; break;
    case kFormFinish: code = kDlgFinish; break;
    case kFormExtra:
      if ((flags_ & kShowUpdate) == 0) {
        // Returns before the typed texts are taken: they stay pending, and with no end code the
        // form is not closed.
        press.printSetup = true;
        return press;
      }
      code = kDlgFormUpdate;
      break;
    default: return press;
  }
  // A text typed and not yet taken goes in before the closing check.
  if (const int32_t refused = TakeTypedText(press.rebuild); refused >= 0) {
    press.focusField = refused;
    return press;
  }
  int32_t keepOpen = 0;
  seam::FormControl(mask_, keepOpen, InputControl);
  if (keepOpen == 0) {
    press.endCode = code;
  } else if (const ControlFaultCell fault = ControlFault(); fault.row == 1 && fault.field >= 1 &&
                                                            fault.field <= FieldCount()) {
    // The fault cell counts from 1: field 3 of the fault puts the focus on field 2 here. A fault
    // on another row or outside the fields moves no focus.
    press.focusField = fault.field - 1;
  }
  return press;
}

// ---- labels and layout ----------------------------------------------------------

LabelParts SplitFieldLabel(std::string label, std::string_view symbol) {
  // The unit mark opens with the same two characters as the mark searched for below, so it has to
  // be replaced first or the label would be split at the unit.
  ReplaceText(label, "[\xA7UDM]", symbol, 1);
  LabelParts parts;
  // "Base [§1] cm" splits into "Base " and " cm", the texts on either side of the edit box. A
  // label without brackets goes whole to the right part.
  const size_t mark = label.find("[\xA7");
  const size_t close = label.find(']', mark == std::string::npos ? 0 : mark);
  if (mark != std::string::npos) parts.left = label.substr(0, mark);
  parts.right = close == std::string::npos ? label : label.substr(close + 1);
  return parts;
}

namespace {
int32_t Length(const std::string& s) { return static_cast<int32_t>(s.size()); }
}  // namespace

// Widths are estimated as character counts times w0. The widest left part and the widest rest may
// come from different fields, because all edit boxes start in one column. With w0 = 8, a left part
// of 10 characters needs 96, a field of 12 with 3 after it needs 136, and the width is 96 + 136 +
// 24 = 256.
FormMeasure MeasureFields(const FormModel& form, int32_t w0, int32_t h0) {
  const MaskRecord& m = form.Mask();
  FormMeasure out;
  out.headerHeight = std::clamp(m.headerCount, 0, kMaskSlots) * h0 + 4;
  int32_t checkNeed = 0;
  int32_t restNeed = 0;
  for (int32_t i = 0; i < form.FieldCount(); ++i) {
    if (m.widths[i] <= 0) continue;
    const std::string label = LoadText(m.labelIds[i]);
    // Measured as one text across the form, so a long label here does not widen the label column.
    if (m.styles[i] >= 500 && m.styles[i] <= 599) {
      checkNeed = std::max(checkNeed, (Length(label) + 3) * w0);
      continue;
    }
    const LabelParts parts = SplitFieldLabel(label, form.Unit(i).symbol);
    out.labelWidth = std::max(out.labelWidth, (Length(parts.left) + 2) * w0);
    restNeed = std::max(restNeed, (m.widths[i] + Length(parts.right) + 2) * w0);
  }
  out.width = std::max(out.labelWidth + restNeed, checkNeed) + 24;
  return out;
}

// y runs down the form as the lower edge of what has been placed: every control row adds its gap
// and its height, and the final value goes out as out.y, below which the footer has room.
FormLayout LayoutControls(const FormModel& form, const FormMetrics& k) {
  const MaskRecord& m = form.Mask();
  const FormMeasure measure = MeasureFields(form, k.w0, k.h0);
  FormLayout out;
  out.width = std::max(measure.width, k.minimumWidth);
  const int32_t width = out.width;
  int32_t y = 0;
  const int32_t headers = std::clamp(m.headerCount, 0, kMaskSlots);
  if (headers > 0) {
    out.header = true;
    out.headerX = k.headerLeft;
    out.headerY = k.headerTop;
    // Leaves headerLeft free on the left and twice that on the right.
    out.headerWidth = width - 3 * k.headerLeft;
    out.headerHeight = measure.headerHeight;
    for (int32_t h = 0; h < headers; ++h) out.headerText += LoadText(m.headerIds[h]) + "\r\n";
    y = out.headerY + out.headerHeight;
  }
  for (int32_t i = 0; i < form.FieldCount(); ++i) {
    const int32_t kind = m.styles[i];
    const FieldControl control = ControlOfKind(kind);
    PlacedControl c;
    c.field = i;
    switch (control) {
      case FieldControl::kCheckBox:
      case FieldControl::kIndicator:
      case FieldControl::kRadioFirst:
      case FieldControl::kRadioNext: {
        const bool radio = control == FieldControl::kRadioFirst || control == FieldControl::kRadioNext;
        const int32_t gap = control == FieldControl::kRadioNext ? k.radioGap : k.rowGap;
        // Ids are a base for the sort of control plus the field index, so the bases must lie far
        // enough apart for no two sums to meet.
        c.id = (radio ? kFormRadioId : kFormCheckId) + i;
        c.kind = control == FieldControl::kCheckBox    ? PlacedKind::kCheckBox
                 : control == FieldControl::kIndicator ? PlacedKind::kIndicator
                 : control == FieldControl::kRadioFirst ? PlacedKind::kRadioFirst
                                                        : PlacedKind::kRadioNext;
        c.x = k.checkLeft;
        c.y = y + gap;
        c.width = width - 2 * k.checkLeft;
        c.height = k.checkHeight;
        c.text = LoadText(m.labelIds[i]);
        out.controls.push_back(c);
        y += gap + k.checkHeight;
        break;
      }
      case FieldControl::kEdit: {
        const LabelParts parts = SplitFieldLabel(LoadText(m.labelIds[i]), form.Unit(i).symbol);
        const int32_t top = y + k.rowGap;
        // y moves on once for the whole row; top keeps the upper edge that the label, unit text
        // and edit box share.
        y += k.rowGap + k.editHeight;
        PlacedControl label;
        label.id = kFormLabelId + i;
        label.field = i;
        label.kind = PlacedKind::kLeftLabel;
        label.x = 12;
        label.y = top + k.labelOffset;
        label.height = k.labelHeight;
        label.text = parts.left;
        // With a width, the label column ends exactly at editX, so the right-aligned text stands
        // against the edit box. Without one, the label runs over the form less 12 on either side:
        // 376 of 400.
        if (m.widths[i] > 0) {
          label.width = measure.labelWidth;
          label.rightAligned = true;
        } else {
          label.width = width - 12 - label.x;
        }
        out.controls.push_back(label);
        const int32_t editX = measure.labelWidth + 12;
        const int32_t editWidth = m.widths[i] > 0 ? m.widths[i] * k.averageCharWidth + k.editMargins : 0;
        if (!parts.right.empty()) {
          PlacedControl unit;
          unit.id = kFormUnitTextId + i;
          unit.field = i;
          unit.kind = PlacedKind::kUnitText;
          unit.x = editX + editWidth + 1;
          unit.y = top + k.labelOffset;
          unit.width = width - 12 - unit.x;
          unit.height = k.labelHeight;
          unit.text = parts.right;
          out.controls.push_back(unit);
        }
        // Bytes decide whether there is an edit box, not the width: a field with bytes but no
        // width gets one of zero width, outside the tab order.
        if (m.bytes[i] > 0) {
          c.id = kFormEditId + i;
          c.kind = PlacedKind::kEdit;
          c.x = editX;
          c.y = top;
          c.width = editWidth;
          c.height = k.editHeight;
          c.disabled = IsDisabledKind(kind);
          c.tabStop = m.widths[i] > 0;
          // Only text is limited by its cell; a number is converted before it is stored, so its
          // byte count says nothing about the characters typed.
          if (IsTextKind(m.storage[i])) c.limit = TextFieldCharacters(m.storage[i], m.bytes[i]);
          out.controls.push_back(c);
        }
        break;
      }
    }
  }
  out.y = y;
  return out;
}

int32_t ScaledPixels(int32_t n, int32_t scale) {
  // scale is a percentage, and halves round away from zero: 10 at 125 is 12.5 and gives 13.
  return static_cast<int32_t>(std::lround(static_cast<double>(n) * scale / 100.0));
}

int32_t HelpLineWidth(int32_t width, int32_t helpLeft, int32_t scale) {
  return width - 2 * helpLeft + ScaledPixels(1, scale);
}

FormFooter PlaceFooter(int32_t flags, int32_t width, int32_t y, int32_t rowGap, int32_t helpLeft,
                       int32_t helpTextHeight, int32_t scale, int32_t buttonWidth, int32_t buttonHeight) {
  FormFooter out;
  out.helpX = helpLeft;
  out.helpY = y + rowGap;
  out.helpWidth = HelpLineWidth(width, helpLeft, scale);
  // Keeps at least one scaled pixel of text height when there is no help text.
  out.helpHeight = std::max(helpTextHeight, ScaledPixels(1, scale)) + ScaledPixels(4, scale);
  const int32_t top = out.helpY + out.helpHeight + rowGap;
  for (const FormButton& b : FormButtons(flags)) {
    // Multiplies before it divides, since 1 / 8 alone would be 0 in integers. With the help line
    // at 10 and 600 wide, the first of four buttons centres at 85, and at 80 wide it starts at 45.
    const int32_t centre = b.alongHelpLine ? out.helpX + out.helpWidth * b.numerator / b.denominator
                                           : width * b.numerator / b.denominator;
    out.buttons.push_back({b.id, b.enabled, centre - buttonWidth / 2, top, buttonWidth, buttonHeight});
  }
  // The two margins are rounded one by one: at 112 they give 11 + 4 = 15, where 14 scaled at once
  // would give 16.
  out.clientHeight = top + buttonHeight + rowGap + ScaledPixels(10, scale) + ScaledPixels(4, scale);
  return out;
}

}  // namespace ek
