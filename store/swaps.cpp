/*
 * Exchanges values in place through the standard library; the two runs given to SwapBytes may be
 * the same but must not partly overlap.
 */
#include "store/swaps.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace ek {

void SwapInt4(int32_t& a, int32_t& b) { std::swap(a, b); }
void SwapReal8(double& a, double& b) { std::swap(a, b); }

void SwapBytes(void* a, void* b, int32_t length) {
  if (length <= 0 || a == b) return;
  std::swap_ranges(static_cast<std::byte*>(a), static_cast<std::byte*>(a) + length, static_cast<std::byte*>(b));
}

}  // namespace ek
