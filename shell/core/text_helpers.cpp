/*
 * Converts 8-bit texts into fixed UTF-16 fields, makes free temporary names and shows the shell's
 * warnings. The conversions cut a text to the field and report the units kept, so their callers
 * need no length check of their own. The warning about a temporary file joins the other parts: it
 * makes a name when it has none, fills it into a loaded template and shows the box.
 */
#include "shell/core/text_helpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/file.h"
#include "store/gv_block.h"

namespace ek {

bool EntryExists(std::string_view path) {
  const std::string native = platform::NativePath(path);
  struct stat st {};
  return !native.empty() && ::lstat(native.c_str(), &st) == 0;
}

void AnsiToWide(char16_t* out, std::string_view ansi, int32_t& count, int32_t capacity) {
  count = 0;
  if (out == nullptr || capacity <= 0) return;
  // The smaller of text and capacity: 20 bytes into 16 units writes 16 and leaves no room for a
  // zero.
  const size_t n = ansi.size() < static_cast<size_t>(capacity) ? ansi.size() : static_cast<size_t>(capacity);
  for (size_t i = 0; i < n; ++i) out[i] = platform::Cp1252ToUnit(static_cast<uint8_t>(ansi[i]));
  count = static_cast<int32_t>(n);
}

void AnsiToWideBounded(char16_t* out, std::string_view ansi, int8_t& length, int32_t capacity) {
  length = 0;
  if (out == nullptr || capacity <= 0) return;
  size_t n = ansi.size() < 256 ? ansi.size() : 256;
  // One unit is held back for the zero: with capacity 16 a text of 20 bytes keeps 15 units, and
  // the zero goes to out[15]. With capacity 1 just the zero is written.
  const size_t keep = static_cast<size_t>(capacity - 1);
  if (n > keep) n = keep;
  if (n > 127) n = 127;  // what a signed length byte can count
  for (size_t i = 0; i < n; ++i) out[i] = platform::Cp1252ToUnit(static_cast<uint8_t>(ansi[i]));
  out[n] = 0;
  length = static_cast<int8_t>(n);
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
    std::string path = base + "~$" + (digits + 2);
    path += extension;
    // The name is free at the moment of the test and is not reserved, so the creation has to cope
    // with a file that appeared since.
    if (!EntryExists(path)) return path;
    ++ticks;
  }
}

std::string MakeTempFileName(std::string_view extension) {
  return MakeUniqueFileName(platform::TempFolder(), extension);
}

bool FileExists(std::string_view path) { return platform::PathExists(path); }

std::string FillPercentS(std::string_view templ, std::string_view text) {
  std::string out(templ);
  // A template without "%s" comes back unchanged, and a "%s" inside the text put in is not
  // replaced.
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, text);
  return out;
}

void ShowWarning(const std::string& text) {
  constexpr int32_t kStrAppTitle = 57344;
  ShowMessageBox(0, text.c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
}

void ReportTempFileNotCreated(std::string path) {
  constexpr int32_t kStrCannotOpenFile = 20501;
  constexpr int32_t kStrAppTitle = 57344;
  // The parameter is a copy, so it can be filled here. This name is made now, for the message
  // alone.
  if (path.empty()) path = MakeTempFileName(".TMP");
  const std::string text = FillPercentS(LoadText(kStrCannotOpenFile), path);
  ShowMessageBox(GV().mainWindow, text.c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
}

}  // namespace ek
