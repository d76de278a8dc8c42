// Typed values: the values of a mask's fields as the input form, the grid of
// the tabular masks and the report tables show them, read them back and
// convert their units, by one rule for all of them:
// - the storage kinds of a field and the bytes a value of each takes;
// - a field's unit: the display unit of its unit code, and the conversion
//   between the stored and the shown number;
// - the text of a value: integers, logicals and texts as they stand, reals
//   in their unit's display format ("%.2f", "%+.3e", "%g"), a typed real by
//   the fewest digits that read back as it, a real fitted to a report
//   column, and the padding of a report column;
// - reading back: a typed text stored into its cell (the numbers read as
//   store/number_text.h reads them), and the cell put back as it was when
//   the cell check refuses what was stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ek {

// ---- storage kinds ----------------------------------------------------------

// How a field's bytes hold its value (MaskRecord::storage).
enum StorageKind : int32_t {
  kStorageRowNumber = 0,  // no bytes: the row's number (a report table's)
  kStorageInt1 = 11,
  kStorageInt2 = 12,
  kStorageInt4 = 13,
  kStorageLogical1 = 21,
  kStorageLogical2 = 22,
  kStorageLogical4 = 23,
  kStorageReal4 = 33,
  kStorageReal8 = 34,
  kStorageAnsi = 40,   // n - 1 characters and a terminating zero
  kStorageUtf16 = 50,  // n/2 - 1 units and a terminating zero
};

// The integers (11-13) and the logicals (21-23).
bool IsIntegerKind(int32_t kind);
bool IsRealKind(int32_t kind);
bool IsTextKind(int32_t kind);

// The bytes a value of the kind takes: 1, 2, 4 or 8 for the numbers and
// logicals, 0 for the texts (their size is the field's) and unknown kinds.
int32_t MaskStorageBytes(int32_t kind);
// The bytes a value of the kind reads in a field of byteSize bytes: those
// of MaskStorageBytes, a text's whole field.
int32_t ValueBytes(int32_t kind, int32_t byteSize);
// The characters a text field holds before its terminator (an ANSI field
// byteSize - 1, a UTF-16 field byteSize / 2 - 1, never fewer than 0); 0 for
// the other kinds.
int32_t TextFieldCharacters(int32_t kind, int32_t byteSize);

// What an integer or logical field holds: 8 bits for kinds 11 and 21, 16 for
// 12 and 22, else 32.
struct IntegerBounds {
  int64_t low = 0;
  int64_t high = 0;
};
IntegerBounds IntegerBoundsOf(int32_t kind);

// The real a cell holds: a float for kind 33 (widened), else a double.
double StoredReal(const std::byte* cell, int32_t kind);

// ---- units ------------------------------------------------------------------

// The unit code whose factor is an offset: the shown number is the stored
// one minus the factor.
inline constexpr int32_t kUnitOffsetCode = 1500;
// The unit code of a grid column whose cells each have a unit of their own
// (the application names each cell's unit group, InputCellUnit); a cell
// shows its unit's symbol behind its number.
inline constexpr int32_t kUnitPerCellCode = 2001;

// A field's unit between the stored and the shown number: the shown number
// is the stored one divided by the factor, or, for the offset unit, the
// stored one minus it.
struct FieldConversion {
  double factor = 1.0;
  bool offset = false;
  double ToShown(double stored) const { return offset ? stored - factor : stored / factor; }
  double ToStored(double shown) const { return offset ? shown + factor : shown * factor; }
  // A step between shown numbers (a series' increment) as a step between
  // stored ones: an offset moves both ends alike and leaves the step as it is.
  double StepToStored(double step) const { return offset ? step : step * factor; }
};
// The conversion of a unit code with the factor its display unit gives.
FieldConversion ConversionOf(int32_t unitCode, double factor);

// What a unit code shows a value in: the factor, the symbol and the printf
// format of one real.
struct DisplayUnit {
  double factor = 1.0;
  std::string symbol;
  std::string format;
};
// The display unit of a unit code (GetUnitConversion, store/units_core.h).
DisplayUnit DisplayUnitOf(int32_t unitCode);
// The display unit of a cell of a kUnitPerCellCode column whose unit group
// the application gave: that group's unit; without a group of a unit
// record, the value as it stands (a field of no unit) and no symbol.
DisplayUnit CellDisplayUnitOf(int32_t group);

// ---- the text of a value ----------------------------------------------------

// What a real that is not a number (NaN or an infinity) is written as, by
// every caller: a window shows the asterisks, and a padded column its
// overflow mark (PadToWidth), as for a number too long for it.
inline constexpr std::string_view kNotANumberText = "********";

// The text of one typed value: kind 0 the row number; integers and logical
// values in decimal; reals converted to the display unit (ConversionOf the
// unit code and factor) and written with the display format ("%.2f",
// "%+.3e", "%g"; an empty or unknown format gives an empty text; a text of
// zeros keeps its sign), kNotANumberText when the value or its conversion is
// not finite; ANSI texts up to their first zero within the byte size; UTF-16
// texts converted and trimmed; any other kind an empty text.
std::string FormatTypedValue(const void* value, int32_t row, int32_t kind, int32_t byteSize, int32_t unitCode,
                             std::string_view format, double factor);

// The text of a field's value in the form or in a cell of the grid, from its
// cell of byteSize bytes: integers and logicals in decimal (empty when the
// field is too small for the kind), reals as RealFieldText, texts as
// FormatTypedValue writes them; any other kind an empty text.
std::string FieldValueText(const std::byte* cell, int32_t kind, int32_t byteSize, const FieldConversion& unit,
                           std::string_view format, bool typed);
// The text of a real field (kind 33 or 34; empty when the field is too small
// for the kind): in a field that is typed into, TypedFieldText; in one that
// only shows its value, the display format's text of the shown number, as
// FormatTypedValue writes it.
std::string RealFieldText(const std::byte* cell, int32_t kind, int32_t byteSize, const FieldConversion& unit,
                          std::string_view format, bool typed);

// The text of a real (kind 33 or 34, the value as stored) in a field that is
// typed into, in the display format: the fewest digits that read back, as a
// typed text is read and stored, as the stored value: a 32-bit real within 9
// significant digits, always; a 64-bit one within 15, so that what a unit
// conversion adds beyond them does not show (a value beyond them shows its
// first 15). NaN and infinities show kNotANumberText.
std::string TypedFieldText(double stored, int32_t kind, const FieldConversion& unit, std::string_view format);

// ---- reals in the display formats of the units -----------------------------
//
// The units give each quantity a printf-style display format: "%", an
// optional "+", an optional "." with up to two digits, then f, e, E, g or G
// ("%.3f", "%+.2e", "%g"). These are the texts of reals in such a format,
// the value already in the display unit, as the reports show them.

// The value in the format. An empty format or one of another form gives an
// empty text (no text from a file reaches printf as a format), a value that
// is not finite kNotANumberText. A text that shows only zeros ("-0.00",
// "+0.0000e+00", a value rounded to zero at the format's digits) is written
// without a sign.
std::string DisplayRealText(double value, std::string_view format);
// The same with the sign of a text of zeros kept ("-0.00"), as the fields
// that only show a value and FormatTypedValue write it.
std::string SignedRealText(double value, std::string_view format);

// The significant digits of a real the user typed, as a report table shows
// it (TypedRealText): 7 for a 32-bit float (kind 33), 15 for a double.
int32_t TypedRealDigits(int32_t kind);

// The text of a value the user typed, as the masks show it: the format's
// text when it keeps the value's significant digits, else the same notation
// with as many more decimals as those digits need (a fixed text that would
// need more than 15 decimals is written in exponent notation). The digits
// that count are the value's first `significantDigits` (15 for a double, 7
// for a 32-bit float), so that what a unit conversion adds beyond them does
// not show; a value with more than 12 of them was not typed by hand (a
// computed one, or one typed in another unit) and keeps the format's text.
// So 0.0071 in "%.3f" is "0.0071", 0.25 "0.250", 1/3 "0.333".
std::string TypedRealText(double value, std::string_view format, int32_t significantDigits);

// The text of a value in a field that is typed into, which must read back
// as the value: the format's text when `givesBack` takes the number it
// reads as; else the same notation with the fewest significant digits, up
// to `significantDigits` (and no fewer decimals than the format's), whose
// text it takes (a fixed text that would need more than 15 decimals is
// written in exponent notation); when no such text is taken, the value
// rounded to `significantDigits`. An empty or unknown format gives an empty
// text, a value that is not finite kNotANumberText; a text of zeros has
// no sign. So with givesBack "is the value": 0.0071 in "%.3f" is "0.0071",
// 0.25 "0.250", 0.1 + 0.2 at 17 digits "0.30000000000000004".
std::string ReadBackRealText(double value, std::string_view format, int32_t significantDigits,
                             const std::function<bool(double)>& givesBack);

// The text of a value for a report column of `width` characters: the
// format's text, or with significantDigits above 0 the typed text
// (TypedRealText). A finite value whose text is wider than the column is
// written in exponent notation ('e', or 'E' for the formats in E and G) with
// the most decimals that fit, up to those its significant digits need (15,
// or significantDigits) and at least the format's; only a value that fits
// in no notation keeps its text, which the writers show as the overflow mark.
std::string ColumnRealText(double value, std::string_view format, int32_t width, int32_t significantDigits);

// ---- texts fitted to a cell ---------------------------------------------------

// The texts a real shows in a cell or a field that has to hold it whole, in
// the order they are tried (the first that fits is shown): with
// significantDigits above 0 (a value that was typed) the value with its
// format's decimals, or with the digits it was typed with where those are
// more (TypedRealText: a value of more digits than anyone types, a computed
// one, keeps to its format); then the format's own text; then the exponent
// notation ('e', or 'E' for the formats in E and G) from the decimals its
// digits need (at least the format's) down to none; then, for a place too
// narrow for every other, the format's text without the zeros that end its
// decimals (12.5 for "12.50", 0 for "0.0"), and the number of each exponent
// text in fixed notation where that is shorter and needs no zero its
// rounding does not give ("-1" for "-1E+00", 12.2 for "1.22e+01", none for
// "1e+01"); last, for a value that rounds to zero at the format's decimals
// or fewer, that zero with the most of those decimals down to none ("0.00",
// "0.0", "0" for -0.001 in "%.10f"), never with a sign. The value is in the
// display unit.
// A value that is not finite gives kNotANumberText alone; an unknown format
// nothing.
std::vector<std::string> RealTextForms(double value, std::string_view format, int32_t significantDigits);

// The texts of a cell's value as a grid or a form shows it when the cell is
// not being edited: a real as RealTextForms (the stored value in the cell's
// unit; in a cell typed into the digits typed count, 7 of a 32-bit real and
// 15 of a double; one that only shows a value starts from its format), an
// integer or a logical its one text; the texts and the other kinds give
// nothing (they are shown as they stand).
std::vector<std::string> CellTextForms(const std::byte* cell, int32_t kind, int32_t byteSize,
                                       const FieldConversion& unit, std::string_view format, bool typed);

// The first of the forms that `fits`; none fitting, as many '?' as fit (at
// least one, never more than the longest form), so that a number is never
// shown cut. No forms give an empty text.
std::string FittedText(const std::vector<std::string>& forms, const std::function<bool(std::string_view)>& fits);

// ---- report columns ---------------------------------------------------------

// Alignment modes of a padded column.
enum : int32_t { kAlignLeft = 1, kAlignBlank = 3 };
// Makes the text exactly width characters: mode 3 blanks; a longer text, or
// kNotANumberText, the overflow mark (a blank and width - 1 asterisks);
// mode 1 blanks behind, any other mode blanks in front. Width 0 or less gives
// an empty text.
void PadToWidth(std::string& text, int32_t width, int32_t mode);

// ---- reading back -----------------------------------------------------------

// Why an entry was refused before anything was stored.
enum class EntryFault {
  kNone,
  kNotANumber,   // empty, no number of the kind, or "nan": "Immettere un numero."
  kBeyondField,  // an integer the field's bytes cannot hold: its bounds
  kNoCell,       // the row does not hold the field's bytes (nothing to say)
};

struct NumberEntry {
  EntryFault fault = EntryFault::kNone;
  // The first character not taken, counted in the whole text; -1 the whole text.
  int32_t errorPosition = 0;
  int64_t low = 0;  // kBeyondField: what the field holds
  int64_t high = 0;
  bool Stored() const { return fault == EntryFault::kNone; }
};

// Reads the text, after its leading blanks and tabs, as a number of the
// storage kind and stores it into the cell of `bytes` bytes: a decimal
// integer (kinds 11-13 within their bytes; the logical kinds 21-23 as 1 or
// 0; another kind below 33 reads but keeps nothing), or a decimal real in
// the shown unit (kinds 33 and up), brought to the stored one; a real
// beyond what the kind holds, an infinity too, is stored as the kind's
// largest of its sign, for the cell check to refuse with the field's range.
// Refused, the cell stays as it was.
NumberEntry StoreTypedNumber(std::byte* cell, int32_t kind, int32_t bytes, std::string_view text,
                             const FieldConversion& unit);

// Stores a Windows-1252 text into an ANSI (kind 40) or UTF-16 (kind 50) cell
// of `bytes` bytes: the cell zeroed, then as many characters as it holds
// before its terminator (TextFieldCharacters), the text taken up to its
// first zero. A cell of no room for a character stays zeroed.
void StoreTypedText(std::byte* cell, int32_t kind, int32_t bytes, std::string_view text);
// The Windows-1252 text of an ANSI (kind 40) or UTF-16 (kind 50) cell of
// `bytes` bytes, up to its first zero, whole: blanks at its end kept (which
// FormatTypedValue drops from a UTF-16 text), so that StoreTypedText gives
// the cell's bytes back. Any other kind an empty text.
std::string StoredTypedText(const std::byte* cell, int32_t kind, int32_t bytes);

// Stores a real, in the stored unit, as a float (kind 33) or a double (34)
// into a cell of that many bytes. A value beyond what the kind holds (an
// infinity too) is stored as the kind's largest of its sign. False, with
// nothing stored, for a value that is not a number or a cell too small for
// the kind.
bool StoreReal(void* cell, int32_t kind, int32_t byteSize, double value);
// The value as a cell of the kind holds it (a float for kind 33).
double AsStored(int32_t kind, double value);

// The bytes of a cell as they were before an entry, put back when the cell
// check refuses the value stored: a refused value never stays in the cell.
class CellSnapshot {
 public:
  CellSnapshot(std::byte* cell, int32_t bytes);
  void Restore() const;

 private:
  std::byte* cell_;
  std::vector<std::byte> bytes_;
};

}  // namespace ek
