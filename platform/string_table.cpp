/*
 * Finds a text by binary search and returns a view of the table's own characters, copying nothing.
 */
#include "platform/string_table.h"

#include <algorithm>

namespace ek::platform {

std::u16string_view StringResource(uint32_t id) {
  const StringTableEntry* begin = kStringTable;
  const StringTableEntry* end = kStringTable + kStringTableSize;
  const StringTableEntry* it =
      std::lower_bound(begin, end, id, [](const StringTableEntry& e, uint32_t v) { return e.id < v; });
  // For an absent id the search stops at the next larger one, or at the end.
  if (it == end || it->id != id) return {};
  return {it->text, it->length};
}

}  // namespace ek::platform
