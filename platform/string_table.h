// The compiled string table: generated at build time from resources/strings.txt.
#pragma once

#include <cstdint>
#include <string_view>

namespace ek::platform {

struct StringTableEntry {
  uint32_t id;
  const char16_t* text;
  uint32_t length;
};

// Sorted by id; defined in the generated source.
extern const StringTableEntry kStringTable[];
extern const unsigned kStringTableSize;

// The text of a string id, or an empty view when the table has none.
std::u16string_view StringResource(uint32_t id);

}  // namespace ek::platform
