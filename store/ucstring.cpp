// Temporary: only the loader, until the text routines land.
#include "store/ucstring.h"

#include <algorithm>

#include "platform/cp1252.h"
#include "platform/string_table.h"

namespace ek {

int32_t LoadUCString(int32_t id, char16_t* text, int32_t capacity) {
  if (capacity <= 0) return 0;
  const std::u16string_view s = platform::StringResource(static_cast<uint32_t>(id));
  const auto n = static_cast<int32_t>(std::min<size_t>(s.size(), static_cast<size_t>(capacity - 1)));
  std::copy(s.begin(), s.begin() + n, text);
  text[n] = 0;
  return n;
}

}  // namespace ek
