// UTF-16 texts in fixed buffers (UCString), placeholder filling, number
// fields, trimming and searching, 8-bit conversions, the report line writer,
// integer parsing and the cleaning of the viewer's drawing folder. (The
// texts of reals in the display formats of the units are typed values,
// store/typed_values.h.)
//
// A UCString is a buffer of `capacity` UTF-16 units holding a zero-terminated
// text; a buffer without a zero within its capacity counts as empty.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "store/paths.h"
#include "store/typed_values.h"

namespace ek {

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

// A report or message line from a template string: value i (its bytes
// follow those of value i-1 in `values`, each advancing by sizes[i]; its
// storage kind kStorageInt4 or kStorageReal8, store/typed_values.h) is
// formatted in widths[i] units and replaces the first remaining "[§V]",
// then, when unitGroups[i] is not 0, the group's symbol replaces the first
// remaining "[§UdM]". Returns 0 (or the length of a placeholder that is not 4 or 6 units).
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
