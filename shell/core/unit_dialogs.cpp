/*
 * Holds the state behind the dialogs that choose units of measure, without any window code. Open
 * loads a unit's record into plain fields, Controls hands them out as texts and numbers, Read
 * takes the edits back, and Ok checks the factor and stores the record. The length, force and
 * derived models share this cycle and supply their own built-in units and preview texts; the angle
 * model has a cycle of its own. Since derived units depend on the others, storing a length, force
 * or angle unit ends with RecomputeDefinedUnits, which has to come after the store.
 */
#include "shell/core/unit_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/ansi_text.h"
#include "store/caption_text.h"
#include "store/number_text.h"
#include "store/shared_values.h"
#include "store/typed_values.h"
#include "store/units.h"
#include "store/units_core.h"

namespace ek {
namespace {

// What the record's symbol and name fields keep with their terminating zero.
constexpr int32_t kSymbolUnits = 16;
constexpr int32_t kNameUnits = 32;
// One less than the field, so that a text cut to this length still fits with its zero.
constexpr int32_t kAbbreviationChars = kSymbolUnits - 1;
constexpr int32_t kNameChars = kNameUnits - 1;

struct BuiltInUnit {
  double factor;
  int32_t nameId;
  int32_t abbreviationId;
};

constexpr BuiltInUnit kLengthUnits[4] = {
    {1.0, 20229, 20233}, {0.01, 20230, 20234}, {0.001, 20231, 20235}, {0.0254, 20232, 20236}};
// The first index is the system, the second the choice within it. The user's own unit has no
// entry, so ApplyBuiltIn must not be called for it.
constexpr BuiltInUnit kForceUnits[2][2] = {{{1.0, 20238, 20242}, {1000.0, 20239, 20243}},
                                           {{1.0, 20240, 20244}, {1000.0, 20241, 20245}}};
// Preview divides an angle by these: a full turn, 6.283185, gives 6.283185, 360 and 400 for the
// three choices.
constexpr double kAngleFactors[AngleUnitModel::kChoices] = {1.0, 0.01745329251994329, 0.01570796326794896};
constexpr double kFullTurn = 6.283185307179584;

// Caption text and name of each derived group.
struct DerivedTexts {
  int32_t group;
  int32_t captionId;
  int32_t nameId;
};
constexpr DerivedTexts kDerived[] = {{1001, 20430, 20270}, {1101, 20432, 20272}, {1102, 20433, 20273},
                                     {1103, 20434, 20274}, {1104, 20435, 20275}, {1105, 20436, 20276},
                                     {1401, 20437, 20277}, {1403, 20439, 20279}, {1406, 20442, 20282},
                                     {1410, 20446, 20286}};

// Returns nullptr for a group outside the table; Serves answers by that, and the caption and name
// then fall back to an empty text.
const DerivedTexts* DerivedOf(int32_t group) {
  for (const DerivedTexts& d : kDerived) {
    if (d.group == group) return &d;
  }
  return nullptr;
}

// Every "%s" of the template in turn gets the next text (texts put in are
// not looked at again).
std::string FillTemplate(std::string_view templ, std::initializer_list<std::string_view> texts) {
  std::string out;
  auto next = texts.begin();
  for (size_t i = 0; i < templ.size(); ++i) {
    // Once the texts run out, a further "%s" is copied as it stands.
    if (templ[i] == '%' && i + 1 < templ.size() && templ[i + 1] == 's' && next != texts.end()) {
      out += *next++;
      ++i;
    } else {
      out += templ[i];
    }
  }
  return out;
}

std::string Cut(std::string text, int32_t chars) {
  if (text.size() > static_cast<size_t>(chars)) text.resize(static_cast<size_t>(chars));
  return text;
}

std::string RecordText(const char16_t* text, int32_t length, int32_t capacity) {
  std::string out;
  // The length comes from the record as a signed byte, so a negative one or one beyond the field
  // is brought into range before anything is read.
  WideToAnsiTrimmed(text, out, std::clamp(length, 0, capacity));
  return out;
}

void PutRecordText(char16_t* field, int8_t& length, const std::string& text, int32_t capacity) {
  // The conversion stops at its terminating zero, so without this the tail of a longer old text
  // would stay in the record.
  std::fill(field, field + capacity, u'\0');
  AnsiToWideBounded(field, text, length, capacity);
}

// A factor a unit can have: above 0 and finite.
bool GoodFactor(double f) { return f > 0.0 && std::isfinite(f); }

}  // namespace

void StoreUnitRecord(const UnitRecord& record, int32_t group) {
  // Aligned for 8-byte values and zeroed, so that a byte the conversion does not write is stored
  // as 0 and not as stack contents.
  alignas(8) unsigned char buffer[sizeof(UnitRecord)] = {};
  UnitRecordToExchange(record, group, buffer);
  StoreValueGV(buffer, group);
}

void RecomputeDefinedUnits() {
  const std::vector<int32_t> groups = DerivedUnitGroupList();
  for (int32_t group : groups) {
    UnitRecord record = LoadUnitRecord(group);
    // A record choice of 2 is the unit computed from the other units, the second choice of
    // DerivedUnitModel. Records with another choice keep their factor and symbol.
    if (record.choice != 2) continue;
    double factor = record.factor;
    std::string symbol;
    ComputeDefinedUnit(group, factor, symbol);
    // The reports read the record's factor: it goes with the symbol.
    record.factor = factor;
    PutRecordText(record.symbol, record.symbolLength, symbol, kSymbolUnits);
    StoreUnitRecord(record, group);
  }
}

// The ids do not run on from zero: 0 digits is 1124, but 1 is 1136 and 8 is 1143. Values beyond 8
// give the last radio.
int32_t DigitRadioId(int32_t digits) { return digits <= 0 ? 1124 : 1135 + std::min(digits, 8); }

bool ParseDialogReal(std::string_view text, double& value) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // The number has to reach the end of the trimmed text, so "1.5m" is refused and not read as 1.5.
  if (text.empty() || ScanDecimalReal(text) != text.size()) return false;
  return DecimalRealValue(text, value);
}

std::string DialogRealText(double value) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.15g", value);
  // snprintf returns the length the full text would need, which may exceed the buffer; the minimum
  // keeps the copy inside it.
  return n < 0 ? std::string() : std::string(buffer, std::min(static_cast<size_t>(n), sizeof buffer - 1));
}

std::string FormatPreviewNumber(double v, int32_t plus, int32_t format, int32_t digits, bool alternate) {
  // Large enough for the longest fixed text: the greatest double with 8 decimals takes 318
  // characters, 319 with its sign.
  char b[512];
  const size_t s = sizeof b;
  const int p = std::clamp(digits, 0, 8);
  int n = 0;
  if (format == 0) {
    n = plus != 0 ? std::snprintf(b, s, "%+.*f", p, v) : std::snprintf(b, s, "%.*f", p, v);
  } else if (format == 1) {
    n = plus != 0 ? std::snprintf(b, s, "%+.*e", p, v) : std::snprintf(b, s, "%.*e", p, v);
  } else if (alternate) {
    // The "#" keeps trailing zeros: with 3 digits, 1 shows as "1.00", while the plain form below
    // shows "1".
    n = plus != 0 ? std::snprintf(b, s, "%#+.*g", p, v) : std::snprintf(b, s, "%#.*g", p, v);
  } else {
    n = plus != 0 ? std::snprintf(b, s, "%+.*g", p, v) : std::snprintf(b, s, "%.*g", p, v);
  }
  return n < 0 ? std::string() : std::string(b, std::min(static_cast<size_t>(n), s - 1));
}

// ---- the common cycle -----------------------------------------------------------

void UnitChoiceModel::Open() {
  record = LoadUnitRecord(group_);
  previewTemplate = PreviewTemplateText();
  digits = std::clamp<int32_t>(record.digits, 0, 8);
  // The record counts the formats from 1 and the radios from 0, so an unset 0 arrives here as -1
  // and is caught by the next line.
  format = record.format - 1;
  if (format < 0 || format > 2) format = 2;  // what the conversions make of any other mode
  TakeChoice(record.choice);
  plus = record.flags & 1;
  // The user's values start from the record even when a built-in unit is chosen, so switching to
  // the user's unit begins with what was stored. They must be filled before ApplyChoice, which may
  // copy them.
  userFactor = record.factor;
  userName = Cut(RecordText(record.name, record.nameLength, kNameUnits), kNameChars);
  userAbbreviation = Cut(RecordText(record.symbol, record.symbolLength, kSymbolUnits), kAbbreviationChars);
  ApplyChoice();
}

void UnitChoiceModel::TakeChoice(int32_t recordChoice) {
  // A choice no radio shows (a units file written elsewhere) is the user's
  // unit, with the record's factor, name and symbol.
  const int32_t c = recordChoice - 1;
  // The last choice stands for the user's unit: with 5 choices, a record choice of 9 gives c = 8
  // and so index 4, and a record choice of 0 gives 4 as well.
  choice = c >= 0 && c < ChoiceCount() ? c : ChoiceCount() - 1;
}

void UnitChoiceModel::ApplyChoice() {
  // Leaves the user's saved values untouched when a built-in unit is applied, so they can be
  // brought back later.
  if (UserChosen()) {
    factor = userFactor;
    name = userName;
    abbreviation = userAbbreviation;
  } else {
    ApplyBuiltIn(CurrentChoice());
  }
  abbreviation = Cut(abbreviation, kAbbreviationChars);
  name = Cut(name, kNameChars);
}

void UnitChoiceModel::SaveUserValues() {
  userFactor = factor;
  userName = name;
  userAbbreviation = abbreviation;
}

UnitControls UnitChoiceModel::Controls() const {
  UnitControls c;
  c.name = name;
  c.abbreviation = abbreviation;
  c.factor = DialogRealText(factor);
  c.choice = CurrentChoice();
  c.format = format;
  c.digits = digits;
  c.plus = plus;
  return c;
}

bool UnitChoiceModel::Read(const UnitControls& c, int32_t& failedId) {
  // Parsed into a local copy before any field changes, so a factor that cannot be read leaves the
  // whole model as it was. The choice in the controls is not read here; it changes through Choose.
  double f = factor;
  // Only an edit that can be typed into changes its value.
  if (Writable(kUnitFactor) && !ParseDialogReal(c.factor, f)) {
    failedId = kUnitFactor;
    return false;
  }
  factor = f;
  if (Writable(kUnitName)) name = Cut(c.name, kNameChars);
  if (Writable(kUnitAbbreviation)) abbreviation = Cut(c.abbreviation, kAbbreviationChars);
  format = std::clamp(c.format, 0, 2);
  digits = std::clamp(c.digits, 0, 8);
  plus = c.plus != 0 ? 1 : 0;
  return true;
}

void UnitChoiceModel::Choose(int32_t c) {
  // Choosing the current unit again must do nothing: for the user's unit, ApplyChoice would put
  // the older saved values over what Read has just taken.
  if (c < 0 || c >= ChoiceCount() || c == CurrentChoice()) return;
  // Saved before the choice moves, because UserChosen speaks of the current choice.
  if (UserChosen()) SaveUserValues();
  SetCurrentChoice(c);
  ApplyChoice();
}

std::string PreviewConversionNumber(double v, int32_t plus, int32_t format, int32_t digits, bool alternate) {
  if (format != 0) return FormatPreviewNumber(v, plus, format, digits, alternate);
  const int32_t p = std::clamp(digits, 0, 8);
  // The 1 is the fixed format in the record's numbering, which is one above the radio's 0 tested
  // in the first line.
  return TypedRealText(v, BuildUnitFormat(plus, 1, p), std::max(p, 1));
}

std::string UnitChoiceModel::Preview() const {
  const double f = PreviewFactor();
  // Tested before the division below; a factor of 0 shows a message text in place of the preview.
  if (!GoodFactor(f)) return LoadText(kStrPreviewBadFactor);
  const bool keep = KeepsTrailingZeros();
  // The preview shows the relation both ways: for a factor of 0.01, the number 1 and its inverse
  // 100.
  return PreviewFromNumbers(FormatPreviewNumber(1.0, plus, format, digits, keep),
                            PreviewConversionNumber(1.0 / f, plus, format, digits, keep));
}

bool UnitChoiceModel::Writable(int32_t id) const {
  return (id == kUnitName || id == kUnitAbbreviation || id == kUnitFactor) && UserChosen();
}

UnitOkOutcome UnitChoiceModel::Ok() {
  // Refused before the record is touched, so the dialog can stay open and try again.
  if (!GoodFactor(factor)) return {false, kStrBadScaleFactor, 0};
  PutRecordText(record.name, record.nameLength, name, kNameUnits);
  PutRecordText(record.symbol, record.symbolLength, abbreviation, kSymbolUnits);
  record.digits = static_cast<uint8_t>(digits);
  record.factor = factor;
  record.format = static_cast<uint8_t>(format + 1);
  record.choice = static_cast<uint8_t>(RecordChoice());
  // Writes the whole flags field, so bits other than the plus sign are cleared, unlike in the
  // angle record.
  record.flags = plus != 0 ? 1 : 0;
  StoreUnitRecord(record, group_);
  // Runs after the store because the recomputation is given no values and can see the new unit
  // only there.
  AfterStore();
  return {true, 0, 0};
}

// ---- length ---------------------------------------------------------------------

std::string LengthUnitModel::Caption() const { return LoadText(kStrLengthCaption); }

void LengthUnitModel::ApplyBuiltIn(int32_t c) {
  // There is no range check: c has to be 0 to 3, which holds as long as the user's unit does not
  // come here.
  const BuiltInUnit& u = kLengthUnits[c];
  factor = u.factor;
  name = LoadText(u.nameId);
  abbreviation = LoadText(u.abbreviationId);
}

std::string LengthUnitModel::PreviewTemplateText() const { return LoadText(kStrLengthTemplate); }

std::string LengthUnitModel::PreviewFromNumbers(const std::string& one, const std::string& inverse) const {
  return FillTemplate(previewTemplate, {one, inverse, abbreviation});
}

void LengthUnitModel::AfterStore() { RecomputeDefinedUnits(); }

// ---- force ----------------------------------------------------------------------

std::string ForceUnitModel::Caption() const { return LoadText(kStrForceCaption); }

void ForceUnitModel::TakeChoice(int32_t recordChoice) {
  // The tens digit carries the system and the units digit the choice from 1: 12 is system 1, index
  // 1, and 2 is system 0, index 1. With tens above 1, as in 25, it becomes the user's unit of
  // system 0.
  const int32_t tens = recordChoice / 10;
  int32_t index = recordChoice % 10 - 1;
  if (tens > 1 || index < 0 || index >= ChoiceCount()) index = ChoiceCount() - 1;
  system = tens == 1 ? 1 : 0;
  choice = index;
  // Both choice fields start from the same index, whichever system the record names.
  technicalChoice = index;
}

void ForceUnitModel::Open() {
  UnitChoiceModel::Open();
  // The record holds one user's unit, that of its own system, so the other system starts with
  // factor 1 and empty texts.
  otherUserFactor_ = 1.0;
  otherUserName_.clear();
  otherUserAbbreviation_.clear();
  kgfToNewton = record.second;
}

UnitControls ForceUnitModel::Controls() const {
  UnitControls c = UnitChoiceModel::Controls();
  c.kgfToNewton = DialogRealText(kgfToNewton);
  c.system = system;
  return c;
}

bool ForceUnitModel::Read(const UnitControls& c, int32_t& failedId) {
  // Held back until the base Read has succeeded too, so a failure in either edit changes neither
  // value.
  double k = kgfToNewton;
  if (Writable(kUnitKgfToNewton) && !ParseDialogReal(c.kgfToNewton, k)) {
    failedId = kUnitKgfToNewton;
    return false;
  }
  if (!UnitChoiceModel::Read(c, failedId)) return false;
  kgfToNewton = k;
  return true;
}

void ForceUnitModel::ChooseSystem(int32_t newSystem) {
  if (newSystem != 0 && newSystem != 1) return;
  if (newSystem == system) return;
  // The order matters: the typed values are saved, the two sets change places, and then the new
  // system's unit is applied. A user factor of 5 in system 0 thus gives way to system 1's own and
  // returns on switching back.
  if (UserChosen()) SaveUserValues();
  std::swap(userFactor, otherUserFactor_);
  std::swap(userName, otherUserName_);
  std::swap(userAbbreviation, otherUserAbbreviation_);
  system = newSystem;
  ApplyChoice();
}

bool ForceUnitModel::Writable(int32_t id) const {
  if (id == kUnitKgfToNewton) return system == 1;
  return UnitChoiceModel::Writable(id);
}

UnitOkOutcome ForceUnitModel::Ok() {
  // The base Ok makes the same test but names no control; made here first, the refusal carries the
  // id of the factor's edit.
  if (!GoodFactor(factor)) return {false, kStrBadScaleFactor, kUnitFactor};
  if (system == 1 && !GoodFactor(kgfToNewton)) return {false, kStrBadKgfToNewton, kUnitKgfToNewton};
  // Set before the base Ok, which stores the record. It is written in both systems, although it is
  // checked only in system 1.
  record.second = kgfToNewton;
  return UnitChoiceModel::Ok();
}

void ForceUnitModel::ApplyBuiltIn(int32_t c) {
  const BuiltInUnit& u = kForceUnits[system][c];
  factor = u.factor;
  name = LoadText(u.nameId);
  abbreviation = LoadText(u.abbreviationId);
}

std::string ForceUnitModel::PreviewTemplateText() const { return LoadText(kStrForceTemplate); }

std::string ForceUnitModel::PreviewFromNumbers(const std::string& one, const std::string& inverse) const {
  return FillTemplate(previewTemplate, {one, inverse, abbreviation});
}

void ForceUnitModel::AfterStore() { RecomputeDefinedUnits(); }

// ---- derived groups -------------------------------------------------------------

bool DerivedUnitModel::Serves(int32_t group) { return DerivedOf(group) != nullptr; }

std::string DerivedUnitModel::Caption() const {
  const DerivedTexts* d = DerivedOf(Group());
  return FillTemplate(LoadText(kStrDerivedCaption), {d != nullptr ? LoadText(d->captionId) : std::string()});
}

void DerivedUnitModel::ApplyBuiltIn(int32_t c) {
  const DerivedTexts* d = DerivedOf(Group());
  name = d != nullptr ? LoadText(d->nameId) : std::string();
  // The first choice is the SI unit itself, with factor 1. The other built-in choice is computed
  // from the units now stored, so its factor and symbol can differ from one opening to the next.
  if (c == 0) {
    factor = 1.0;
    abbreviation = LoadText(UnitSISymbolId(Group()));
  } else {
    // The factor and symbol go by reference, so they are given known values before the call.
    factor = 1.0;
    abbreviation.clear();
    ComputeDefinedUnit(Group(), factor, abbreviation);
  }
}

std::string DerivedUnitModel::PreviewTemplateText() const { return LoadText(kStrDerivedTemplate); }

std::string DerivedUnitModel::PreviewFromNumbers(const std::string& one, const std::string& inverse) const {
  return FillTemplate(previewTemplate, {one, LoadText(UnitSISymbolId(Group())), inverse, abbreviation});
}

UnitOkOutcome DerivedUnitModel::Ok() {
  if (!GoodFactor(factor)) return {false, kStrBadScaleFactor, kUnitFactor};
  return UnitChoiceModel::Ok();
}

// ---- angle ----------------------------------------------------------------------

std::string AngleUnitModel::Caption() const { return LoadText(kStrAngleCaption); }

void AngleUnitModel::Open() {
  record = LoadUnitRecord(1000);
  previewTemplate = LoadText(kStrAngleTemplate);
  digits = std::clamp<int32_t>(record.digits, 0, 8);
  // A choice no radio shows is taken as radians.
  choice = record.choice >= 1 && record.choice <= kChoices ? record.choice - 1 : 0;
  plus = record.flags & 1;
  // Takes the abbreviation from abbreviationSlots, not from the record's symbol, so the slots have
  // to be filled before Open.
  ApplyChoice();
}

void AngleUnitModel::ApplyChoice() {
  abbreviation = Cut(abbreviationSlots[choice], kAbbreviationChars);
  PutRecordText(record.symbol, record.symbolLength, abbreviation, kSymbolUnits);
  // Set in the record at once, because Preview divides by the record's factor and not by a field
  // of the model.
  record.factor = kAngleFactors[choice];
}

void AngleUnitModel::WriteRadios() {
  record.choice = static_cast<uint8_t>(choice + 1);
  record.digits = static_cast<uint8_t>(digits);
  // Changes the lowest bit alone and keeps the others: flags 6 with plus set becomes 7.
  record.flags = static_cast<uint8_t>((record.flags & ~1) | (plus != 0 ? 1 : 0));
}

UnitControls AngleUnitModel::Controls() const {
  UnitControls c;
  c.abbreviation = abbreviation;
  c.choice = choice;
  c.digits = digits;
  c.plus = plus;
  return c;
}

void AngleUnitModel::Read(const UnitControls& c) {
  // Goes into the model only; the record gets the digits and plus sign from WriteRadios, and the
  // symbol from ApplyChoice or Ok.
  abbreviation = Cut(c.abbreviation, kAbbreviationChars);
  digits = std::clamp(c.digits, 0, 8);
  plus = c.plus != 0 ? 1 : 0;
}

void AngleUnitModel::Choose(int32_t newChoice) {
  if (newChoice < 0 || newChoice >= kChoices) return;
  // The text on screen goes into the old choice's slot before the choice moves, or an edited
  // abbreviation would be lost. Choosing the same unit again reads the same text back.
  abbreviationSlots[choice] = abbreviation;
  choice = newChoice;
  ApplyChoice();
  WriteRadios();
}

void AngleUnitModel::Changed() { WriteRadios(); }

std::string AngleUnitModel::Preview() const {
  // Both angles are in radians until the division: with record.second at 0 and the second choice,
  // the preview shows 360.
  const double v = (kFullTurn - record.second) / record.factor;
  return FillTemplate(previewTemplate, {FormatPreviewNumber(v, plus, 0, digits, false) + " " + abbreviation});
}

void AngleUnitModel::Ok() {
  abbreviationSlots[choice] = abbreviation;
  // The three names have consecutive string ids, in the order of the choices.
  PutRecordText(record.name, record.nameLength, LoadText(kStrAngleNames + choice), kNameUnits);
  PutRecordText(record.symbol, record.symbolLength, abbreviation, kSymbolUnits);
  WriteRadios();
  StoreUnitRecord(record, 1000);
  // Comes after the store, so that derived units are computed with the new angle record in place.
  RecomputeDefinedUnits();
}

}  // namespace ek
