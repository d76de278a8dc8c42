// Decimal numbers in the texts the dialogs read: a point is the decimal
// separator whatever the locale, and only plain decimal notation is taken
// (no hexadecimal, infinity or NaN).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ek {

// The characters of a decimal real at the start of the text: an optional
// sign, digits with an optional point (at least one digit), an optional
// exponent; 0 when the text does not start with one.
size_t ScanDecimalReal(std::string_view text);
// The value of a whole scanned real; false when a double cannot hold it.
bool DecimalRealValue(std::string_view number, double& value);

// A decimal integer at the start of the text: an optional sign and digits.
// read is the characters taken (0 without a digit); overflow is set when the
// value lies beyond 64 bits.
struct ScannedInteger {
  size_t read = 0;
  int64_t value = 0;
  bool overflow = false;
};
ScannedInteger ScanDecimalInteger(std::string_view text);

}  // namespace ek
