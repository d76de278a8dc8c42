// The names of the shell's temporary files and the checks of what a path
// names. They hold no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ek {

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

}  // namespace ek
