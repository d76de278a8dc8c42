/*
 * Checks integer texts and converts them. A check returns 0 for a good text, -1 for no length,
 * else a 1-based position of what is wrong, and StringToInt4 converts only what stands before that
 * position.
 */
#include "platform/integer_text.h"

namespace ek::platform {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t FirstNonDigit(const char* text, int32_t length) {
  if (length <= 0) return -1;
  for (int32_t i = 0; i < length; ++i) {
    if (!IsDigit(text[i])) return i + 1;
  }
  return 0;
}

int32_t CheckIntegerText(const char* text, int32_t length) {
  if (length <= 0) return -1;
  int32_t i = 0;
  while (i < length && text[i] == ' ') ++i;
  if (i == length) return 1;  // blanks only
  if (text[i] == '+' || text[i] == '-') {
    const int32_t sign = i + 1;
    ++i;
    if (i == length || !IsDigit(text[i])) return sign;  // a sign without digits
  }
  if (!IsDigit(text[i])) return i + 1;
  while (i < length && IsDigit(text[i])) ++i;
  if (i == length) return 0;
  // Blanks may only end the text.
  while (i < length && text[i] == ' ') ++i;
  return i == length ? 0 : i + 1;
}

int32_t StringToInt4(int32_t& value, const char* text, int32_t length) {
  const int32_t check = CheckIntegerText(text, length);
  // Nothing usable stands before position 1, so value keeps what it had.
  if (check == -1 || check == 1) return check;
  // For "12 3" the check is 4, so end is 3 and value becomes 12.
  const int32_t end = check == 0 ? length : check - 1;
  int64_t v = 0;
  bool negative = false;
  for (int32_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '-') {
      negative = true;
    } else if (IsDigit(c)) {
      const int64_t next = v * 10 + (c - '0');
      // Tested before v is stored, so v never passes the limit: "3000000000" gives 2147483647.
      if (next > 2147483647) {
        v = 2147483647;
        break;
      }
      v = next;
    }
  }
  value = static_cast<int32_t>(negative ? -v : v);
  return check;
}

}  // namespace ek::platform
