// The text of a typed value of a mask row as the report tables and the
// masks show it: the storage kinds of a field, the display formats of the
// units ("%.2f", "%+.3e", "%g"), the text of a value of each kind in the
// user's unit, and padding to a report column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

// Storage kinds of a mask field.
enum : int32_t {
  kStoreRowNumber = 0,
  kStoreInt1 = 11,
  kStoreInt2 = 12,
  kStoreInt4 = 13,
  kStoreBool1 = 21,
  kStoreBool2 = 22,
  kStoreBool4 = 23,
  kStoreReal4 = 33,
  kStoreReal8 = 34,
  kStoreAnsi = 40,
  kStoreWide = 50,
};
// The unit code whose factor is an offset (subtracted, not divided).
inline constexpr int32_t kUnitOffsetCode = 1500;

// What a real that is not a number (NaN or an infinity) is written as, by
// every caller: a window shows the asterisks, and a padded column its
// overflow mark (PadToWidth), as for a number too long for it.
inline constexpr std::string_view kNotANumberText = "********";

// The text of one typed value: kind 0 the row number; integers and logical
// values in decimal; reals converted to the display unit and written with
// the display format ("%.2f", "%+.3e", "%g"; an empty or unknown format gives
// an empty text), kNotANumberText when the value or its conversion is not
// finite; ANSI texts up to their first zero within the byte size; UTF-16
// texts converted and trimmed; any other kind an empty text.
std::string FormatTypedValue(const void* value, int32_t row, int32_t kind, int32_t byteSize, int32_t unitCode,
                             std::string_view format, double factor);

// A display format the values are written with: "%", an optional "+", an
// optional "." and up to two digits, then f, e, g, E or G. ParseNumberFormat
// is false for anything else, so that no text from a file ever reaches
// printf as a format.
struct NumberFormat {
  bool plus = false;
  int precision = -1;
  char conversion = 'f';
};
bool ParseNumberFormat(std::string_view format, NumberFormat& out);
// The value in the parsed format (precision -1: 6).
std::string FormatNumber(double v, const NumberFormat& f);

// Alignment modes of a padded column.
enum : int32_t { kAlignLeft = 1, kAlignBlank = 3 };
// Makes the text exactly width characters: mode 3 blanks; a longer text, or
// kNotANumberText, the overflow mark (a blank and width - 1 asterisks);
// mode 1 blanks behind, any other mode blanks in front. Width 0 or less gives
// an empty text.
void PadToWidth(std::string& text, int32_t width, int32_t mode);

}  // namespace ek
