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
#include "shell/core/number_text.h"
#include "store/gv_block.h"

namespace ek {
namespace {

// A value rounded to a number of significant digits, as "%.*e" writes it
// ("-7.10000000000000e-03"), with the count of its digits once its trailing
// zeros are gone and its power of ten.
struct Rounded {
  std::string text;
  int32_t digits = 1;
  int32_t exponent = 0;
};

Rounded RoundedTo(double v, int32_t significant) {
  Rounded r;
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%.*e", std::clamp(significant, 1, 17) - 1, v);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return r;
  r.text.assign(buf, static_cast<size_t>(n));
  const size_t e = r.text.find('e');
  if (e == std::string::npos) return r;
  r.exponent = std::atoi(r.text.c_str() + e + 1);
  int32_t digits = 0;
  int32_t last = 1;  // the digits up to the last one that is not 0
  for (size_t i = 0; i < e; ++i) {
    if (r.text[i] < '0' || r.text[i] > '9') continue;
    ++digits;
    if (r.text[i] != '0') last = digits;
  }
  r.digits = last;
  return r;
}

}  // namespace

std::string ShownRealText(double value, std::string_view format, int32_t significantDigits) {
  NumberFormat f;
  if (format.empty() || !ParseNumberFormat(format, f)) return {};
  if (!std::isfinite(value)) return std::string(kNotANumberText);
  const std::string shown = FormatNumber(value, f);
  const Rounded whole = RoundedTo(value, significantDigits);
  // More digits than anyone types by hand are the mark of a computed value
  // or of one typed in another unit: the format shows it as it always has.
  constexpr int32_t kMostTypedDigits = 12;
  if (whole.digits > kMostTypedDigits) return shown;
  double back = 0.0;
  if (ScanDecimalReal(shown) == shown.size() && DecimalRealValue(shown, back) &&
      RoundedTo(back, significantDigits).text == whole.text) {
    return shown;
  }
  // The digits the format hides: the same notation, with the decimals that
  // show the rounded value whole.
  double rounded = value;
  if (!DecimalRealValue(whole.text, rounded)) return shown;
  NumberFormat more = f;
  const int32_t precision = f.precision < 0 ? 6 : f.precision;
  switch (f.conversion) {
    case 'f': {
      const int32_t decimals = whole.digits - 1 - whole.exponent;
      if (decimals > 15) {
        more.conversion = 'e';
        more.precision = whole.digits - 1;
      } else {
        more.precision = std::max(precision, decimals);
      }
      break;
    }
    case 'e':
    case 'E': more.precision = std::max(precision, whole.digits - 1); break;
    default: more.precision = std::max(precision, whole.digits); break;
  }
  return FormatNumber(rounded, more);
}

int32_t RealDigits(int32_t kind) { return kind == kStoreReal4 ? 7 : 15; }

bool StoreReal(void* cell, int32_t kind, int32_t byteSize, double value) {
  if (cell == nullptr || std::isnan(value)) return false;
  if (kind == kStoreReal4) {
    if (byteSize < 4) return false;
    const float largest = std::numeric_limits<float>::max();
    const float v = std::fabs(value) > largest ? (value < 0.0 ? -largest : largest) : static_cast<float>(value);
    std::memcpy(cell, &v, sizeof v);
    return true;
  }
  if (byteSize < 8) return false;
  const double v = std::isinf(value) ? std::copysign(std::numeric_limits<double>::max(), value) : value;
  std::memcpy(cell, &v, sizeof v);
  return true;
}

bool EntryExists(std::string_view path) {
  const std::string native = platform::NativePath(path);
  struct stat st {};
  return !native.empty() && ::lstat(native.c_str(), &st) == 0;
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
