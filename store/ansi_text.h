// Windows-1252 texts as the shell and the report tables handle them: the
// code page's upper case, comparison regardless of case, and the
// replacement of a placeholder ("[§UDM]") regardless of case.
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

}  // namespace ek
