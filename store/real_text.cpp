// The texts of reals in the display formats of the units: the format's
// text, the text of a typed value, the text that reads back as the value,
// and the text fitted to a report column.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "store/number_text.h"
#include "store/typed_values.h"

namespace ek {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A display format: "%", an optional "+", an optional "." and up to two
// digits, then f, e, E, g or G. False for anything else, so that no text
// from a file ever reaches printf as a format.
struct DisplayFormat {
  bool plus = false;
  int32_t precision = -1;  // none given: printf's 6
  char conversion = 'f';
};

bool ParseDisplayFormat(std::string_view format, DisplayFormat& out) {
  size_t i = 0;
  if (i >= format.size() || format[i++] != '%') return false;
  if (i < format.size() && format[i] == '+') {
    out.plus = true;
    ++i;
  }
  if (i < format.size() && format[i] == '.') {
    ++i;
    int32_t digits = 0;
    int32_t value = 0;
    while (i < format.size() && IsDigit(format[i]) && digits < 2) {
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

int32_t PrecisionOf(const DisplayFormat& f) { return f.precision < 0 ? 6 : f.precision; }

// True when the digits of the number's mantissa (those before an exponent)
// are all 0.
bool ShowsZero(std::string_view text) {
  for (char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return false;
  }
  return true;
}

// printf's text of the value in the format (literal formats only, so that
// the compiler checks every one).
int FormatInto(char* buffer, size_t size, double value, const DisplayFormat& f) {
  const int p = PrecisionOf(f);
  switch (f.conversion) {
    case 'f': return f.plus ? std::snprintf(buffer, size, "%+.*f", p, value) : std::snprintf(buffer, size, "%.*f", p, value);
    case 'e': return f.plus ? std::snprintf(buffer, size, "%+.*e", p, value) : std::snprintf(buffer, size, "%.*e", p, value);
    case 'E': return f.plus ? std::snprintf(buffer, size, "%+.*E", p, value) : std::snprintf(buffer, size, "%.*E", p, value);
    case 'g': return f.plus ? std::snprintf(buffer, size, "%+.*g", p, value) : std::snprintf(buffer, size, "%.*g", p, value);
    default: return f.plus ? std::snprintf(buffer, size, "%+.*G", p, value) : std::snprintf(buffer, size, "%.*G", p, value);
  }
}

std::string PrintSigned(double value, const DisplayFormat& f) {
  const int n = FormatInto(nullptr, 0, value, f);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  FormatInto(text.data(), text.size(), value, f);
  text.resize(static_cast<size_t>(n));
  return text;
}

// The same, a text of zeros without its sign.
std::string PrintReal(double value, const DisplayFormat& f) {
  std::string text = PrintSigned(value, f);
  if (!text.empty() && (text[0] == '-' || text[0] == '+') && ShowsZero(text)) text.erase(0, 1);
  return text;
}

// A fixed text without the zeros that end its decimals, and without its
// point when none is left ("12.50" is "12.5", "-0.50" "-0.5", "0.0" "0");
// a text in exponent notation as it is.
std::string WithoutTrailingZeros(std::string text) {
  if (text.find('.') == std::string::npos || text.find_first_of("eE") != std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// The value rounded to a number of significant digits as "%.*e" writes it
// ("-7.10000000000000e-03"), with the count of its digits up to the last one
// that is not 0 and its power of ten.
struct RoundedReal {
  std::string text;
  int32_t digits = 1;
  int32_t exponent = 0;
};

RoundedReal RoundedTo(double value, int32_t significant) {
  RoundedReal r;
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "%.*e", std::clamp(significant, 1, 17) - 1, value);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return r;
  r.text.assign(buffer, static_cast<size_t>(n));
  const size_t e = r.text.find('e');
  if (e == std::string::npos) return r;
  std::from_chars(r.text.data() + e + (r.text[e + 1] == '+' ? 2 : 1), r.text.data() + r.text.size(), r.exponent);
  int32_t digits = 0;
  int32_t last = 1;
  for (size_t i = 0; i < e; ++i) {
    if (!IsDigit(r.text[i])) continue;
    ++digits;
    if (r.text[i] != '0') last = digits;
  }
  r.digits = last;
  return r;
}

}  // namespace

std::string DisplayRealText(double value, std::string_view format) {
  DisplayFormat f;
  if (format.empty() || !ParseDisplayFormat(format, f)) return {};
  if (!std::isfinite(value)) return std::string(kNotANumberText);
  return PrintReal(value, f);
}

std::string SignedRealText(double value, std::string_view format) {
  DisplayFormat f;
  if (format.empty() || !ParseDisplayFormat(format, f)) return {};
  if (!std::isfinite(value)) return std::string(kNotANumberText);
  return PrintSigned(value, f);
}

namespace {

// The rounded value in the format's notation with the decimals that show
// its digits whole (no fewer than the format's); a fixed text that would
// need more than 15 decimals is written in exponent notation.
std::string RoundedInFormat(const RoundedReal& whole, const DisplayFormat& f, double fallback) {
  double rounded = fallback;
  if (!DecimalRealValue(whole.text, rounded)) rounded = fallback;
  DisplayFormat more = f;
  const int32_t precision = PrecisionOf(f);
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
  return PrintReal(rounded, more);
}

}  // namespace

std::string TypedRealText(double value, std::string_view format, int32_t significantDigits) {
  DisplayFormat f;
  if (format.empty() || !ParseDisplayFormat(format, f)) return {};
  if (!std::isfinite(value)) return std::string(kNotANumberText);
  const std::string shown = PrintReal(value, f);
  const RoundedReal whole = RoundedTo(value, significantDigits);
  // More digits than anyone types by hand are the mark of a computed value
  // or of one typed in another unit: the format shows it as it always has.
  constexpr int32_t kMostTypedDigits = 12;
  if (whole.digits > kMostTypedDigits) return shown;
  double back = 0.0;
  if (DecimalRealValue(shown, back) && RoundedTo(back, significantDigits).text == whole.text) return shown;
  // The digits the format hides: the same notation, with the decimals that
  // show the rounded value whole.
  double rounded = value;
  if (!DecimalRealValue(whole.text, rounded)) return shown;
  return RoundedInFormat(whole, f, rounded);
}

std::string ReadBackRealText(double value, std::string_view format, int32_t significantDigits,
                             const std::function<bool(double)>& givesBack) {
  DisplayFormat f;
  if (format.empty() || !ParseDisplayFormat(format, f)) return {};
  if (!std::isfinite(value)) return std::string(kNotANumberText);
  const auto readsBack = [&](const std::string& text) {
    double back = 0.0;
    return DecimalRealValue(text, back) && givesBack(back);
  };
  const std::string shown = PrintReal(value, f);
  if (readsBack(shown)) return shown;
  const int32_t most = std::clamp(significantDigits, 1, 17);
  // The fewest digits that give the value back; at each count the same
  // notation as the format's, with the decimals those digits need.
  for (int32_t digits = 1; digits <= most; ++digits) {
    const RoundedReal rounded = RoundedTo(value, digits);
    if (rounded.digits < digits) continue;  // the text of fewer digits, tried already
    std::string text = RoundedInFormat(rounded, f, value);
    if (readsBack(text)) return text;
  }
  // No text of those digits gives the value back (a value that a unit
  // conversion or a calculation took beyond them): the value to the last of them.
  return RoundedInFormat(RoundedTo(value, most), f, value);
}

namespace {

// The value in the exponent notation of its format, from the decimals that
// show its digits (its typed significant digits, or 15; at least the
// format's decimals) down to none.
std::vector<std::string> ExponentTexts(double value, const DisplayFormat& f, int32_t significantDigits) {
  DisplayFormat exponent = f;
  exponent.conversion = f.conversion == 'E' || f.conversion == 'G' ? 'E' : 'e';
  const int32_t digits = RoundedTo(value, significantDigits > 0 ? significantDigits : 15).digits;
  const int32_t most = std::clamp(std::max(digits - 1, PrecisionOf(f)), 0, 16);
  std::vector<std::string> texts;
  for (int32_t decimals = most; decimals >= 0; --decimals) {
    exponent.precision = decimals;
    texts.push_back(PrintReal(value, exponent));
  }
  return texts;
}

// The number of an exponent text ("-1.00000000E+00", "1.25e+01",
// "7.1e-03") in fixed notation with the same digits ("-1", "12.5",
// "0.0071"), without the zeros that end its decimals; empty where its
// exponent is above its decimals: those digits would need zeros in front of
// the point that its rounding does not give ("1.2e+08" is no "120000000").
// It is the same decimal number, so it reads back as the exponent text does.
std::string FixedFromExponent(std::string_view text) {
  const size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos || e + 1 >= text.size()) return {};
  std::string sign;
  std::string digits;
  for (size_t i = 0; i < e; ++i) {
    if (IsDigit(text[i])) {
      digits += text[i];
    } else if (i == 0 && (text[i] == '-' || text[i] == '+')) {
      sign = text[i];
    } else if (text[i] != '.') {
      return {};
    }
  }
  const char* from = text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0);
  int32_t exponent = 0;
  const auto [end, fault] = std::from_chars(from, text.data() + text.size(), exponent);
  if (fault != std::errc() || end != text.data() + text.size() || digits.empty()) return {};
  const int32_t decimals = static_cast<int32_t>(digits.size()) - 1;
  if (exponent > decimals) return {};
  std::string fixed;
  if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return sign + WithoutTrailingZeros(fixed);
}

}  // namespace

std::string ColumnRealText(double value, std::string_view format, int32_t width, int32_t significantDigits) {
  const std::string text =
      significantDigits > 0 ? TypedRealText(value, format, significantDigits) : DisplayRealText(value, format);
  DisplayFormat f;
  if (static_cast<int64_t>(text.size()) <= width || !std::isfinite(value) || !ParseDisplayFormat(format, f)) {
    return text;
  }
  // Too wide for the column: the exponent notation, the widest that fits.
  for (std::string& shorter : ExponentTexts(value, f, significantDigits)) {
    if (static_cast<int64_t>(shorter.size()) <= width) return shorter;
  }
  return text;
}

std::vector<std::string> RealTextForms(double value, std::string_view format, int32_t significantDigits) {
  DisplayFormat f;
  if (format.empty() || !ParseDisplayFormat(format, f)) return {};
  if (!std::isfinite(value)) return {std::string(kNotANumberText)};
  std::vector<std::string> forms;
  const auto add = [&forms](std::string text) {
    if (!text.empty() && std::find(forms.begin(), forms.end(), text) == forms.end()) forms.push_back(std::move(text));
  };
  if (significantDigits > 0) add(TypedRealText(value, format, significantDigits));
  const std::string shown = PrintReal(value, f);
  add(shown);
  const std::vector<std::string> exponentTexts = ExponentTexts(value, f, significantDigits);
  for (const std::string& text : exponentTexts) add(text);
  // Where no notation fits: the format's text without the zeros that end
  // its decimals, the same value in fewer characters; then each exponent
  // text's number in fixed notation where that is shorter ("-1" for
  // "-1E+00", "12.2" for "1.22e+01"), so that a value that fits in a few
  // digits is shown in them whatever its format.
  add(WithoutTrailingZeros(shown));
  for (const std::string& text : exponentTexts) {
    std::string fixed = FixedFromExponent(text);
    if (fixed.size() < text.size()) add(std::move(fixed));
  }
  // Last, a value that rounds to zero at the format's decimals or fewer is
  // that zero where nothing else fits (a zero has no sign): no mark
  // stands for a number too small for its place.
  if (std::abs(value) < 0.5) {
    DisplayFormat fixed;
    for (int32_t decimals = std::min(PrecisionOf(f), 16); decimals >= 0; --decimals) {
      fixed.precision = decimals;
      std::string text = PrintReal(value, fixed);
      if (ShowsZero(text)) add(std::move(text));
    }
  }
  return forms;
}

std::string FittedText(const std::vector<std::string>& forms, const std::function<bool(std::string_view)>& fits) {
  if (forms.empty()) return {};
  size_t longest = 1;
  for (const std::string& text : forms) {
    if (fits(text)) return text;
    longest = std::max(longest, text.size());
  }
  // Nothing fits: the mark of a number too wide for its place.
  std::string mark = "?";
  while (mark.size() < longest && fits(mark + "?")) mark += '?';
  return mark;
}

}  // namespace ek
