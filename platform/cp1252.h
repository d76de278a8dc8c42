// Windows-1252 ("ANSI") text, with our own table, independent of the locale.
// Every byte maps to one UTF-16 unit; a unit the code page cannot hold becomes '?'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek::platform {

// The UTF-16 unit of a Windows-1252 byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value.
char16_t Cp1252ToUnit(uint8_t byte);

// The Windows-1252 byte of a UTF-16 unit, or -1 when it has none.
int UnitToCp1252(char16_t unit);

// One byte per unit; '?' for what cannot be mapped (each unit of a surrogate pair too).
std::string Utf16ToCp1252(std::u16string_view text);
std::u16string Cp1252ToUtf16(std::string_view text);

// Windows-1252 texts shown by a toolkit that works in UTF-8, and back. Never
// for paths, which are UTF-8 all the way (platform/file.h).
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

}  // namespace ek::platform
