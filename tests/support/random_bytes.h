// Bytes of no format, the same in every run: what another program may leave
// under a document's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ek::test {

inline std::string PseudoRandomBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace ek::test
