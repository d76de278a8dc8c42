// Typed values: the storage kinds, the units of the fields, the texts of
// their values and the reading back of a typed text (the reals in the
// display formats are in real_text.cpp).
#include "store/typed_values.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "store/ansi_text.h"
#include "store/number_text.h"
#include "store/units.h"
#include "store/units_core.h"

namespace ek {
namespace {

// Copies the value out, so a cell may lie at any address; the caller makes sure that sizeof(T)
// bytes are there.
template <typename T>
T Read(const void* value) {
  T v{};
  std::memcpy(&v, value, sizeof v);
  return v;
}

template <typename T>
void Put(std::byte* cell, T value) {
  std::memcpy(cell, &value, sizeof value);
}

// The significant digits a real typed into a field shows of its kind: 9
// tell every float from its neighbours; 15 are what a double holds of a
// decimal text.
int32_t ReadBackDigits(int32_t kind) { return kind == kStorageReal4 ? 9 : 15; }

}  // namespace

// ---- storage kinds ----------------------------------------------------------

bool IsIntegerKind(int32_t kind) {
  // Logical kinds count as integers. The test relies on the numeric order of the kinds, as does
  // StoreInteger when it tells the two groups apart.
  return (kind >= kStorageInt1 && kind <= kStorageInt4) || (kind >= kStorageLogical1 && kind <= kStorageLogical4);
}

bool IsRealKind(int32_t kind) { return kind == kStorageReal4 || kind == kStorageReal8; }

bool IsTextKind(int32_t kind) { return kind == kStorageAnsi || kind == kStorageUtf16; }

// Texts and the row number have no fixed width and give 0, so a check of a cell's size against
// this does not stop them.
int32_t MaskStorageBytes(int32_t kind) {
  switch (kind) {
    case kStorageInt1:
    case kStorageLogical1: return 1;
    case kStorageInt2:
    case kStorageLogical2: return 2;
    case kStorageInt4:
    case kStorageLogical4:
    case kStorageReal4: return 4;
    case kStorageReal8: return 8;
    default: return 0;
  }
}

int32_t ValueBytes(int32_t kind, int32_t byteSize) { return IsTextKind(kind) ? byteSize : MaskStorageBytes(kind); }

// One character is kept back for the closing zero: 10 bytes hold 9 ANSI characters, or 10 / 2 - 1
// = 4 UTF-16 units.
int32_t TextFieldCharacters(int32_t kind, int32_t byteSize) {
  switch (kind) {
    case kStorageAnsi: return std::max(byteSize - 1, 0);
    case kStorageUtf16: return std::max(byteSize / 2 - 1, 0);
    default: return 0;
  }
}

// A logical kind has the bounds of the integer of its width. Any kind not named gets the 4-byte
// bounds, so the caller rules out non-integers first.
IntegerBounds IntegerBoundsOf(int32_t kind) {
  switch (kind) {
    case kStorageInt1:
    case kStorageLogical1: return {std::numeric_limits<int8_t>::min(), std::numeric_limits<int8_t>::max()};
    case kStorageInt2:
    case kStorageLogical2: return {std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()};
    default: return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  }
}

// Any kind but kStorageReal4 is read as 8 bytes, so the kind and the cell's size must be checked
// before the call.
double StoredReal(const std::byte* cell, int32_t kind) {
  return kind == kStorageReal4 ? static_cast<double>(Read<float>(cell)) : Read<double>(cell);
}

// ---- units ------------------------------------------------------------------

FieldConversion ConversionOf(int32_t unitCode, double factor) { return {factor, unitCode == kUnitOffsetCode}; }

DisplayUnit DisplayUnitOf(int32_t unitCode) {
  DisplayUnit unit;
  GetUnitConversion(unitCode, unit.factor, unit.symbol, unit.format);
  return unit;
}

// Group 0, or a group without a unit record, takes the factor and format of unit code 0 but no
// symbol.
DisplayUnit CellDisplayUnitOf(int32_t group) {
  DisplayUnit unit;
  if (group != 0 && UnitGroupRecord(group) != nullptr) {
    GetDerivedUnitConversion(group, unit.factor, unit.symbol, unit.format);
  } else {
    unit = DisplayUnitOf(0);
    unit.symbol.clear();
  }
  return unit;
}

// ---- the text of a value ----------------------------------------------------

std::string FormatTypedValue(const void* value, int32_t row, int32_t kind, int32_t byteSize, int32_t unitCode,
                             std::string_view format, double factor) {
  // A row number has no cell behind it, so it is answered before the null test.
  if (kind == kStorageRowNumber) return std::to_string(row);
  if (value == nullptr) return {};
  switch (kind) {
    case kStorageInt1:
    // to_string takes the byte as an int, so a cell holding 65 gives "65" and not a letter.
    case kStorageLogical1: return std::to_string(Read<int8_t>(value));
    case kStorageInt2:
    case kStorageLogical2: return std::to_string(Read<int16_t>(value));
    case kStorageInt4:
    case kStorageLogical4: return std::to_string(Read<int32_t>(value));
    case kStorageReal4:
    case kStorageReal8: {
      const double v = StoredReal(static_cast<const std::byte*>(value), kind);
      return SignedRealText(ConversionOf(unitCode, factor).ToShown(v), format);
    }
    case kStorageAnsi: {
      // The search stops at the cell's size, so a text that fills its cell without a closing zero
      // is taken whole.
      if (byteSize <= 0) return {};
      const char* text = static_cast<const char*>(value);
      size_t n = 0;
      while (n < static_cast<size_t>(byteSize) && text[n] != '\0') ++n;
      return std::string(text, n);
    }
    case kStorageUtf16: {
      if (byteSize < 2) return {};
      // An odd last byte is dropped: 7 bytes give 3 units. The copy gives the converter aligned
      // units whatever the cell's address.
      const int32_t units = byteSize / 2;
      std::u16string text(static_cast<size_t>(units), u'\0');
      std::memcpy(text.data(), value, static_cast<size_t>(units) * 2);
      std::string out;
      WideToAnsiTrimmed(text.data(), out, units);
      return out;
    }
    default: return {};
  }
}

std::string FieldValueText(const std::byte* cell, int32_t kind, int32_t byteSize, const FieldConversion& unit,
                           std::string_view format, bool typed) {
  if (cell == nullptr) return {};
  if (IsRealKind(kind)) return RealFieldText(cell, kind, byteSize, unit, format, typed);
  if (IsIntegerKind(kind)) {
    // A cell narrower than its kind gives an empty text instead of a read past its end. Row, unit
    // and factor in the call below play no part for integers.
    if (byteSize < MaskStorageBytes(kind)) return {};
    return FormatTypedValue(cell, 0, kind, byteSize, 0, {}, 1.0);
  }
  if (IsTextKind(kind)) return FormatTypedValue(cell, 0, kind, byteSize, 0, {}, 1.0);
  return {};
}

std::string RealFieldText(const std::byte* cell, int32_t kind, int32_t byteSize, const FieldConversion& unit,
                          std::string_view format, bool typed) {
  if (cell == nullptr || !IsRealKind(kind) || byteSize < MaskStorageBytes(kind)) return {};
  const double stored = StoredReal(cell, kind);
  // A field the user types into shows a text that reads back as its value;
  // one that only shows a value keeps to its format.
  if (typed) return TypedFieldText(stored, kind, unit, format);
  return SignedRealText(unit.ToShown(stored), format);
}

// The test compares what would be stored, not what was typed. With a unit that changes nothing, a
// float cell of 0.1 accepts the text 0.1: as doubles the two differ, but AsStored narrows the one
// read to the same float. A NaN equals nothing, so no text gives it back.
std::string TypedFieldText(double stored, int32_t kind, const FieldConversion& unit, std::string_view format) {
  // A text reads back when, read and stored as a typed one is, it gives the
  // cell's value again.
  const auto givesBack = [&](double read) { return AsStored(kind, unit.ToStored(read)) == stored; };
  return ReadBackRealText(unit.ToShown(stored), format, ReadBackDigits(kind), givesBack);
}

// Not to be mixed up with ReadBackDigits, which allows a float 9 digits where this gives 7;
// CellTextForms passes 0 instead for a field that only shows its value.
int32_t TypedRealDigits(int32_t kind) { return kind == kStorageReal4 ? 7 : 15; }

std::vector<std::string> CellTextForms(const std::byte* cell, int32_t kind, int32_t byteSize,
                                       const FieldConversion& unit, std::string_view format, bool typed) {
  if (cell == nullptr || byteSize < MaskStorageBytes(kind)) return {};
  if (IsRealKind(kind)) {
    return RealTextForms(unit.ToShown(StoredReal(cell, kind)), format, typed ? TypedRealDigits(kind) : 0);
  }
  // An integer has a single form; texts and row numbers have none and give an empty list.
  if (IsIntegerKind(kind)) return {FormatTypedValue(cell, 0, kind, byteSize, 0, {}, 1.0)};
  return {};
}

// ---- report columns ---------------------------------------------------------

void PadToWidth(std::string& text, int32_t width, int32_t mode) {
  // Besides giving an empty column, this keeps w - 1 below from wrapping round at width 0.
  if (width <= 0) {
    text.clear();
    return;
  }
  const auto w = static_cast<size_t>(width);
  if (mode == kAlignBlank) {
    text.assign(w, ' ');
  } else if (text.size() > w || text == kNotANumberText) {
    // A text that does not fit is starred out, never cut to a wrong number: 8 characters in a
    // width of 6 become a blank and five stars. A text exactly as wide as the column stays.
    text = " " + std::string(w - 1, '*');
  } else if (mode == kAlignLeft) {
    text.append(w - text.size(), ' ');
  } else {
    // Every mode other than blank and left aligns right: "12" in a width of 5 gets three blanks
    // before it.
    text.insert(0, w - text.size(), ' ');
  }
}

// ---- reading back -----------------------------------------------------------

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The position is an offset from 0 into the text as typed, or -1 when no single character is to
// blame.
NumberEntry Refused(EntryFault fault, int32_t position) {
  NumberEntry out;
  out.fault = fault;
  out.errorPosition = position;
  return out;
}

NumberEntry StoreInteger(std::byte* cell, int32_t kind, int32_t bytes, std::string_view rest, int32_t skipped) {
  const ScannedInteger n = ScanDecimalInteger(rest);
  // The whole rest must be a number. For "  12x" with the scan stopping after 12, the position is
  // 2 + 2 = 4, the x.
  if (n.read != rest.size()) return Refused(EntryFault::kNotANumber, skipped + static_cast<int32_t>(n.read));
  if (!IsIntegerKind(kind)) return {};  // read, but a kind of no number keeps nothing
  const bool logical = kind >= kStorageLogical1;
  const IntegerBounds bounds = IntegerBoundsOf(kind);
  const int32_t size = MaskStorageBytes(kind);
  if (bytes < size) return Refused(EntryFault::kNoCell, -1);
  int64_t value = n.value;
  if (logical) {
    // A logical keeps only zero or not zero, so 300 stores 1 in a 1-byte logical, while a 1-byte
    // integer refuses it.
    value = (n.overflow || n.value != 0) ? 1 : 0;
  } else if (n.overflow || value < bounds.low || value > bounds.high) {
    // A number the field cannot hold is refused whole, never cut to its bytes.
    NumberEntry out = Refused(EntryFault::kBeyondField, -1);
    // The bounds go back with the refusal, so the caller can tell which range the field takes,
    // such as -128 to 127.
    out.low = bounds.low;
    out.high = bounds.high;
    return out;
  }
  // The value is within the bounds of its width by now, so these casts lose nothing.
  switch (size) {
    case 1: Put(cell, static_cast<int8_t>(value)); break;
    case 2: Put(cell, static_cast<int16_t>(value)); break;
    default: Put(cell, static_cast<int32_t>(value)); break;
  }
  return {};
}

}  // namespace

NumberEntry StoreTypedNumber(std::byte* cell, int32_t kind, int32_t bytes, std::string_view text,
                             const FieldConversion& unit) {
  if (cell == nullptr) return Refused(EntryFault::kNoCell, -1);
  // The leading blanks are counted, not just dropped, because error positions refer to the full
  // text.
  size_t skipped = 0;
  while (skipped < text.size() && IsBlank(text[skipped])) ++skipped;
  const std::string_view rest = text.substr(skipped);
  if (rest.empty()) return Refused(EntryFault::kNotANumber, -1);
  if (kind < kStorageReal4) return StoreInteger(cell, kind, bytes, rest, static_cast<int32_t>(skipped));
  // The value typed, to its last digit, brought to the stored unit.
  const TypedReal number = ReadTypedReal(rest);
  if (number.kind == TypedReal::Kind::kMalformed) {
    return Refused(EntryFault::kNotANumber, static_cast<int32_t>(skipped + number.read));
  }
  if (number.kind == TypedReal::Kind::kNotANumber) return Refused(EntryFault::kNotANumber, -1);
  // From here on, any kind but kStorageReal4 is written as an 8-byte real.
  const int32_t real = kind == kStorageReal4 ? kStorageReal4 : kStorageReal8;
  // StoreReal gives the same false for a cell too small and for a NaN; the size is tested again to
  // name the right fault.
  if (!StoreReal(cell, real, bytes, unit.ToStored(number.value))) {
    // A unit conversion that makes no number of it (an infinity times 0).
    return Refused(bytes < MaskStorageBytes(real) ? EntryFault::kNoCell : EntryFault::kNotANumber, -1);
  }
  return {};
}

void StoreTypedText(std::byte* cell, int32_t kind, int32_t bytes, std::string_view text) {
  if (cell == nullptr || bytes <= 0) return;
  // Clearing first removes the rest of a longer old text and supplies the closing zero, since the
  // copy below stays within room. A kind that is no text leaves the cell all zeros.
  std::memset(cell, 0, static_cast<size_t>(bytes));
  // The text ends at its first zero, as the cell's reader takes it: nothing
  // hides behind it.
  text = text.substr(0, text.find('\0'));
  const int32_t room = TextFieldCharacters(kind, bytes);
  if (kind == kStorageAnsi) {
    // A 5-byte cell takes "abcd" of "abcdef", and its fifth byte stays zero.
    std::memcpy(cell, text.data(), std::min(text.size(), static_cast<size_t>(room)));
  } else if (kind == kStorageUtf16) {
    // The conversion goes through a buffer of its own because the cell need not be aligned for
    // char16_t.
    std::vector<char16_t> units(static_cast<size_t>(room) + 1, u'\0');
    int32_t count = 0;
    AnsiToWide(units.data(), text, count, room);
    std::memcpy(cell, units.data(), static_cast<size_t>(count) * sizeof(char16_t));
  }
}

std::string StoredTypedText(const std::byte* cell, int32_t kind, int32_t bytes) {
  if (cell == nullptr || bytes <= 0) return {};
  if (kind == kStorageAnsi) return FormatTypedValue(cell, 0, kind, bytes, 0, {}, 1.0);
  if (kind != kStorageUtf16) return {};
  std::u16string units(static_cast<size_t>(bytes / 2), u'\0');
  std::memcpy(units.data(), cell, units.size() * sizeof(char16_t));
  // With no zero among the units, find gives npos and substr takes them all.
  return platform::Utf16ToCp1252(std::u16string_view(units).substr(0, units.find(u'\0')));
}

// Gives the value a cell would hold after a store. StoreReal and TypedFieldText share it, so the
// read-back test agrees with the real store. A NaN passes through for the caller to deal with.
double AsStored(int32_t kind, double value) {
  if (std::isnan(value)) return value;
  if (kind == kStorageReal4) {
    const double largest = std::numeric_limits<float>::max();
    // The size is tested before the cast, since converting a double beyond the float range is
    // undefined. A typed 1e40 becomes the largest float, about 3.4e38, and -1e40 its negative.
    return std::fabs(value) > largest ? std::copysign(largest, value) : static_cast<double>(static_cast<float>(value));
  }
  return std::isinf(value) ? std::copysign(std::numeric_limits<double>::max(), value) : value;
}

bool StoreReal(void* cell, int32_t kind, int32_t byteSize, double value) {
  // On every false return the cell is left untouched.
  if (cell == nullptr || std::isnan(value)) return false;
  if (kind == kStorageReal4) {
    if (byteSize < 4) return false;
    const auto v = static_cast<float>(AsStored(kind, value));
    std::memcpy(cell, &v, sizeof v);
    return true;
  }
  if (byteSize < 8) return false;
  const double v = AsStored(kind, value);
  std::memcpy(cell, &v, sizeof v);
  return true;
}

// Keeps a copy of the bytes but only the address of the cell, which must still be there at
// Restore. A null cell or a size of 0 or less leaves the copy empty, and Restore then does
// nothing.
CellSnapshot::CellSnapshot(std::byte* cell, int32_t bytes)
    : cell_(cell), bytes_(cell != nullptr && bytes > 0 ? static_cast<size_t>(bytes) : 0) {
  if (!bytes_.empty()) std::memcpy(bytes_.data(), cell_, bytes_.size());
}

// The copy is kept, so the cell can be put back more than once.
void CellSnapshot::Restore() const {
  if (!bytes_.empty()) std::memcpy(cell_, bytes_.data(), bytes_.size());
}

}  // namespace ek
