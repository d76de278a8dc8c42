// The cube [low, high]^3 as the block of a closed domain surface (packet
// 6201): twelve triangles, each listed counter-clockwise seen from outside,
// so that every face normal points out along an axis.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/surface.h"

namespace ek::test {

// The last dropFaces triangles left out (an open surface, or one too small
// to measure against).
inline std::vector<std::byte> CubeSurfaceBlock(double low = 0.0, double high = 1.0, int32_t dropFaces = 0) {
  const double l = low, h = high;
  const double v[8][3] = {{l, l, l}, {h, l, l}, {h, h, l}, {l, h, l}, {l, l, h}, {h, l, h}, {h, h, h}, {l, h, h}};
  const int32_t f[12][3] = {{1, 4, 3}, {1, 3, 2}, {5, 6, 7}, {5, 7, 8}, {1, 2, 6}, {1, 6, 5},
                            {4, 8, 7}, {4, 7, 3}, {1, 5, 8}, {1, 8, 4}, {2, 3, 7}, {2, 7, 6}};
  const int32_t nv = 8;
  const int32_t nf = 12 - dropFaces;
  std::vector<std::byte> block(static_cast<size_t>(DomainSurfaceView::BlockBytes(nv, nf)));
  std::byte* p = block.data();
  std::memcpy(p, &nv, 4);
  std::memcpy(p + 4, &nf, 4);
  std::memcpy(p + 8, v, sizeof v);
  std::byte* sizes = p + 8 + sizeof v;
  for (int32_t i = 0; i < nf; ++i) {
    const int32_t three = 3;
    std::memcpy(sizes + 4 * i, &three, 4);
  }
  std::memcpy(sizes + 4 * nf, f, static_cast<size_t>(nf) * 12);
  return block;
}

}  // namespace ek::test
