// The shell's small text and value helpers: between the application layer's
// UTF-16 texts in fixed fields and the shell's 8-bit (Windows-1252) texts,
// placeholder replacement in labels and headings, the text of a string id,
// the text of a typed value of a mask row in the user's unit, padding to a
// report column, and the names of temporary files. They hold no state.
// (WideToAnsiTrimmed, the conversion the other way, is a bridge service.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

// The Windows-1252 upper case of one byte: a-z, the accented small letters
// 0xE0-0xFE but the division sign, and the four small letters of 0x9A, 0x9C,
// 0x9E and 0xFF; every other byte is its own upper case.
char UpperCp1252(char c);
std::string UpperCp1252(std::string_view text);
// Equal regardless of case, byte by byte through UpperCp1252.
bool EqualNoCase(std::string_view a, std::string_view b);

// Converts the whole 8-bit text into the buffer, one unit per byte, and sets
// count to the units written. No terminator is written; the caller zeroes the
// buffer first. Never writes more than capacity units: a longer text is cut.
void AnsiToWide(char16_t* out, std::string_view ansi, int32_t& count, int32_t capacity);

// Converts at most 256 bytes of the text and keeps at most capacity - 1 of
// the units, writes them with a terminating zero and stores their number in
// length (the 16-unit symbol and the 32-unit name of a unit record).
void AnsiToWideBounded(char16_t* out, std::string_view ansi, int8_t& length, int32_t capacity);

// Replaces the first occurrence of the pattern (given in upper case), or
// every one when all is not 0, regardless of case; returns the number of
// replacements. "[§UDM]" matches "[§UdM]", "[§N]" matches "[§n]".
int32_t ReplaceText(std::string& text, std::string_view pattern, std::string_view replacement, int32_t all);

// A path in the temporary folder, "~$" and the last six hexadecimal digits of
// the millisecond tick count, then the extension, that names no existing
// entry, not even a link to nothing (the count goes up by one until it does
// not). It only names the file: the files themselves are created afresh
// (never through an existing name), as platform::TempFileCreate does.
std::string MakeTempFileName(std::string_view extension);
// The same in another folder (no trailing '/').
std::string MakeUniqueFileName(std::string_view folder, std::string_view extension);
// The same from a given tick count: two names asked within one millisecond
// differ once the first file exists.
std::string MakeUniqueFileName(std::string_view folder, std::string_view extension, uint32_t ticks);

// True when the path names an existing file or folder.
bool FileExists(std::string_view path);
// True when the folder holds an entry of that name, a link to nothing included.
bool EntryExists(std::string_view path);

// The text of a string id (through the application's caption texts, with
// their live numbers), at most 254 characters, trailing white space removed;
// empty for an id without a text.
std::string LoadText(int32_t id);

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

// Alignment modes of a padded column.
enum : int32_t { kAlignLeft = 1, kAlignBlank = 3 };
// Makes the text exactly width characters: mode 3 blanks; a longer text, or
// kNotANumberText, the overflow mark (a blank and width - 1 asterisks);
// mode 1 blanks behind, any other mode blanks in front. Width 0 or less gives
// an empty text.
void PadToWidth(std::string& text, int32_t width, int32_t mode);

// Replaces the first "%s" of an 8-bit template by the text (the shell's
// printf-style strings that take one path).
std::string FillPercentS(std::string_view templ, std::string_view text);

// A warning box with the text, captioned with the application title, with
// the OK button only.
void ShowWarning(const std::string& text);

// A temporary file of the shell could not be created: the warning box 20501
// "ATTENZIONE! Impossibile aprire il file "%s"." captioned with the
// application title, naming the path (without one, the name the file would
// have had).
void ReportTempFileNotCreated(std::string path);

}  // namespace ek
