// Appends values to a byte vector in the files' little-endian order, as
// the writers of the document's and the tables' files build them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ek {

inline void AppendBytes(std::vector<std::byte>& out, const void* data, size_t n) {
  if (n == 0) return;
  const size_t at = out.size();
  out.resize(at + n);
  std::memcpy(out.data() + at, data, n);
}
inline void AppendInt(std::vector<std::byte>& out, int32_t v) { AppendBytes(out, &v, 4); }

}  // namespace ek
