// Windows-1252 texts as the shell and the report tables handle them: the
// code page's upper case, comparison regardless of case, the replacement
// of a placeholder ("[§UDM]") regardless of case, and the conversion into
// the UTF-16 fields of fixed size. (WideToAnsiTrimmed, the conversion the
// other way, is a bridge service.)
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

// Replaces the first occurrence of the pattern (given in upper case), or
// every one when all is not 0, regardless of case; returns the number of
// replacements. "[§UDM]" matches "[§UdM]", "[§N]" matches "[§n]".
int32_t ReplaceText(std::string& text, std::string_view pattern, std::string_view replacement, int32_t all);

// Converts the whole 8-bit text into the buffer, one unit per byte, and sets
// count to the units written. No terminator is written; the caller zeroes the
// buffer first. Never writes more than capacity units: a longer text is cut.
void AnsiToWide(char16_t* out, std::string_view ansi, int32_t& count, int32_t capacity);

// Converts at most 256 bytes of the text and keeps at most capacity - 1 of
// the units, writes them with a terminating zero and stores their number in
// length (the 16-unit symbol and the 32-unit name of a unit record).
void AnsiToWideBounded(char16_t* out, std::string_view ansi, int8_t& length, int32_t capacity);

}  // namespace ek
