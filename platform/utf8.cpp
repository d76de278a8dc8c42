/*
 * Converts text one code point at a time, in either direction, keeping no state between calls.
 * Towards UTF-16, a strict decoder reports the bytes it consumed, and a length of 0 makes the
 * caller substitute a replacement and go on. Towards UTF-8, surrogate pairs are joined before the
 * shared encoder writes the bytes.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace ek::platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The code point of the well-formed sequence at text[i] and its length in
// bytes; length 0 when no well-formed sequence begins there.
uint32_t DecodeAt(std::string_view text, size_t i, size_t& length) {
  length = 0;
  const auto lead = static_cast<uint8_t>(text[i]);
  uint32_t cp = 0;
  size_t extra = 0;
  // The smallest code point that needs this length; C0 80 decodes to 0, below 0x80, and is
  // rejected as overlong.
  uint32_t least = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    cp = lead & 0x1Fu, extra = 1, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    cp = lead & 0x0Fu, extra = 2, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    cp = lead & 0x07u, extra = 3, least = 0x10000;
  } else {
    return 0;
  }
  // The last continuation byte sits at i + extra, so a sequence cut off by the end is refused
  // before any read past it.
  if (i + extra >= text.size()) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const auto c = static_cast<uint8_t>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3Fu);
  }
  if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  length = extra + 1;
  return cp;
}


}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input: each unit written uses up at least one byte, and a pair uses four.
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t length = 0;
    const uint32_t cp = DecodeAt(text, i, length);
    if (length == 0) {
      out.push_back(kReplacement);
      // Skips one byte only, so a valid character after a broken sequence survives: E2 41 gives
      // U+FFFD, then "A".
      ++i;
      continue;
    }
    if (cp < 0x10000) {
      out.push_back(static_cast<char16_t>(cp));
    } else {
      // U+1F600 less 0x10000 is 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200,
      // give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    i += length;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra ++i then steps over the low
      // half.
      AppendUtf8(out, 0x10000 + ((static_cast<uint32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace ek::platform
