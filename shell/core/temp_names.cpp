/*
 * Finds free names for temporary files by trial: the millisecond count gives the first candidate,
 * and the count goes up until lstat finds no entry there.
 */
#include "shell/core/temp_names.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "platform/file.h"

namespace ek {

bool EntryExists(std::string_view path) {
  const std::string native = platform::NativePath(path);
  struct stat st {};
  // lstat looks at a link itself, where stat would follow it and miss a link to nothing. An lstat
  // that fails for another reason also counts as no entry.
  return !native.empty() && ::lstat(native.c_str(), &st) == 0;
}

std::string MakeUniqueFileName(std::string_view folder, std::string_view extension) {
  const auto ticks = static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  return MakeUniqueFileName(folder, extension, ticks);
}

std::string MakeUniqueFileName(std::string_view folder, std::string_view extension, uint32_t ticks) {
  std::string base(folder);
  if (base.empty() || base.back() != '/') base += '/';
  for (;;) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08X", static_cast<unsigned>(ticks));
    // Skips the first two of the eight digits: 12345678 gives "~$345678", so the names come round
    // again after 16777216 ms, about 4.7 hours.
    std::string path = base + "~$" + (digits + 2);
    path += extension;
    if (!EntryExists(path)) return path;
    ++ticks;
  }
}

std::string MakeTempFileName(std::string_view extension) {
  return MakeUniqueFileName(platform::TempFolder(), extension);
}

bool FileExists(std::string_view path) { return platform::PathExists(path); }

}  // namespace ek
