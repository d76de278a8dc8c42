// The shell's small text and value helpers: between the application layer's
// UTF-16 texts in fixed fields and the shell's 8-bit (Windows-1252) texts,
// the text of a real as the fields show it, the names of temporary files and
// the warning boxes. They hold no state. The case of Windows-1252 texts and
// placeholder replacement (store/ansi_text.h), the text of a string id
// (LoadText, store/caption_text.h) and the text of a typed value of a mask
// row with padding to a report column (store/typed_values.h), which the
// report tables share, come with this header. (WideToAnsiTrimmed, the
// conversion the other way, is a bridge service.)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/ansi_text.h"
#include "store/caption_text.h"
#include "store/typed_values.h"

namespace ek {

// Converts the whole 8-bit text into the buffer, one unit per byte, and sets
// count to the units written. No terminator is written; the caller zeroes the
// buffer first. Never writes more than capacity units: a longer text is cut.
void AnsiToWide(char16_t* out, std::string_view ansi, int32_t& count, int32_t capacity);

// Converts at most 256 bytes of the text and keeps at most capacity - 1 of
// the units, writes them with a terminating zero and stores their number in
// length (the 16-unit symbol and the 32-unit name of a unit record).
void AnsiToWideBounded(char16_t* out, std::string_view ansi, int8_t& length, int32_t capacity);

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
