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

// A real typed into a number field of a form or a grid, the text taken after
// its leading blanks.
struct TypedReal {
  enum class Kind {
    kNumber,      // the whole text is a number; one too small for a double reads as 0 of its sign
    kTooLarge,    // the whole text is a number beyond a double's range, or "inf" or "infinity"
    kNotANumber,  // the whole text is "nan"
    kMalformed,   // no number takes up the whole text
  };
  Kind kind = Kind::kMalformed;
  size_t read = 0;     // the characters of the number (or the word) at the start of the text
  double value = 0.0;  // kNumber the value, kTooLarge an infinity of the number's sign
};
// The words are taken in any case, with a sign or without.
TypedReal ReadTypedReal(std::string_view text);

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
