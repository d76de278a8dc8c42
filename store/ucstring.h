// UTF-16 texts in fixed buffers (UCString), placeholder filling, number
// fields, trimming and searching, 8-bit conversions, the report line writer,
// integer parsing and the cleaning of the viewer's drawing folder.
//
// A UCString is a buffer of `capacity` UTF-16 units holding a zero-terminated
// text; a buffer without a zero within its capacity counts as empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/paths.h"

namespace ek {

// Placeholder string ids.
enum : int32_t {
  kStrPlaceholderI = 18200,    // "[§I]"
  kStrPlaceholderV = 18201,    // "[§V]"
  kStrPlaceholderUdM = 18202,  // "[§UdM]"
};

// ---- loading ---------------------------------------------------------------

// The text of a string id (translated while the text layer translates), cut
// to capacity - 1 units and terminated; a missing string gives an empty text.
// Returns the length.
int32_t LoadUCString(int32_t id, char16_t* text, int32_t capacity);

// ---- placeholder filling (in place; the result is cut at the capacity and
// the last unit of the buffer is always zero; each returns the new length) --

// Each integer replaces the first remaining "[§V]" (or "[§I]" when the text
// holds no "[§V]"); extra integers are ignored.
int32_t InsertIValuesToUCString(char16_t* text, int32_t capacity, const int32_t* values, int32_t count);
// Each real replaces the first remaining "[§V]", formatted in a field of 20.
int32_t InsertRValuesToUCString(char16_t* text, int32_t capacity, const double* values, int32_t count,
                                int32_t mode, int32_t decimals);
// The inserted text replaces the first "[§V]".
int32_t InsertUCStringToUCString(char16_t* text, int32_t capacity, const char16_t* inserted,
                                 int32_t insertedCapacity);

// Storage kinds of MKRowToUCString.
enum : int32_t { kStorageInt4 = 13, kStorageReal8 = 34 };

// A report or message line from a template string: value i (its bytes follow
// those of value i-1 in `values`, each advancing by sizes[i]) is formatted in
// widths[i] units and replaces the first remaining "[§V]", then, when
// unitGroups[i] is not 0, the group's symbol replaces the first remaining
// "[§UdM]". Returns 0 (or the length of a placeholder that is not 4 or 6 units).
int32_t MKRowToUCString(char16_t* text, int32_t capacity, int32_t stringId, const void* values,
                        const int32_t* widths, const int32_t* storage, const int32_t* sizes,
                        const int32_t* unitGroups, const int32_t* trimFlags, int32_t count);

// ---- number fields (right-aligned, blank-padded; '?' when they do not fit) --

void Int4ToUString(int32_t value, char16_t* field, int32_t width);
void Int4ToString(int32_t value, char* field, int32_t width);
// mode 1 fixed, 2 exponent ("1.25E+03"; an exponent of 100 or more in
// magnitude has three digits, "1.25E-120"), 3 automatic; decimals 0-9. Every
// finite value is written when the field has room; NaN and infinities fill
// it with '?'. A value that rounds to zero at the digits shown has no sign.
void Real8ToUString(double value, char16_t* field, int32_t width, int32_t mode, int32_t decimals);
// With plus flag 1 a positive value gets a '+' in the blank nearest its
// left, unless it is shown as zero.
void Real8ToUStringSigned(double value, char16_t* field, int32_t width, int32_t mode, int32_t decimals,
                          int32_t plusFlag);

// ---- reals in the display formats of the units -----------------------------
//
// The units give each quantity a printf-style display format: "%", an
// optional "+", an optional "." with up to two digits, then f, e, E, g or G
// ("%.3f", "%+.2e", "%g"). These are the texts of reals in such a format,
// the value already in the display unit, as the reports show them.

// What a real that is not a number (NaN or an infinity) is written as; the
// report writers show it as the overflow mark of its column.
inline constexpr std::string_view kRealNotANumberText = "********";

// The value in the format. An empty format or one of another form gives an
// empty text (no text from a file reaches printf as a format), a value that
// is not finite kRealNotANumberText. A text that shows only zeros ("-0.00",
// "+0.0000e+00", a value rounded to zero at the format's digits) is written
// without a sign.
std::string DisplayRealText(double value, std::string_view format);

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
// text, a value that is not finite kRealNotANumberText; a text of zeros has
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

// ---- trimming, searching, case, conversion -------------------------------

int32_t TrimUCString(char16_t* text, int32_t capacity);
int32_t TrimLeftUCString(char16_t* text, int32_t capacity);
// 1-based position of the first occurrence of the pattern within the first
// textLength units; 0 when absent or when the pattern is longer.
int32_t IndexUCString(const char16_t* text, const char16_t* pattern, int32_t textLength, int32_t patternLength);
int32_t IndexString(const char* text, const char* pattern, int32_t textLength, int32_t patternLength);
void UpperCaseString(char* text, int32_t length);
// Windows-1252; no terminator added. Returns the bytes / units written.
int32_t UCStringToAnsi(const char16_t* text, char* out, int32_t units);
int32_t AnsiToUCString(const char* text, char16_t* out, int32_t bytes);

// ---- line writer -----------------------------------------------------------

// Writes the text and CR LF at the current position of the current output file.
void WriteTextLine(const char* text, int32_t length);

// ---- folder cleaning -------------------------------------------------------

// Deletes the viewer request file "VexShow" and this program's drawing files
// from the folder; everything else, and whatever cannot be deleted, stays.
// With keep, a file of those that keep answers true for (given its name)
// stays as well.
void CleanViewerFolder(const PathRecord& folder, const std::function<bool(const std::string&)>& keep = {});

}  // namespace ek
