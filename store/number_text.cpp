/*
 * Measures and converts decimal numbers with hand-written scans and std::from_chars, neither of
 * which looks at the locale. ScanDecimalReal decides how much of a text is a number, and
 * ReadTypedReal converts only when that scan covers the whole text, so words and partial numbers
 * never reach the conversion there. std::from_chars refuses a leading '+', which is why both real
 * conversions strip it first. The functions share no state.
 */
#include "store/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace ek {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal number (digits, an optional point, an optional
// exponent) that is out of the range of a double is too large rather than
// too small: its first significant digit stands at or above 10^1.
bool Overflows(std::string_view number) {
  // "123" ends with 3 and "0.001" with -2: zeros before the first significant digit count only
  // after the point.
  int64_t position = 0;  // the power of ten of the first significant digit, plus one
  bool seen = false;
  bool point = false;
  size_t i = 0;
  for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
    const char c = number[i];
    if (c == '.') {
      point = true;
    } else if (!seen && c == '0') {
      if (point) --position;
    } else if (!seen) {
      seen = true;
      if (!point) ++position;
    } else if (!point) {
      ++position;
    }
  }
  // A mantissa of zeros is never too large, whatever its exponent.
  if (!seen) return false;
  int64_t exponent = 0;
  bool negative = false;
  if (i < number.size()) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size(); ++i) {
      // Growth stops once the exponent reaches 2^40, so a long run of digits cannot overflow the
      // integer.
      if (exponent < (int64_t{1} << 40)) exponent = exponent * 10 + (number[i] - '0');
    }
  }
  // The sign is enough because the number is already known to be out of range: "1e400" gives 401,
  // "1e-400" gives -399.
  return position + (negative ? -exponent : exponent) > 0;
}

// The text is the word, in any case.
bool IsWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the text is lowered, so the word must be given in lower case.
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != word[i]) return false;
  }
  return true;
}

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
    // The exponent counts only with a digit of its own: "12e+" reads as the 2 characters of "12".
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) ++j;
      i = j;
    }
  }
  return i;
}

bool DecimalRealValue(std::string_view number, double& value) {
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty() || number.front() == '+') return false;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Trailing characters fail the call, yet value is already set then: "12x" returns false with 12
  // in it.
  return ec == std::errc() && end == number.data() + number.size() && std::isfinite(value);
}

TypedReal ReadTypedReal(std::string_view text) {
  TypedReal out;
  out.read = ScanDecimalReal(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (out.read == 0) {
    std::string_view word = text;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    if (IsWord(word, "inf") || IsWord(word, "infinity")) {
      out.kind = TypedReal::Kind::kTooLarge;
      out.value = negative ? -HUGE_VAL : HUGE_VAL;
      out.read = text.size();
    } else if (IsWord(word, "nan")) {
      out.kind = TypedReal::Kind::kNotANumber;
      out.read = text.size();
    }
    return out;
  }
  // The kind stays kMalformed, and read tells where the number ended: 2 for "12x".
  if (out.read != text.size()) return out;
  std::string_view number = text;
  if (number.front() == '+' || number.front() == '-') number.remove_prefix(1);
  double v = 0.0;
  const std::errc ec = std::from_chars(number.data(), number.data() + number.size(), v).ec;
  // from_chars gives the same error for too large and too small.
  if (ec == std::errc::result_out_of_range && Overflows(number)) {
    out.kind = TypedReal::Kind::kTooLarge;
    out.value = negative ? -HUGE_VAL : HUGE_VAL;
    return out;
  }
  // Too small for a double: zero, of the number's sign.
  if (ec != std::errc()) v = 0.0;
  out.kind = TypedReal::Kind::kNumber;
  out.value = negative ? -v : v;
  return out;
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
    // Tested before multiplying, so the magnitude never passes the int64_t maximum and can be
    // negated. After an overflow the digits are still read but no longer added.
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
