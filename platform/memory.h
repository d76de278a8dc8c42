// Zero-filled memory blocks addressed by non-zero 32-bit ids.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ek::platform {

using MemHandle = uint32_t;

// The smallest block handed out, whatever size is asked.
inline constexpr size_t kMinBlockSize = 64;

// A zero-filled block of max(size, 64) bytes, 16-byte aligned; 0 when the
// allocation fails.
MemHandle MemAllocate(size_t size);

// Frees the block; false for 0 or an unknown id.
bool MemRelease(MemHandle handle);

// The block's bytes, or nullptr for 0 or an unknown id.
std::byte* MemData(MemHandle handle);

// The block's size in bytes (0 for an unknown id).
size_t MemSize(MemHandle handle);

// Number of live blocks (for leak checks in tests).
size_t MemLiveBlocks();

}  // namespace ek::platform
