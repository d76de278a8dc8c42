/*
 * Turns typed text into the bytes of a number cell and back. StoreTypedNumber skips the blanks and
 * sends the rest by its kind to the integer or the real path; each checks everything before it
 * writes, so a refusal leaves the cell alone. AsStored is the shared rule for what a real becomes
 * in its cell: StoreReal writes by it and TypedFieldText tests its candidate texts by it, so the
 * two have to stay in step. CellSnapshot is taken before the entry and restored if a later check
 * refuses the value.
 */
#include "shell/core/typed_entry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "shell/core/number_text.h"
#include "shell/core/text_helpers.h"
#include "store/messages.h"
#include "store/ucstring.h"

namespace ek {
namespace {

// "Assegnare un valore compreso tra [§I] e [§I]".
constexpr int32_t kStrWholeBetween = 18531;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The significant digits a shown real keeps of its kind.
int32_t ShownDigits(int32_t kind) { return kind == kStoreReal4 ? 9 : 15; }

template <typename T>
void Put(std::byte* cell, T value) {
  // Copied as bytes because the cell is a plain byte address that need not be aligned for the
  // type.
  std::memcpy(cell, &value, sizeof value);
}

NumberEntry Refused(EntryFault fault, int32_t position) {
  NumberEntry out;
  out.fault = fault;
  out.errorPosition = position;
  return out;
}

NumberEntry StoreInteger(std::byte* cell, int32_t kind, int32_t bytes, std::string_view rest, int32_t skipped) {
  const ScannedInteger n = ScanDecimalInteger(rest);
  // The position counts the blanks skipped before: in "  12x" two are skipped and two digits read,
  // so it is 4, the place of the x.
  if (n.read != rest.size()) return Refused(EntryFault::kNotANumber, skipped + static_cast<int32_t>(n.read));
  int64_t low = std::numeric_limits<int32_t>::min();
  int64_t high = std::numeric_limits<int32_t>::max();
  int32_t size = 4;
  if (kind == kStoreInt1 || kind == kStoreBool1) low = INT8_MIN, high = INT8_MAX, size = 1;
  if (kind == kStoreInt2 || kind == kStoreBool2) low = INT16_MIN, high = INT16_MAX, size = 2;
  const bool whole = kind >= kStoreInt1 && kind <= kStoreInt4;
  const bool logical = kind >= kStoreBool1 && kind <= kStoreBool4;
  if (!whole && !logical) return {};  // read, but a kind of no number keeps nothing
  // Tested before the value, so a cell that is too small is reported as such even when the number
  // is out of range as well.
  if (bytes < size) return Refused(EntryFault::kNoCell, -1);
  int64_t value = n.value;
  if (logical) {
    // A number too long for the scan is certainly not 0, so a logical field takes it as 1.
    value = (n.overflow || n.value != 0) ? 1 : 0;
  } else if (n.overflow || value < low || value > high) {
    // A number the field cannot hold is refused whole, never cut to its bytes.
    NumberEntry out = Refused(EntryFault::kBeyondField, -1);
    out.low = low;
    out.high = high;
    return out;
  }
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
  size_t skipped = 0;
  while (skipped < text.size() && IsBlank(text[skipped])) ++skipped;
  const std::string_view rest = text.substr(skipped);
  if (rest.empty()) return Refused(EntryFault::kNotANumber, -1);
  // The kinds are ordered, so one comparison sends every kind below the reals to the integer path.
  if (kind < kStoreReal4) return StoreInteger(cell, kind, bytes, rest, static_cast<int32_t>(skipped));
  // The value typed, to its last digit, brought to the stored unit.
  const TypedReal number = ReadTypedReal(rest);
  if (number.kind == TypedReal::Kind::kMalformed) {
    return Refused(EntryFault::kNotANumber, static_cast<int32_t>(skipped + number.read));
  }
  if (number.kind == TypedReal::Kind::kNotANumber) return Refused(EntryFault::kNotANumber, -1);
  // A kind above the 32-bit real is stored as a 64-bit one.
  const int32_t real = kind == kStoreReal4 ? kStoreReal4 : kStoreReal8;
  if (!StoreReal(cell, real, bytes, unit.ToStored(number.value))) {
    // A unit conversion that makes no number of it (an infinity times 0).
    return Refused(bytes < (real == kStoreReal4 ? 4 : 8) ? EntryFault::kNoCell : EntryFault::kNotANumber, -1);
  }
  return {};
}

void ShowEntryFault(const NumberEntry& entry, int32_t notANumberText) {
  switch (entry.fault) {
    case EntryFault::kNotANumber: ShowWarning(LoadText(notANumberText)); break;
    case EntryFault::kBeyondField: {
      // Narrowing loses nothing: StoreInteger takes the bounds from the limits of 8, 16 or 32
      // bits.
      const int32_t bounds[2] = {static_cast<int32_t>(entry.low), static_cast<int32_t>(entry.high)};
      MsgBoxInts(kStrWholeBetween, kBoxError, bounds, 2);
      break;
    }
    // A stored entry and a missing cell show no box.
    default: break;
  }
}

double AsStored(int32_t kind, double value) {
  if (std::isnan(value)) return value;
  if (kind == kStoreReal4) {
    const double largest = std::numeric_limits<float>::max();
    // The limit is tested before the cast, which could otherwise give an infinity: 1e39 becomes
    // the largest float, about 3.4e38, and -1e39 its negative.
    return std::fabs(value) > largest ? std::copysign(largest, value) : static_cast<double>(static_cast<float>(value));
  }
  return std::isinf(value) ? std::copysign(std::numeric_limits<double>::max(), value) : value;
}

bool StoreReal(void* cell, int32_t kind, int32_t byteSize, double value) {
  if (cell == nullptr || std::isnan(value)) return false;
  if (kind == kStoreReal4) {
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

std::string TypedFieldText(double stored, int32_t kind, const FieldConversion& unit, std::string_view format) {
  // A text reads back when, read and stored as a typed one is, it gives the
  // cell's value again.
  const auto givesBack = [&](double read) { return AsStored(kind, unit.ToStored(read)) == stored; };
  // The exact comparison works because the candidate goes through the same unit conversion and
  // rounding as a typed text.
  return ReadBackRealText(unit.ToShown(stored), format, ShownDigits(kind), givesBack);
}

CellSnapshot::CellSnapshot(std::byte* cell, int32_t bytes)
    : cell_(cell), bytes_(cell != nullptr && bytes > 0 ? static_cast<size_t>(bytes) : 0) {
  // A null cell or a size of 0 or less leaves bytes_ empty, and Restore then does nothing.
  if (!bytes_.empty()) std::memcpy(bytes_.data(), cell_, bytes_.size());
}

void CellSnapshot::Restore() const {
  // Writes to the address given at construction, so the cell must still be there and must not have
  // moved.
  if (!bytes_.empty()) std::memcpy(cell_, bytes_.data(), bytes_.size());
}

}  // namespace ek
