// Texts in fixed UTF-16 buffers, placeholder filling and number formatting.
#include "store/ucstring.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/cp1252.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/string_table.h"
#include "bridge/bridge.h"
#include "resources/string_ids.h"
#include "store/gv_block.h"
#include "store/language.h"
#include "store/units.h"

namespace ek {
namespace {

// Width of the fields the placeholder fillers format into.
constexpr int32_t kFillFieldWidth = 20;
// Room for one placeholder text as loaded (they are 4 and 6 units).
constexpr int32_t kPlaceholderCapacity = 16;

// Loads a placeholder string; returns its length.
int32_t LoadPlaceholder(int32_t id, char16_t (&buffer)[kPlaceholderCapacity]) {
  return LoadUCString(id, buffer, kPlaceholderCapacity);
}

// Replaces the first occurrence of the placeholder in the text (its length by
// LenUCString) with the replacement; whatever passes capacity - 1 units is
// lost and the text stays terminated. Returns false when there is none.
bool ReplaceFirst(char16_t* text, int32_t capacity, const char16_t* placeholder, int32_t placeholderLength,
                  const char16_t* replacement, int32_t replacementLength) {
  const int32_t length = LenUCString(text, capacity);
  const int32_t at = IndexUCString(text, placeholder, length, placeholderLength);
  if (at == 0) return false;
  std::u16string result(text, static_cast<size_t>(at - 1));
  result.append(replacement, static_cast<size_t>(std::max(replacementLength, 0)));
  const int32_t tail = at - 1 + placeholderLength;
  result.append(text + tail, static_cast<size_t>(length - tail));
  const size_t kept = std::min(result.size(), static_cast<size_t>(capacity - 1));
  std::copy(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(kept), text);
  text[kept] = 0;
  return true;
}

// The fillers' common end: the last unit is zero, the result the new length.
int32_t FinishFilling(char16_t* text, int32_t capacity) {
  text[capacity - 1] = 0;
  return LenUCString(text, capacity);
}

// A formatted field of width units as a terminated text, trimmed on the left
// when asked; returns its length.
int32_t FieldText(char16_t* field, int32_t width, bool trimLeft) {
  field[width] = 0;
  return trimLeft ? TrimLeftUCString(field, width + 1) : width;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// ---- decimal digits of a real ------------------------------------------

// The magnitude g > 0 as 0.S x 10^t0: S the shortest decimal digits that
// read back as g (at most 17), t0 the digits before the point.
struct DecimalDigits {
  char digits[32] = {};
  int32_t count = 0;
  int32_t t0 = 0;
};

DecimalDigits Decompose(double g) {
  DecimalDigits out;
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, g, std::chars_format::scientific);
  const std::string_view s(buf, static_cast<size_t>(res.ptr - buf));
  // d[.ddd]e±XX
  const size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i) {
    if (IsDigit(s[i]) && out.count < 31) out.digits[out.count++] = s[i];
  }
  int32_t exponent = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  out.t0 = exponent + 1;
  // Trailing zeros carry nothing.
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
  return out;
}

uint64_t Pow10(int32_t n) {
  uint64_t p = 1;
  for (int32_t i = 0; i < n; ++i) p *= 10;
  return p;
}

// g x 10^(n - t) rounded half away from zero (n at most 9, t >= t0 of g, or
// any t for g = 0), from the decimal digits of g.
uint64_t RoundedDigits(const DecimalDigits& g, bool zero, int32_t n, int32_t t) {
  if (zero) return 0;
  // g x 10^(n - t) = 0.S x 10^m: the first m digits of S are its integer part.
  const int32_t m = g.t0 + n - t;
  if (m < 0) return 0;
  uint64_t value = 0;
  for (int32_t i = 0; i < m; ++i) value = value * 10 + static_cast<uint64_t>(i < g.count ? g.digits[i] - '0' : 0);
  if (m < g.count && g.digits[m] >= '5') ++value;
  return value;
}

void FillField(char16_t* field, int32_t width, char16_t c) { std::fill(field, field + width, c); }

}  // namespace

// ---- loading ---------------------------------------------------------------

int32_t LoadUCString(int32_t id, char16_t* text, int32_t capacity) {
  if (text == nullptr || capacity <= 0) return 0;
  int32_t length = 0;
  // The placeholders are the fillers' own markers, never translated: a table
  // that gave them another text would leave every filler without them.
  const bool placeholder = id == kStrPlaceholderI || id == kStrPlaceholderV || id == kStrPlaceholderUdM;
  if (!placeholder) LanguageText(id, text, capacity, length);
  if (length <= 0) {
    const std::u16string_view s = platform::StringResource(static_cast<uint32_t>(id));
    length = static_cast<int32_t>(std::min<size_t>(s.size(), static_cast<size_t>(capacity - 1)));
    std::copy(s.begin(), s.begin() + length, text);
    text[length] = 0;
  } else {
    length = std::min(length, capacity - 1);
    text[length] = 0;
  }
  LanguageResource(id, text, capacity, 2);
  return length;
}

// ---- placeholder filling ----------------------------------------------------

int32_t InsertIValuesToUCString(char16_t* text, int32_t capacity, const int32_t* values, int32_t count) {
  if (capacity < 1) FatalError("InsertIValuesToUCString-0");
  char16_t v[kPlaceholderCapacity];
  char16_t i[kPlaceholderCapacity];
  if (LoadPlaceholder(kStrPlaceholderV, v) != 4) FatalError("InsertValuesToUCString-1");
  if (LoadPlaceholder(kStrPlaceholderI, i) != 4) FatalError("InsertValuesToUCString-2");
  const int32_t length = LenUCString(text, capacity);
  const char16_t* placeholder = IndexUCString(text, v, length, 4) > 0 ? v : i;
  for (int32_t k = 0; k < count; ++k) {
    char16_t field[kFillFieldWidth + 1];
    Int4ToUString(values[k], field, kFillFieldWidth);
    const int32_t n = FieldText(field, kFillFieldWidth, true);
    if (!ReplaceFirst(text, capacity, placeholder, 4, field, n)) break;
  }
  return FinishFilling(text, capacity);
}

int32_t InsertRValuesToUCString(char16_t* text, int32_t capacity, const double* values, int32_t count,
                                int32_t mode, int32_t decimals) {
  if (capacity < 1) FatalError("InsertRValuesToUCString-0");
  char16_t v[kPlaceholderCapacity];
  if (LoadPlaceholder(kStrPlaceholderV, v) != 4) FatalError("InsertRValuesToUCString-4");
  for (int32_t k = 0; k < count; ++k) {
    char16_t field[kFillFieldWidth + 1];
    Real8ToUString(values[k], field, kFillFieldWidth, mode, decimals);
    const int32_t n = FieldText(field, kFillFieldWidth, true);
    if (!ReplaceFirst(text, capacity, v, 4, field, n)) break;
  }
  return FinishFilling(text, capacity);
}

int32_t InsertUCStringToUCString(char16_t* text, int32_t capacity, const char16_t* inserted,
                                 int32_t insertedCapacity) {
  if (capacity < 1) FatalError("InsertUCStringToUCString-0");
  char16_t v[kPlaceholderCapacity];
  if (LoadPlaceholder(kStrPlaceholderV, v) != 4) FatalError("InsertUCStringToUCString-4");
  ReplaceFirst(text, capacity, v, 4, inserted, LenUCString(inserted, insertedCapacity));
  return FinishFilling(text, capacity);
}

int32_t MKRowToUCString(char16_t* text, int32_t capacity, int32_t stringId, const void* values,
                        const int32_t* widths, const int32_t* storage, const int32_t* sizes,
                        const int32_t* unitGroups, const int32_t* trimFlags, int32_t count) {
  char16_t v[kPlaceholderCapacity];
  char16_t udm[kPlaceholderCapacity];
  const int32_t vLength = LoadPlaceholder(kStrPlaceholderV, v);
  const int32_t udmLength = LoadPlaceholder(kStrPlaceholderUdM, udm);
  if (vLength != 4) return vLength;
  if (udmLength != 6) return udmLength;
  // Like every other filler, a buffer without room for the terminator is an
  // internal error rather than a write outside it.
  if (capacity < 1) FatalError("MKRowToUCString");
  LoadUCString(stringId, text, capacity);
  const auto* bytes = static_cast<const unsigned char*>(values);
  size_t offset = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t width = widths[i];
    if (width >= 80) FatalError("MKRowToUCString");
    char16_t field[81];
    if (storage[i] == kStorageInt4) {
      int32_t value = 0;
      std::memcpy(&value, bytes + offset, sizeof value);
      Int4ToUString(value, field, width);
    } else if (storage[i] == kStorageReal8) {
      double value = 0.0;
      std::memcpy(&value, bytes + offset, sizeof value);
      double factor = 1.0;
      int32_t mode = 0, digits = 0, plus = 0;
      ParametriUdM(unitGroups[i], factor, mode, digits, plus);
      Real8ToUStringSigned(value / factor, field, width, mode, digits, plus);
    } else {
      FatalError("MKRowToUCString");
    }
    offset += static_cast<size_t>(std::max(sizes[i], 0));
    const int32_t n = FieldText(field, width, trimFlags[i] == 1);
    if (!ReplaceFirst(text, capacity, v, 4, field, n)) break;
    if (unitGroups[i] != 0) {
      char16_t symbol[16];
      int32_t symbolLength = 0;
      ValuesUdM(unitGroups[i], symbol, symbolLength);
      ReplaceFirst(text, capacity, udm, 6, symbol, symbolLength);
    }
  }
  text[capacity - 1] = 0;
  return 0;
}

// ---- number fields ----------------------------------------------------------

namespace {

// The digits of |value| with a '-' for negative values, right-aligned in the
// field, or the field all '?' when they do not fit.
template <typename Char>
void IntegerField(int32_t value, Char* field, int32_t width) {
  // The magnitude in 64 bits, so that -2147483648 needs no 32-bit negation.
  const int64_t wide = value;
  uint64_t magnitude = static_cast<uint64_t>(wide < 0 ? -wide : wide);
  Char digits[12];
  int32_t n = 0;
  do {
    digits[n++] = static_cast<Char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) digits[n++] = static_cast<Char>('-');
  if (n > width) {
    std::fill(field, field + width, static_cast<Char>('?'));
    return;
  }
  std::fill(field, field + width - n, static_cast<Char>(' '));
  for (int32_t k = 0; k < n; ++k) field[width - 1 - k] = digits[k];
}

}  // namespace

void Int4ToUString(int32_t value, char16_t* field, int32_t width) {
  if (width < 1) FatalError("Int4ToUString");
  IntegerField(value, field, width);
}

void Int4ToString(int32_t value, char* field, int32_t width) {
  if (width < 1) FatalError("Int4ToString");
  IntegerField(value, field, width);
}

void Real8ToUString(double value, char16_t* field, int32_t width, int32_t mode, int32_t decimals) {
  if (width < 1 || mode < 1 || mode > 3 || decimals < 0 || decimals > 9) FatalError("Real8ToUString");
  const int32_t w = width;
  const int32_t d = decimals;
  // 1. Blanks.
  FillField(field, w, u' ');
  // NaN and infinities are no number to write.
  if (!std::isfinite(value)) {
    FillField(field, w, u'?');
    return;
  }
  // 2. Magnitude and decimal exponent (digits before the point).
  const bool zero = value == 0.0;
  const bool negative = value < 0.0;
  const double g = std::fabs(value);
  DecimalDigits digits;
  int32_t t = 0;
  if (!zero) {
    digits = Decompose(g);
    t = digits.t0;
  }
  // 3. Notation.
  bool exponent = mode == 2;
  if (mode == 3) {
    const int32_t s = std::min(std::max(d + t, 0), 9);
    const uint64_t r = RoundedDigits(digits, zero, s, t);
    const int32_t c = r >= Pow10(s) ? 1 : 0;
    if (zero) {
      exponent = false;
    } else if (t + c <= 0) {
      exponent = true;
    } else {
      exponent = !(w - (negative ? 1 : 0) - (d > 0 ? 1 : 0) >= d + t + c);
    }
  }
  // 4. Significant digits, growing t while rounding carries into a new digit.
  int32_t o = 0, n = 0;
  uint64_t D = 0;
  for (;;) {
    o = exponent ? d + 1 : d + t;
    n = std::min(std::max(o, 0), 9);
    D = RoundedDigits(digits, zero, n, t);
    if (D < Pow10(n)) break;
    ++t;
  }
  // 6. The mantissa as text: the n digits of D, zeros for the positions
  // beyond them, the point before the last d digits.
  std::string mantissa;
  if (n > 0) {
    std::string dd = std::to_string(D);
    if (static_cast<int32_t>(dd.size()) < n) dd.insert(0, static_cast<size_t>(n) - dd.size(), '0');
    mantissa = dd;
  }
  if (o > n) mantissa.append(static_cast<size_t>(o - n), '0');
  // A fixed value below 1: a single '0' before the point, zeros up to the
  // first significant digit.
  if (static_cast<int32_t>(mantissa.size()) < d + 1) mantissa.insert(0, static_cast<size_t>(d + 1) - mantissa.size(), '0');
  if (d > 0) mantissa.insert(mantissa.size() - static_cast<size_t>(d), 1, '.');
  // A value that rounds to zero at the digits shown is a zero: no sign.
  if (negative && D != 0) mantissa.insert(0, 1, '-');
  // 5. Exponent notation: 'E', its sign and two digits in the last four
  // positions; an exponent of 100 or more in magnitude (a double reaches
  // 308 and -324) takes three digits and one position more.
  std::string text = mantissa;
  if (exponent) {
    // 0 has the exponent 0 (t - 1 would give E-01).
    const int32_t e = zero ? 0 : t - 1;
    if (w < 4) {
      FillField(field, w, u'?');
      return;
    }
    const int32_t a = e < 0 ? -e : e;
    text += 'E';
    text += e >= 0 ? '+' : '-';
    if (a >= 100) text += static_cast<char>('0' + a / 100);
    text += static_cast<char>('0' + a / 10 % 10);
    text += static_cast<char>('0' + a % 10);
  }
  // 7. What falls left of the field: all '?'.
  if (static_cast<int32_t>(text.size()) > w) {
    FillField(field, w, u'?');
    return;
  }
  const int32_t start = w - static_cast<int32_t>(text.size());
  for (size_t k = 0; k < text.size(); ++k) field[start + static_cast<int32_t>(k)] = static_cast<char16_t>(text[k]);
}

void Real8ToUStringSigned(double value, char16_t* field, int32_t width, int32_t mode, int32_t decimals,
                          int32_t plusFlag) {
  Real8ToUString(value, field, width, mode, decimals);
  if (!(value > 0.0) || plusFlag != 1) return;
  int32_t first = 0;
  while (first < width && field[first] == u' ') ++first;
  // A value shown as zero gets no sign: only a mantissa with a digit that is
  // not 0 takes the '+'.
  bool shown = false;
  for (int32_t k = first; k < width && field[k] != u'E'; ++k) shown = shown || (field[k] >= u'1' && field[k] <= u'9');
  if (shown && first > 0 && first < width) field[first - 1] = u'+';
}

// ---- trimming, searching, case, conversion -------------------------------

int32_t TrimUCString(char16_t* text, int32_t capacity) {
  if (capacity <= 0) FatalError("TrimUCString");
  int32_t length = LenUCString(text, capacity);
  if (length == 0) return 0;
  while (length > 0 && text[length - 1] == u' ') --length;
  text[length] = 0;
  return TrimLeftUCString(text, capacity);
}

int32_t TrimLeftUCString(char16_t* text, int32_t capacity) {
  if (capacity <= 0) FatalError("TrimLeftUCString");
  const int32_t length = LenUCString(text, capacity);
  if (length == 0) return 0;
  int32_t first = 0;
  while (first < length && text[first] == u' ') ++first;
  if (first > 0) {
    std::copy(text + first, text + length, text);
    text[length - first] = 0;
  }
  return length - first;
}

int32_t IndexUCString(const char16_t* text, const char16_t* pattern, int32_t textLength, int32_t patternLength) {
  if (patternLength <= 0 || textLength < patternLength) return 0;
  for (int32_t i = 0; i + patternLength <= textLength; ++i) {
    if (std::equal(pattern, pattern + patternLength, text + i)) return i + 1;
  }
  return 0;
}

int32_t IndexString(const char* text, const char* pattern, int32_t textLength, int32_t patternLength) {
  if (patternLength <= 0 || textLength < patternLength) return 0;
  for (int32_t i = 0; i + patternLength <= textLength; ++i) {
    if (std::equal(pattern, pattern + patternLength, text + i)) return i + 1;
  }
  return 0;
}

void UpperCaseString(char* text, int32_t length) {
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
}

int32_t UCStringToAnsi(const char16_t* text, char* out, int32_t units) {
  if (units <= 0) return 0;
  // Windows-1252 is one byte per unit.
  for (int32_t i = 0; i < units; ++i) {
    const int b = platform::UnitToCp1252(text[i]);
    out[i] = static_cast<char>(b < 0 ? '?' : b);
  }
  return units;
}

int32_t AnsiToUCString(const char* text, char16_t* out, int32_t bytes) {
  if (bytes <= 0) return 0;
  for (int32_t i = 0; i < bytes; ++i) out[i] = platform::Cp1252ToUnit(static_cast<uint8_t>(text[i]));
  return bytes;
}

// ---- line writer -----------------------------------------------------------

void WriteTextLine(const char* text, int32_t length) {
  std::string line;
  if (text != nullptr && length > 0) line.assign(text, static_cast<size_t>(length));
  line += "\r\n";
  WriteFile(GV().openFile.outputFile, 0, line.data(), static_cast<int32_t>(line.size()));
}

// ---- folder cleaning -------------------------------------------------------

void CleanViewerFolder(const PathRecord& folder, const std::function<bool(const std::string&)>& keep) {
  const int32_t folderLength = folder.Length();
  if (folderLength == 0) return;
  const std::string base(folder.text, static_cast<size_t>(folderLength));
  std::vector<platform::DirEntry> entries;
  if (!platform::ListDirectory(base, entries)) return;
  // This program's drawings: the program code, "_", ..., ".TXT".
  const std::string prefix = std::string(GV().programCode, static_cast<size_t>(LenCString(GV().programCode, 8))) + "_";
  const std::string_view suffix = ".TXT";
  for (const platform::DirEntry& entry : entries) {
    if (entry.isDirectory) continue;
    const std::string& name = entry.name;
    const bool request = name == "VexShow";
    const bool drawing = name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
                         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    if ((!request && !drawing) || (keep && keep(name))) continue;
    const std::string path = base.back() == '/' ? base + name : base + "/" + name;
    // A file in use (read or written), a folder or a path too long is
    // skipped, and so is one that cannot be deleted: nothing here is fatal.
    if (!platform::FileUnused(path)) continue;
    platform::FileDelete(path);
  }
}

}  // namespace ek
