// The number fields of the drawing file: 8-byte reals and 32-bit integers
// written into fields of fixed width, right-aligned or moved to the start,
// with a field of '?' when the number does not fit.
//
// The digits are those of the report fields (Real8ToUString, Int4ToString):
// both kinds of output show a value with the same rounding.
#pragma once

#include <cstdint>

namespace ek {

// Flags of the number fields.
enum : int32_t {
  kNumberPlus = 1,   // '+' before a number that is not negative
  kNumberStart = 2,  // the number at the start of the field, blanks after it;
                     // the result is then the number's length
};

// Modes of a real field.
enum : int32_t { kRealFixed = 1, kRealExponent = 2, kRealAuto = 3 };

// Writes the real into the first `width` bytes of text (no terminator):
// mode 1 fixed, 2 exponent ("d.ddE+dd", "d.ddE+ddd" from an exponent of 100
// in magnitude), 3 the fixed form when it fits and the value rounds to at
// least 1, else the exponent form; decimals 0-9; at most nine significant
// digits. NaN and infinities fill the field with '?'. Returns the width, or
// the number's length with kNumberStart. Width below 1, a mode outside 1-3
// or decimals outside 0-9 are the fatal "Real8ToString".
int32_t Real8ToString(double value, char* text, int32_t width, int32_t mode, int32_t decimals, int32_t flags);

// The value a real field of the drawing file holds. The drawing's
// resolution is the least magnitude its exponent form writes,
// "1.00000000E-99": a value that rounds to less at nine significant digits
// lies below it and is 0 there (no row, an empty place in a list), so that
// no field needs a negative exponent of three digits. Every other value is
// itself; a magnitude of 1e100 or more is written with three exponent
// digits, which the viewer's reader takes.
double VexFieldValue(double value);

// The same for an integer: its digits with '-' (or '+' with kNumberPlus).
// Width below 1 is the fatal "Int4ToString".
int32_t Int4ToStringFlags(int32_t value, char* text, int32_t width, int32_t flags);

}  // namespace ek
