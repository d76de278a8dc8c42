// Exchanges of two values or two runs of bytes, as the sorting routines of
// the store and the engine call them.
#pragma once

#include <cstdint>

namespace ek {

void SwapInt4(int32_t& a, int32_t& b);
void SwapReal8(double& a, double& b);
// Exchanges length bytes of a and b (nothing for length <= 0 or a == b).
void SwapBytes(void* a, void* b, int32_t length);

}  // namespace ek
