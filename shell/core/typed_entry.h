// What a text typed into a number field comes to, by one rule for the input
// form and for the cells of a mask's grid: how it is read and stored, what a
// refusal says, how a stored value that the cell check refuses is taken out
// again, and how a real of a typed field is shown so that its text reads
// back as the stored value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ek {

// A field's unit: the number shown is the stored one divided by the factor,
// or, for the offset unit, the stored one minus it.
struct FieldConversion {
  double factor = 1.0;
  bool offset = false;
  double ToShown(double stored) const { return offset ? stored - factor : stored / factor; }
  double ToStored(double shown) const { return offset ? shown + factor : shown * factor; }
};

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

// The box of a refused entry: the dialog's "Immettere un numero." (its
// string id) for a text that is no number, "Assegnare un valore compreso tra
// [§I] e [§I]" with the field's bounds for an integer it cannot hold.
void ShowEntryFault(const NumberEntry& entry, int32_t notANumberText);

// Stores a real, in the stored unit, as a float (kind 33) or a double (34)
// into a cell of that many bytes. A value beyond what the kind holds (an
// infinity too) is stored as the kind's largest of its sign. False, with
// nothing stored, for a value that is not a number or a cell too small for
// the kind.
bool StoreReal(void* cell, int32_t kind, int32_t byteSize, double value);
// The value as a cell of the kind holds it (a float for kind 33).
double AsStored(int32_t kind, double value);

// The text of a real (kind 33 or 34, the value as stored) in a field that is
// typed into, in the display format: the fewest digits that read back, as a
// typed text is read and stored, as the stored value: a 32-bit real within 9
// significant digits, always; a 64-bit one within 15, so that what a unit
// conversion adds beyond them does not show (a value beyond them shows its
// first 15). NaN and infinities show kNotANumberText.
std::string TypedFieldText(double stored, int32_t kind, const FieldConversion& unit, std::string_view format);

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
