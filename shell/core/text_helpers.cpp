#include "shell/core/text_helpers.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bridge/bridge.h"
#include "platform/cp1252.h"
#include "platform/file.h"
#include "shell/core/command_table.h"
#include "store/gv_block.h"
#include "store/ucstring.h"

namespace ek {
namespace {

template <typename T>
T Read(const void* value) {
  T v{};
  std::memcpy(&v, value, sizeof v);
  return v;
}

// A display format the shell writes with: "%", an optional "+", an optional
// "." and up to two digits, then f, e, g, E or G. False for anything else, so
// that no text from a file ever reaches printf as a format.
struct NumberFormat {
  bool plus = false;
  int precision = -1;
  char conversion = 'f';
};

bool ParseNumberFormat(std::string_view format, NumberFormat& out) {
  size_t i = 0;
  if (i >= format.size() || format[i++] != '%') return false;
  if (i < format.size() && format[i] == '+') {
    out.plus = true;
    ++i;
  }
  if (i < format.size() && format[i] == '.') {
    ++i;
    int digits = 0;
    int value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && digits < 2) {
      value = value * 10 + (format[i++] - '0');
      ++digits;
    }
    out.precision = value;
  }
  if (i + 1 != format.size()) return false;
  const char c = format[i];
  if (c != 'f' && c != 'e' && c != 'g' && c != 'E' && c != 'G') return false;
  out.conversion = c;
  return true;
}

std::string FormatNumber(double v, const NumberFormat& f) {
  char buf[512];
  const int p = f.precision < 0 ? 6 : f.precision;
  const size_t size = sizeof buf;
  int n = 0;
  switch (f.conversion) {
    case 'f': n = f.plus ? std::snprintf(buf, size, "%+.*f", p, v) : std::snprintf(buf, size, "%.*f", p, v); break;
    case 'e': n = f.plus ? std::snprintf(buf, size, "%+.*e", p, v) : std::snprintf(buf, size, "%.*e", p, v); break;
    case 'E': n = f.plus ? std::snprintf(buf, size, "%+.*E", p, v) : std::snprintf(buf, size, "%.*E", p, v); break;
    case 'g': n = f.plus ? std::snprintf(buf, size, "%+.*g", p, v) : std::snprintf(buf, size, "%.*g", p, v); break;
    default: n = f.plus ? std::snprintf(buf, size, "%+.*G", p, v) : std::snprintf(buf, size, "%.*G", p, v); break;
  }
  if (n < 0) return {};
  return std::string(buf, std::min(static_cast<size_t>(n), size - 1));
}

}  // namespace

bool EntryExists(std::string_view path) {
  const std::string native = platform::NativePath(path);
  struct stat st {};
  return !native.empty() && ::lstat(native.c_str(), &st) == 0;
}

char UpperCp1252(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
  switch (b) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return c;
  }
}

std::string UpperCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCp1252(c);
  return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCp1252(a[i]) != UpperCp1252(b[i])) return false;
  }
  return true;
}

void AnsiToWide(char16_t* out, std::string_view ansi, int32_t& count, int32_t capacity) {
  count = 0;
  if (out == nullptr || capacity <= 0) return;
  const size_t n = ansi.size() < static_cast<size_t>(capacity) ? ansi.size() : static_cast<size_t>(capacity);
  for (size_t i = 0; i < n; ++i) out[i] = platform::Cp1252ToUnit(static_cast<uint8_t>(ansi[i]));
  count = static_cast<int32_t>(n);
}

void AnsiToWideBounded(char16_t* out, std::string_view ansi, int8_t& length, int32_t capacity) {
  length = 0;
  if (out == nullptr || capacity <= 0) return;
  size_t n = ansi.size() < 256 ? ansi.size() : 256;
  const size_t keep = static_cast<size_t>(capacity - 1);
  if (n > keep) n = keep;
  if (n > 127) n = 127;  // what a signed length byte can count
  for (size_t i = 0; i < n; ++i) out[i] = platform::Cp1252ToUnit(static_cast<uint8_t>(ansi[i]));
  out[n] = 0;
  length = static_cast<int8_t>(n);
}

int32_t ReplaceText(std::string& text, std::string_view pattern, std::string_view replacement, int32_t all) {
  if (pattern.empty()) return 0;
  std::string upper = UpperCp1252(text);
  int32_t count = 0;
  size_t from = 0;
  for (;;) {
    const size_t at = upper.find(pattern, from);
    if (at == std::string::npos) break;
    text.replace(at, pattern.size(), replacement);
    upper.replace(at, pattern.size(), replacement);
    ++count;
    if (all == 0) break;
    from = at + replacement.size();
  }
  return count;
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
    if (!EntryExists(path)) return path;
    ++ticks;
  }
}

std::string MakeTempFileName(std::string_view extension) {
  return MakeUniqueFileName(platform::TempFolder(), extension);
}

bool FileExists(std::string_view path) { return platform::PathExists(path); }

std::string LoadText(int32_t id) {
  char16_t buffer[256] = {};
  if (ShellCommands().captionText) {
    ShellCommands().captionText(id, buffer, 255);
  } else {
    LoadUCString(id, buffer, 255);
  }
  buffer[255] = 0;
  int32_t n = 0;
  while (n < 255 && buffer[n] != 0) ++n;
  std::string out;
  WideToAnsiTrimmed(buffer, out, n);
  return out;
}

std::string FormatTypedValue(const void* value, int32_t row, int32_t kind, int32_t byteSize, int32_t unitCode,
                             std::string_view format, double factor) {
  if (kind == kStoreRowNumber) return std::to_string(row);
  if (value == nullptr) return {};
  switch (kind) {
    case kStoreInt1:
    case kStoreBool1: return std::to_string(Read<int8_t>(value));
    case kStoreInt2:
    case kStoreBool2: return std::to_string(Read<int16_t>(value));
    case kStoreInt4:
    case kStoreBool4: return std::to_string(Read<int32_t>(value));
    case kStoreReal4:
    case kStoreReal8: {
      NumberFormat f;
      if (format.empty() || !ParseNumberFormat(format, f)) return {};
      double v = kind == kStoreReal4 ? static_cast<double>(Read<float>(value)) : Read<double>(value);
      v = unitCode == kUnitOffsetCode ? v - factor : v / factor;
      if (!std::isfinite(v)) return std::string(kNotANumberText);
      return FormatNumber(v, f);
    }
    case kStoreAnsi: {
      if (byteSize <= 0) return {};
      const char* text = static_cast<const char*>(value);
      size_t n = 0;
      while (n < static_cast<size_t>(byteSize) && text[n] != '\0') ++n;
      return std::string(text, n);
    }
    case kStoreWide: {
      if (byteSize < 2) return {};
      const int32_t units = byteSize / 2;
      std::u16string text(static_cast<size_t>(units), u'\0');
      std::memcpy(text.data(), value, static_cast<size_t>(units) * 2);
      std::string out;
      WideToAnsiTrimmed(text.data(), out, units);
      return out;
    }
    default: return {};
  }
}

void PadToWidth(std::string& text, int32_t width, int32_t mode) {
  if (width <= 0) {
    text.clear();
    return;
  }
  const auto w = static_cast<size_t>(width);
  if (mode == kAlignBlank) {
    text.assign(w, ' ');
  } else if (text.size() > w || text == kNotANumberText) {
    text = " " + std::string(w - 1, '*');
  } else if (mode == kAlignLeft) {
    text.append(w - text.size(), ' ');
  } else {
    text.insert(0, w - text.size(), ' ');
  }
}

std::string FillPercentS(std::string_view templ, std::string_view text) {
  std::string out(templ);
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
  if (path.empty()) path = MakeTempFileName(".TMP");
  const std::string text = FillPercentS(LoadText(kStrCannotOpenFile), path);
  ShowMessageBox(GV().mainWindow, text.c_str(), LoadText(kStrAppTitle).c_str(), kMbOk | kMbIconWarning);
}

}  // namespace ek
