/*
 * Recognises decimal numbers at the start of a text without consulting the locale. A real takes
 * two steps, ScanDecimalReal measuring it and DecimalRealValue converting exactly those
 * characters, while an integer is measured and converted in one pass.
 */
#include "shell/core/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ek {
namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

size_t ScanDecimalReal(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t mantissa = 0;
  for (; i < t.size() && IsDigit(t[i]); ++i) ++mantissa;
  if (i < t.size() && t[i] == '.') {
    for (++i; i < t.size() && IsDigit(t[i]); ++i) ++mantissa;
  }
  if (mantissa == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    // An exponent counts only with a digit in it: "2e+5" gives 4, but "2e+" gives 1 and leaves the
    // "e+" unread.
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) ++j;
      i = j;
    }
  }
  return i;
}

bool DecimalRealValue(std::string_view number, double& value) {
  // std::from_chars accepts a leading minus but no plus.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty() || number.front() == '+') return false;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  return ec == std::errc() && end == number.data() + number.size() && std::isfinite(value);
}

ScannedInteger ScanDecimalInteger(std::string_view t) {
  ScannedInteger out;
  size_t i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  const size_t digits = i;
  uint64_t magnitude = 0;
  constexpr auto kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  for (; i < t.size() && IsDigit(t[i]); ++i) {
    const auto d = static_cast<uint64_t>(t[i] - '0');
    // Tested before multiplying, so magnitude never passes kLimit and negating it below is safe
    // from overflow. After an overflow the digits are still counted in read.
    if (out.overflow || magnitude > (kLimit - d) / 10) {
      out.overflow = true;
    } else {
      magnitude = magnitude * 10 + d;
    }
  }
  if (i == digits) return out;
  out.read = i;
  out.value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  return out;
}

}  // namespace ek
