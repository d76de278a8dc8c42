/*
 * Folds Windows-1252 text to upper case for caseless comparison and replacement, and widens it
 * into fixed UTF-16 buffers. The fold maps one byte to one byte, so an offset in folded text is
 * valid in the original. Both converters cut what does not fit and report the units written.
 */
#include "store/ansi_text.h"

#include "platform/cp1252.h"

namespace ek {

char UpperCp1252(char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
  // The division sign 0xF7 would otherwise turn into 0xD7, the multiplication sign.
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

int32_t ReplaceText(std::string& text, std::string_view pattern, std::string_view replacement, int32_t all) {
  if (pattern.empty()) return 0;
  // Searched in place of the text; each replacement is made in both, which keeps their offsets
  // equal.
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
    // Going on past the inserted text keeps a replacement that contains the pattern from being
    // matched again without end.
    from = at + replacement.size();
  }
  return count;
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
  // One unit is kept for the terminator: capacity 1 writes just the zero.
  const size_t keep = static_cast<size_t>(capacity - 1);
  if (n > keep) n = keep;
  // With capacity 256, a 200-byte text stops at 127; 200 would be stored as -56.
  if (n > 127) n = 127;  // what a signed length byte can count
  for (size_t i = 0; i < n; ++i) out[i] = platform::Cp1252ToUnit(static_cast<uint8_t>(ansi[i]));
  out[n] = 0;
  length = static_cast<int8_t>(n);
}

}  // namespace ek
